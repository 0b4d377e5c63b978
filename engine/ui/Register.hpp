#pragma once
#include "engine/core/SceneObject.hpp"
#include "engine/reflect/Registry.hpp"

namespace hm::ui {
/// Registers the UI components and the "sprite" asset kind.
void registerTypes(reflect::Registry& r);
} // namespace hm::ui

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::ui {}

namespace hm::ui {
/// Hands the input script's "click NAME" (a tap through the event system) and
/// "call Obj/Type.method ARG" (World::invoke) to this world's UI, and starts its event system
/// so mouse and touch reach the widgets.
void installScriptVerbs(core::World& world);
} // namespace hm::ui
