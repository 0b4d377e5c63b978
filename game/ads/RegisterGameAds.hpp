#pragma once
// Registration of the ad placements and the reward handler for scene files.

#include "engine/core/SceneObject.hpp"
#include "engine/reflect/Registry.hpp"

namespace hm::game::ads {

/// Adds AdMobManager, the banners, the interstitial, the rewarded video and RewardHandler.
void registerTypes(reflect::Registry& r);

} // namespace hm::game::ads
