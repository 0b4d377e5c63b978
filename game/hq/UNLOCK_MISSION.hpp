#pragma once
// UNLOCK_MISSION: the unlock offer for "KILL_ALL", with the balance read when it is shown.

#include "engine/core/Behaviour.hpp"

namespace hm::game::hq {

class UNLOCK_MISSION : public core::Behaviour {
    HM_COMPONENT(UNLOCK_MISSION)
public:
    UNLOCK_MISSION() { setHooks(None); }
    UNLOCK_MISSION(const UNLOCK_MISSION&) = default;

    core::Ref<core::SceneObject> Text;
    /// The balance read when the screen was shown.
    float money = 0.0f;

    void onActivate() override;
};

} // namespace hm::game::hq
