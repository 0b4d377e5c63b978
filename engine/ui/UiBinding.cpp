/*
 * Carries out scene-set calls: for each binding it looks up the target, settles the argument and
 * passes both to World::invoke. A fixed argument wins over the widget's value, which is used only
 * where the binding has none and is first converted to the kind the operation takes. Bindings run
 * in list order, and one whose target is gone does not stop the rest.
 */
#include "engine/ui/UiBinding.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <cmath>

namespace hm::ui {

const reflect::TypeInfo& UiBinding::staticType() {
    static const auto info = reflect::TypeBuilder<UiBinding>("UiBinding")
                                 .field("target", &UiBinding::target)
                                 .field("method", &UiBinding::method)
                                 .field("arg", &UiBinding::arg)
                                 .build();
    return info;
}

namespace {

reflect::Value convert(float v, reflect::ArgKind kind) {
    switch (kind) {
    case reflect::ArgKind::Int:
        return static_cast<int>(std::lround(v));
    case reflect::ArgKind::Float:
        return v;
    case reflect::ArgKind::Bool:
        return v != 0.0f;
    case reflect::ArgKind::String: {
        // std::to_string gives six decimals, so 2.5 goes from "2.500000" to "2.5", and 10 from
        // "10.000000" through "10." to "10"; the dot keeps the zeros before it from being cut.
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    case reflect::ArgKind::None:
        break;
    }
    return {};
}

} // namespace

void invokeBindings(core::World& world, const std::vector<UiBinding>& bindings,
                    std::optional<float> dynamicValue) {
    // A call may change the list (a screen switch rebuilding its buttons): work on a copy.
    const std::vector<UiBinding> calls = bindings;
    for (const auto& b : calls) {
        core::Component* target = b.target.get();
        if (!target) {
            world.log().warning("UI binding '" + b.method + "' skipped: its target is gone");
            continue;
        }
        reflect::Value arg = b.arg;
        if (dynamicValue && std::holds_alternative<std::monostate>(arg)) {
            // An unknown operation name leaves the argument empty, and the call still goes to
            // World::invoke.
            if (const auto* op = target->typeInfo().findOperation(b.method))
                arg = convert(*dynamicValue, op->arg);
        }
        world.invoke(*target, b.method, arg);
    }
}

} // namespace hm::ui
