/*
 * Turns an object entering the trigger into one hit: it spawns the explosion where the object is,
 * reports to the ship's ShipManager and requests the object's destruction. No tag or type is
 * checked, so what may enter has to be decided by the physics setup.
 */
#include "game/setpieces/ShipCollider.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider.hpp"
#include "game/setpieces/ShipManager.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& ShipCollider::staticType() {
    static const auto info = reflect::TypeBuilder<ShipCollider>("ShipCollider")
                                 .field("HitExplosion", &ShipCollider::HitExplosion)
                                 .field("Ship", &ShipCollider::Ship)
                                 .build();
    return info;
}

void ShipCollider::onTriggerEnter(physics::Collider& other) {
    core::SceneObject& entering = other.object();
    // Two zones entered in the same step see the same object; it counts once.
    if (entering.isDestroyRequested()) return;
    if (HitExplosion && HitExplosion->root)
        world().spawn(*HitExplosion, entering.transform().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Without a ShipManager just the hit is lost; the explosion still shows and the entering
    // object is still destroyed.
    if (auto* ship = Ship ? Ship->getComponent<ShipManager>() : nullptr)
        ship->hit();
    else
        world().log().warning("ShipCollider '" + object().name() + "': its Ship has no ShipManager");
    world().destroy(entering);
}

} // namespace hm::game::setpieces
