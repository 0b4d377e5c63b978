#pragma once
// FootStepControls: a floor zone. While the player is in its trigger volume it tells the
// PlayerControl of "Main Camera" which footstep sound to use; the last zone touched wins.

#include "engine/core/Behaviour.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::encounter {

class FootStepControls : public core::Behaviour {
    HM_COMPONENT(FootStepControls)
public:
    FootStepControls() { setHooks(None); }
    FootStepControls(const FootStepControls&) = default;

    /// The zone's footstep type, 0..3.
    int FloorZoneType = 0;

    void onStart() override;
    void onTriggerEnter(physics::Collider& other) override;
    void onTriggerStay(physics::Collider& other) override;

private:
    void report(physics::Collider& other);
    core::Ref<core::SceneObject> MainCam;
};

} // namespace hm::game::encounter
