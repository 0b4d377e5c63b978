/*
 * Enters the ad components in the reflection registry; a new component type in this folder that
 * scene files should name needs its own line in registerTypes.
 */
#include "game/ads/RegisterGameAds.hpp"

#include "game/ads/AdMobBannerBottom.hpp"
#include "game/ads/AdMobBannerTop.hpp"
#include "game/ads/AdMobInterstitial.hpp"
#include "game/ads/AdMobManager.hpp"
#include "game/ads/AdMobRewardedVideo.hpp"
#include "game/ads/RewardHandler.hpp"

namespace hm::game::ads {

void registerTypes(reflect::Registry& r) {
    r.add<AdMobManager>();
    r.add<AdMobBannerTop>();
    r.add<AdMobBannerBottom>();
    r.add<AdMobInterstitial>();
    r.add<AdMobRewardedVideo>();
    r.add<RewardHandler>();
}

} // namespace hm::game::ads
