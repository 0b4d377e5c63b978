#pragma once
// Registers the navigation components (NavMeshSource, NavAgent) with a World's type registry.

#include "engine/core/SceneObject.hpp"
#include "engine/reflect/Registry.hpp"

namespace hm::nav {

/// Adds NavMeshSource and NavAgent.
void registerTypes(reflect::Registry& r);

} // namespace hm::nav
