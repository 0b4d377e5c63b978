/*
 * Supplies the bottom banner's unit id, size, position and log texts to BannerPlacement, and
 * exposes its scene fields and DestroyBanner to reflection. The only behaviour added here is the
 * choice of non-personalised requests.
 */
#include "game/ads/AdMobBannerBottom.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::ads {

namespace client = ::hm::ads;

namespace {
// The unit id is a pointer to a settings member, so the style names which setting to read and not
// its value. The null is a text this banner goes without.
const BannerStyle kBottom{"AdMobBannerBottom",
                          &client::AdsSettings::bannerBottomUnitId,
                          client::AdSize::smartBanner(),
                          client::AdPosition::Bottom,
                          nullptr,
                          "targetted ad banner bottom",
                          "Not personalized banner"};
} // namespace

const reflect::TypeInfo& AdMobBannerBottom::staticType() {
    static const auto info = reflect::TypeBuilder<AdMobBannerBottom>("AdMobBannerBottom")
                                 .field("incognitoMode", &AdMobBannerBottom::incognitoMode)
                                 .field("AdMobManager", &AdMobBannerBottom::AdMobManager)
                                 .operation("DestroyBanner", &AdMobBannerBottom::DestroyBanner)
                                 .build();
    return info;
}

AdMobBannerBottom::AdMobBannerBottom() : BannerPlacement(kBottom) {}

} // namespace hm::game::ads
