#pragma once
#include "core/SceneObject.hpp"
#include "reflect/Registry.hpp"

namespace hm::ui {
/// Registers the UI components and the "sprite" asset kind.
void registerTypes(reflect::Registry& r);
} // namespace hm::ui

namespace hm {
class World;
}

namespace hm::ui {
/// Hands the input script's "click NAME" (a tap through the event system) and
/// "call Obj/Type.method ARG" (World::invoke) to this world's UI, and starts its event system
/// so mouse and touch reach the widgets.
void installScriptVerbs(World& world);
} // namespace hm::ui
