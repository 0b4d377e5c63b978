/*
 * Fills a reflection registry with the UI component types and the sprite asset kind, and connects
 * two input script verbs to a world's UI. The click verb finds an object and taps it through the
 * event system. The call verb finds an object, a component and an operation, turns the text
 * argument into a typed value and invokes the operation. A failed lookup or conversion logs a
 * warning with the script line and ends that event.
 */
#include "engine/ui/Register.hpp"

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputButton.hpp"
#include "engine/ui/Joystick.hpp"
#include "engine/ui/Localization.hpp"
#include "engine/ui/MenuStateMachine.hpp"
#include "engine/ui/Selectable.hpp"

#include <charconv>

namespace hm::ui {

void registerTypes(reflect::Registry& r) {
    r.add<Canvas>();
    r.add<RectTransform>();
    r.add<Text>();
    r.add<Image>();
    r.add<RawImage>();
    r.add<Selectable>();
    r.add<Button>();
    r.add<Slider>();
    r.add<PointerTarget>();
    r.add<EventTrigger>();
    r.add<MenuStateMachine>();
    r.add<LocalizationTable>();
    r.add<LocalizedText>();
    r.add<Joystick>();
    r.add<InputButton>();
    r.addAsset<Sprite>("sprite");
}

namespace {

// Succeeds only when the number uses up the whole string: for an int, "1.5" stops at the dot and
// fails, as do "", "+5" and " 5".
template <class N> bool parseNumber(const std::string& s, N& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "Obj/Path/Type.method" ARG -> World::invoke, with the argument read as the operation's kind.
void runCall(core::World& world, const input::ScriptEvent& e) {
    const std::string where = "input script line " + std::to_string(e.line) + ": call: ";
    const std::string& target = e.args[0];
    // For "A/B/Slider.setValue" the dot is at 10 and the last slash before it at 3, which gives
    // path "A/B", type "Slider" and method "setValue".
    const auto dot = target.rfind('.');
    const auto slash = target.rfind('/', dot);
    const std::string path = target.substr(0, slash), type = target.substr(slash + 1, dot - slash - 1),
                      method = target.substr(dot + 1);
    core::SceneObject* o = world.find(path);
    if (!o) return world.log().warning(where + "no active object '" + path + "'");
    core::Component* c = o->findComponentByTypeName(type);
    if (!c) return world.log().warning(where + "'" + path + "' has no " + type);
    const auto* op = c->typeInfo().findOperation(method);
    if (!op) return world.log().warning(where + type + " has no operation '" + method + "'");
    // Stays empty when the script line gives no argument.
    reflect::Value arg;
    if (e.args.size() > 1) {
        const std::string& a = e.args[1];
        bool ok = true;
        switch (op->arg) {
        case reflect::ArgKind::None:
            ok = false;
            break;
        case reflect::ArgKind::String:
            arg = a;
            break;
        case reflect::ArgKind::Int: {
            int v = 0;
            ok = parseNumber(a, v);
            arg = v;
            break;
        }
        case reflect::ArgKind::Float: {
            float v = 0;
            ok = parseNumber(a, v);
            arg = v;
            break;
        }
        case reflect::ArgKind::Bool:
            ok = a == "true" || a == "false" || a == "1" || a == "0";
            arg = a == "true" || a == "1";
            break;
        }
        // A misfit ends here, before the invoke, so the operation does not run with the zero left
        // by a failed parse.
        if (!ok)
            return world.log().warning(where + "argument '" + a + "' does not fit " + type + "." + method);
    }
    world.invoke(*c, method, arg);
}

} // namespace

// Both handlers keep a reference to the world, so it must outlive them. They look objects up when
// the verb runs, so objects added later can be found.
void installScriptVerbs(core::World& world) {
    world.service<EventSystem>(); // so the pointer drives the UI from the first frame
    auto& in = world.service<input::Input>();
    in.onScriptVerb("click", [&world](const input::ScriptEvent& e) {
        core::SceneObject* o = world.find(e.args[0]);
        if (!o) {
            world.log().warning("input script line " + std::to_string(e.line) +
                                ": click: no active object '" + e.args[0] + "'");
            return;
        }
        world.service<EventSystem>().click(*o);
    });
    in.onScriptVerb("call", [&world](const input::ScriptEvent& e) { runCall(world, e); });
}

} // namespace hm::ui
