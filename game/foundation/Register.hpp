#pragma once
// The foundation's components: the scene-switching helpers.

#include "engine/reflect/Registry.hpp"

namespace hm::game::foundation {

void registerTypes(reflect::Registry& r);

} // namespace hm::game::foundation
