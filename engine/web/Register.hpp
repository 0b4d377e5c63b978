#pragma once
// Registers the web module's reflected types with a World's registry.

#include "engine/core/SceneObject.hpp"
#include "engine/reflect/Registry.hpp"

namespace hm::web {

/// The web module has no scene-settable types yet; kept so every module registers alike.
void registerTypes(reflect::Registry& r);

} // namespace hm::web
