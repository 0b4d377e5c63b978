#pragma once
// MainMenuJoystickMovement: the joystick screen's way on: no auto-move ("AutoMove" = 0), then
// `newState`.

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::frontend {

class MainMenuJoystickMovement : public core::Behaviour {
    HM_COMPONENT(MainMenuJoystickMovement)
public:
    MainMenuJoystickMovement() { setHooks(None); }

    /// The state shown after the choice.
    std::string newState;
    /// Stores "AutoMove" = 0 and shows `newState`.
    void ProcceedWithJoystick();
};

} // namespace hm::game::frontend
