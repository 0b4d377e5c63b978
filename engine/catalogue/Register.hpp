#pragma once
// Registers the catalogue module's reflected types with a World's registry.

#include "engine/core/SceneObject.hpp"
#include "engine/reflect/Registry.hpp"

namespace hm::catalogue {

/// Adds the "catalogue" asset kind (CatalogueReference).
void registerTypes(reflect::Registry& r);

} // namespace hm::catalogue
