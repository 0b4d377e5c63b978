#pragma once
// MainMenuVRmode: the VR choice: 0 stores "VRMode" = 0 and skips the movement screens to "Go";
// 1 stores "VRMode" = 1 and asks for the movement mode; anything else stores nothing and goes
// back to "Start". The menu itself does not switch VR: the level does.

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::frontend {

class MainMenuVRmode : public core::Behaviour {
    HM_COMPONENT(MainMenuVRmode)
public:
    MainMenuVRmode() { setHooks(None); }

    /// 0 VR off, 1 VR on, anything else back to "Start".
    void ChooseVRMode(int i);
};

} // namespace hm::game::frontend
