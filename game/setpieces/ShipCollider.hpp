#pragma once
// ShipCollider: a hit zone of a ship, on an object with a trigger volume. Whatever collider
// enters it counts as a hit on `Ship` — with no filtering by tag, owner or kind, so a ball
// fired into its own ship's zone counts too — and is destroyed, leaving `HitExplosion` where
// it entered. Keep the zones clear of the muzzles and of where the player stands.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"

#include <memory>

namespace hm::game::setpieces {

class ShipCollider : public core::Behaviour {
    HM_COMPONENT(ShipCollider)
public:
    ShipCollider() { setHooks(None); }
    ShipCollider(const ShipCollider&) = default;

    /// The effect copied where a hit enters.
    std::shared_ptr<core::Template> HitExplosion;
    /// The ship that takes the hit: an object carrying a ShipManager.
    core::Ref<core::SceneObject> Ship;

    void onTriggerEnter(physics::Collider& other) override;
};

} // namespace hm::game::setpieces
