/*
 * Turns pointer-down and pointer-up events into a held flag that other code can read at any moment
 * instead of handling the events itself.
 */
#include "game/frontend/JoyButton.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& JoyButton::staticType() {
    static const auto info = reflect::TypeBuilder<JoyButton>("JoyButton").build();
    return info;
}

void JoyButton::onPointerDown(const ui::PointerEvent&) {
    Pressed = true;
}

void JoyButton::onPointerUp(const ui::PointerEvent&) {
    Pressed = false;
}

} // namespace hm::game::frontend
