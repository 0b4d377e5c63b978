#pragma once
// AdMobBannerTop: a standard 320 × 50 banner at the top of the screen (see BannerPlacement).

#include "game/ads/BannerPlacement.hpp"

namespace hm::game::ads {

class AdMobBannerTop : public BannerPlacement {
    HM_COMPONENT(AdMobBannerTop)
public:
    AdMobBannerTop();
};

} // namespace hm::game::ads
