#pragma once
#include "core/SceneObject.hpp"
#include "reflect/Registry.hpp"

namespace hm::ui {
/// Registers the UI components and the "sprite" asset kind; also hooks the "click" and "call"
/// input-script verbs when called through installScriptVerbs.
void registerTypes(reflect::Registry& r);
} // namespace hm::ui

namespace hm {
class World;
}

namespace hm::ui {
/// Hands the input script's "click NAME" (a tap through the event system) and
/// "call Obj/Type.method ARG" (World::invoke) to this world's UI.
void installScriptVerbs(World& world);
} // namespace hm::ui
