#pragma once
// DestroyObject: without `isParticle`, schedules its object's destruction `TimeDestroy` seconds
// after it starts (as Destroy). With `isParticle`, lets the effect of `Particle` run for
// `MaxTimeParticle` seconds, stops it, and destroys its object `TimeDestroy` seconds after that,
// so the particles already out can fade before the object goes.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::setpieces {

class DestroyObject : public core::Behaviour {
    HM_COMPONENT(DestroyObject)
public:
    DestroyObject() { setHooks(Update); }
    DestroyObject(const DestroyObject&) = default;

    /// Seconds to the destruction: from the start, or with `isParticle` from the effect's stop.
    float TimeDestroy = 0.0f;
    /// With `isParticle`: seconds the effect runs before it is stopped.
    float MaxTimeParticle = 0.0f;
    bool isParticle = false;
    /// The object whose particle effect is stopped.
    core::Ref<core::SceneObject> Particle;

    /// Seconds counted so far with `isParticle`.
    float elapsed() const { return TimeDestroyParticle; }

    void onStart() override;
    void onUpdate() override;

private:
    float TimeDestroyParticle = 0.0f;
    bool scheduled_ = false;
};

} // namespace hm::game::setpieces
