#pragma once
// A scene-set call: "when this button is clicked, call setState("STORE") on HQ/HQMenu".
// Buttons, sliders and event triggers hold lists of these and call them through World::invoke.

#include "engine/core/Ref.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

#include <optional>
#include <string>
#include <vector>

namespace hm::core {
class Component;
class World;
} // namespace hm::core

namespace hm::ui {

struct UiBinding {
    static const reflect::TypeInfo& staticType();
    /// The component whose public operation is called.
    core::Ref<core::Component> target;
    /// Name of the operation (as the component's type describes it).
    std::string method;
    /// The argument; none calls with the operation's default (or the widget's own value).
    reflect::Value arg;
};

/// Calls every binding in order. A binding whose target is gone is skipped with a warning.
/// `dynamicValue` (a slider's value) is passed to bindings that have no fixed argument,
/// converted to the operation's argument kind.
void invokeBindings(core::World& world, const std::vector<UiBinding>& bindings,
                    std::optional<float> dynamicValue = std::nullopt);

} // namespace hm::ui
