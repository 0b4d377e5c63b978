#pragma once
#include "engine/core/SceneObject.hpp"
#include "engine/reflect/Registry.hpp"

namespace hm::input {
/// The input module has no components; kept so every module registers the same way.
void registerTypes(reflect::Registry& r);
} // namespace hm::input
