#include "engine/ui/InputButton.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

namespace hm::ui {

const reflect::TypeInfo& InputButton::staticType() {
    static const auto info =
        reflect::TypeBuilder<InputButton>("InputButton").field("button", &InputButton::button).build();
    return info;
}

void InputButton::hold(bool on) {
    if (on == held_ || button.empty()) return;
    // Letting go works while the scene closes too: it reached its world when it pressed.
    if (on && !isLive()) return;
    auto& input = world().service<input::Input>();
    on ? input.pressButton(button) : input.releaseButton(button);
    held_ = on;
}

void InputButton::onPointerDown(const PointerEvent&) {
    hold(true);
}

void InputButton::onPointerUp(const PointerEvent&) {
    hold(false);
}

void InputButton::onDeactivate() {
    hold(false);
}

} // namespace hm::ui
