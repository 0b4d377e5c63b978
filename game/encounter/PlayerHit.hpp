#pragma once
// PlayerHit: the player's hit trigger. A zombie hit volume entering it raises PlayerKick on the
// PlayerControl of "Main Camera"; the player has no hit points, a hit is feedback only.

#include "engine/core/Behaviour.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::encounter {

class PlayerHit : public core::Behaviour {
    HM_COMPONENT(PlayerHit)
public:
    PlayerHit() { setHooks(None); }
    PlayerHit(const PlayerHit&) = default;

    /// Looked up by name "Main Camera" at start.
    core::Ref<core::SceneObject> MainCam;

    void onStart() override;
    void onTriggerEnter(physics::Collider& other) override;
};

} // namespace hm::game::encounter
