#pragma once
// MainMenuMoveMode: the movement-mode choice: 1 stores "MoveMode" = 1 (gaze movement) and asks
// about auto-move; 2 stores "MoveMode" = 2 (joystick) and goes to "JoystickMovement"; anything
// else stores nothing and goes back to "Start".

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::frontend {

class MainMenuMoveMode : public core::Behaviour {
    HM_COMPONENT(MainMenuMoveMode)
public:
    MainMenuMoveMode() { setHooks(None); }

    /// 1 gaze movement, 2 joystick, anything else back to "Start".
    void ChooseMoveMode(int i);
};

} // namespace hm::game::frontend
