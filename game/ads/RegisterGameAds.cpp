#include "ads/RegisterGameAds.hpp"

#include "ads/AdMobBannerBottom.hpp"
#include "ads/AdMobBannerTop.hpp"
#include "ads/AdMobInterstitial.hpp"
#include "ads/AdMobManager.hpp"
#include "ads/AdMobRewardedVideo.hpp"
#include "ads/RewardHandler.hpp"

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
