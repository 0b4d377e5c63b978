#pragma once
// Registration of the front end's components for scene files.

#include "engine/reflect/Registry.hpp"

namespace hm::game::frontend {

void registerTypes(reflect::Registry& r);

} // namespace hm::game::frontend
