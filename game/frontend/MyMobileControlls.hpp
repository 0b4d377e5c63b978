#pragma once
// MyMobileControlls: drives the rigid body on its object from the on-screen joystick and jump
// button. The stick sets the horizontal velocity directly, in world axes, 100 m/s at full
// deflection, with no acceleration or smoothing; gravity and jumps keep the vertical part. One
// press of the jump button gives one jump, however long it is held.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/ui/Joystick.hpp"
#include "game/frontend/JoyButton.hpp"

namespace hm::game::frontend {

class MyMobileControlls : public core::Behaviour {
    HM_COMPONENT(MyMobileControlls)
public:
    MyMobileControlls() { setHooks(Update); }
    MyMobileControlls(const MyMobileControlls&) = default;

    /// Found at start: the first joystick widget in the scene.
    core::Ref<ui::Joystick> joystick;
    /// Found at start: the first JoyButton in the scene.
    core::Ref<JoyButton> joybutton;
    /// True from a jump until the jump button is released.
    bool jump = false;

    void onStart() override;
    void onUpdate() override;
};

} // namespace hm::game::frontend
