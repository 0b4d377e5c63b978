/*
 * Describes the top banner to BannerPlacement through a constant style and registers its field and
 * operation by name; no request logic is added.
 */
#include "game/ads/AdMobBannerTop.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::ads {

namespace client = ::hm::ads;

namespace {
// Unlike the bottom banner, this one has a text in the fifth slot and null in the last, where the
// other keeps its non-personalised message.
const BannerStyle kTop{"AdMobBannerTop",
                       &client::AdsSettings::bannerTopUnitId,
                       client::AdSize::banner(),
                       client::AdPosition::Top,
                       "Show banner top ",
                       "targetted ad banner top",
                       nullptr};
} // namespace

const reflect::TypeInfo& AdMobBannerTop::staticType() {
    static const auto info = reflect::TypeBuilder<AdMobBannerTop>("AdMobBannerTop")
                                 .field("AdMobManager", &AdMobBannerTop::AdMobManager)
                                 .operation("DestroyBanner", &AdMobBannerTop::DestroyBanner)
                                 .build();
    return info;
}

AdMobBannerTop::AdMobBannerTop() : BannerPlacement(kTop) {}

} // namespace hm::game::ads
