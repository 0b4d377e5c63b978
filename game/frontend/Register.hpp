#pragma once
// frontend: the front end of the game around the levels — the stage manager every level
// carries, the first-person movement of the player's rig and the touch controls for playing
// without a viewer.

#include "engine/reflect/Registry.hpp"

namespace hm::game::frontend {

/// Adds every front-end component to `r`.
void registerTypes(reflect::Registry& r);

} // namespace hm::game::frontend
