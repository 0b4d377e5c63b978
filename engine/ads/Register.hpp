#pragma once
// Registration of the ads module's reflected types.

#include "engine/core/SceneObject.hpp"
#include "engine/reflect/Registry.hpp"

namespace hm::ads {

/// The ads client is a service with no scene components; kept so every module registers alike.
void registerTypes(reflect::Registry& r);

} // namespace hm::ads
