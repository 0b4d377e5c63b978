#pragma once
// AdMobBannerBottom: a smart banner (full width) at the bottom of the screen (see
// BannerPlacement), which can be told to ask for non-personalised ads only.

#include "game/ads/BannerPlacement.hpp"

namespace hm::game::ads {

class AdMobBannerBottom : public BannerPlacement {
    HM_COMPONENT(AdMobBannerBottom)
public:
    AdMobBannerBottom();

    /// Always request non-personalised ads, whatever the stored consent.
    bool incognitoMode = false;

protected:
    bool incognito() const override { return incognitoMode; }
};

} // namespace hm::game::ads
