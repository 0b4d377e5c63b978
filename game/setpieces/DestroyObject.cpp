/*
 * Works in one of two modes chosen by isParticle: either onStart() schedules the destruction at
 * once, or onUpdate() adds up frame time, stops the effect and schedules it then. Both paths set
 * scheduled_, which keeps onUpdate() from asking again.
 */
#include "game/setpieces/DestroyObject.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/render/ParticleSystem.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& DestroyObject::staticType() {
    static const auto info = reflect::TypeBuilder<DestroyObject>("DestroyObject")
                                 .field("TimeDestroy", &DestroyObject::TimeDestroy)
                                 .unit("s")
                                 .field("MaxTimeParticle", &DestroyObject::MaxTimeParticle)
                                 .unit("s")
                                 .field("isParticle", &DestroyObject::isParticle)
                                 .field("Particle", &DestroyObject::Particle)
                                 .build();
    return info;
}

void DestroyObject::onStart() {
    if (isParticle) return;
    world().destroy(object(), TimeDestroy);
    scheduled_ = true;
}

void DestroyObject::onUpdate() {
    if (!isParticle || scheduled_) return;
    TimeDestroyParticle += world().time().deltaTime;
    // With MaxTimeParticle 2 and TimeDestroy 3, the effect stops on the first frame whose sum
    // reaches 2 s and the object goes 3 s after that.
    if (TimeDestroyParticle < MaxTimeParticle) return;
    // An empty Particle, or one without a particle system, skips just the stop; the destruction is
    // still scheduled.
    if (auto* effect = Particle ? Particle->getComponent<render::ParticleSystem>() : nullptr) effect->stop();
    world().destroy(object(), TimeDestroy);
    // One schedule: the first is the one that counts, later ones would only queue up.
    scheduled_ = true;
}

} // namespace hm::game::setpieces
