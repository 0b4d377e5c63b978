#pragma once
// PlayerHit: the player's hit trigger. A zombie hit volume entering it raises PlayerKick on the
// PlayerControl of "Main Camera"; the player has no hit points, a hit is feedback only.

#include "core/Behaviour.hpp"
#include "core/SceneObject.hpp"

namespace hm::game::encounter {

class PlayerHit : public Behaviour {
    HM_COMPONENT(PlayerHit)
public:
    PlayerHit() { setHooks(None); }
    PlayerHit(const PlayerHit&) = default;

    /// Looked up by name "Main Camera" at start.
    Ref<SceneObject> MainCam;

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

} // namespace hm::game::encounter
