#pragma once
// encounter: the zombie encounter of the levels — the zombies and their variants, their health
// and props, the player's control and the wave script, the gun and the melee reactions, and the
// player feedback. The components talk only through each other's public fields.

#include "engine/reflect/Registry.hpp"

namespace hm::game::encounter {

/// Adds every encounter component to `r`.
void registerTypes(reflect::Registry& r);

} // namespace hm::game::encounter
