#pragma once
// Content delivery and start-up: the start scene's download, loading screens, catalogue and web
// loaders, the connectivity probe.

#include "engine/reflect/Registry.hpp"

namespace hm::game::content {

void registerTypes(reflect::Registry& r);

} // namespace hm::game::content
