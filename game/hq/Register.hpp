#pragma once
// Registration of the HQ's components for scene files.

#include "engine/reflect/Registry.hpp"

namespace hm::game::hq {

void registerTypes(reflect::Registry& r);

} // namespace hm::game::hq
