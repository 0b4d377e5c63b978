/*
 * Reacts to "Axe" objects by two routes. Trigger contacts explode at the object's own position and
 * destroy it unless Field is set; solid collisions explode at the contact point and start the
 * timed collider reset.
 */
#include "game/encounter/TriggererExplosion.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collision.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& TriggererExplosion::staticType() {
    static const auto info = reflect::TypeBuilder<TriggererExplosion>("TriggererExplosion")
                                 .field("Explosion", &TriggererExplosion::Explosion)
                                 .field("Field", &TriggererExplosion::Field)
                                 .build();
    return info;
}

void TriggererExplosion::onTriggerEnter(physics::Collider& other) {
    // The destroy check keeps a second trigger contact from exploding an object that is already on
    // its way out.
    if (!other.object().compareTag("Axe") || object().isDestroyRequested()) return;
    if (Explosion && Explosion->root)
        world().spawn(*Explosion, transform().position(), transform().rotation());
    if (!Field) world().destroy(object());
}

void TriggererExplosion::onCollisionEnter(const physics::Collision& collision) {
    // The contact list must not be empty, because its first point places the explosion.
    if (!collision.object || !collision.object->compareTag("Axe") || collision.contacts.empty()) return;
    const glm::vec3 point = collision.contact(0).point;
    // Switching the box off keeps a Field from meeting further contacts through it until
    // ResetCollider() runs.
    if (Field)
        if (auto* box = object().getComponent<physics::BoxCollider>()) box->setEnabled(false);
    if (Explosion && Explosion->root) world().spawn(*Explosion, point, transform().rotation());
    startRoutine(ResetCollider());
}

core::Routine TriggererExplosion::ResetCollider() {
    co_await core::waitSeconds(3.0f);
    if (auto* box = object().getComponent<physics::BoxCollider>()) box->setEnabled(true);
}

} // namespace hm::game::encounter
