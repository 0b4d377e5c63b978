#pragma once
// SETTINGS_SUMMARY: the summary after the settings screen. Shows an information row for VR on,
// one for a gamepad, and one when VR is on but the device has no gyroscope to track the head.

#include "engine/core/Behaviour.hpp"

namespace hm::game::frontend {

class SETTINGS_SUMMARY : public core::Behaviour {
    HM_COMPONENT(SETTINGS_SUMMARY)
public:
    SETTINGS_SUMMARY() { setHooks(None); }
    SETTINGS_SUMMARY(const SETTINGS_SUMMARY&) = default;

    core::Ref<core::SceneObject> VRRow;
    core::Ref<core::SceneObject> GyroscopeRow;
    core::Ref<core::SceneObject> GamepadRow;

    void onActivate() override;
    void onStart() override;

private:
    void redraw();
};

} // namespace hm::game::frontend
