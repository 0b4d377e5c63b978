#pragma once
// JoyButton: an on-screen button that is held rather than clicked (the touch controls' jump
// button). Pressed is true from a pointer going down on its object until that pointer goes up.

#include "engine/core/Behaviour.hpp"
#include "engine/ui/EventSystem.hpp"

namespace hm::game::frontend {

class JoyButton : public core::Behaviour, public ui::PointerDownHandler, public ui::PointerUpHandler {
    HM_COMPONENT(JoyButton)
public:
    JoyButton() { setHooks(None); }
    JoyButton(const JoyButton&) = default;

    /// True while a pointer (finger) is down on the button. Not scene-set.
    bool Pressed = false;

    void onPointerDown(const ui::PointerEvent& e) override;
    void onPointerUp(const ui::PointerEvent& e) override;
};

} // namespace hm::game::frontend
