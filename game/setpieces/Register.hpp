#pragma once
// setpieces: the level set pieces — the naval battle (ships, cannons, balls, hit zones and
// sinking), the helicopter and the smooth look-at behaviours, the roaming animals, and the small
// ambience and clean-up behaviours that scene content puts on effects, props and cameras (timed
// self-destruction, explosion after-effects, spinning, scrolling textures, rain zones and wet
// surfaces, the level's shadow distance).
//
// Each component works on its own object and the objects the scene gives it; the only link to
// another subsystem is the naval battle's game over, shown by the level's `Game` on
// "FPSControllerPlayer".

#include "engine/reflect/Registry.hpp"

namespace hm::game::setpieces {

/// Adds every set-piece component to `r`.
void registerTypes(reflect::Registry& r);

} // namespace hm::game::setpieces
