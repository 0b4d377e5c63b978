#include "game/ads/AdMobBannerBottom.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/ads/AdMobManager.hpp"
#include "game/ads/AdPlacement.hpp"

namespace hm::game::ads {

namespace client = ::hm::ads;

const reflect::TypeInfo& AdMobBannerBottom::staticType() {
    static const auto info = reflect::TypeBuilder<AdMobBannerBottom>("AdMobBannerBottom")
                                 .field("incognitoMode", &AdMobBannerBottom::incognitoMode)
                                 .field("AdMobManager", &AdMobBannerBottom::AdMobManager)
                                 .operation("DestroyBanner", &AdMobBannerBottom::DestroyBanner)
                                 .build();
    return info;
}

void AdMobBannerBottom::onCreate() {
    placemmentId = world().service<client::AdsClient>().settings().bannerBottomUnitId;
}

void AdMobBannerBottom::onStart() {
    auto& ads = world().service<client::AdsClient>();
    if (!startPlacement(world(), "AdMobBannerBottom", AdMobManager, isTesting, ads.settings().appId)) return;
    if (destroyed_) return; // destroyed before it started: the caller wants no banner here
    RequestBanner();
}

void AdMobBannerBottom::RequestBanner() {
    auto& ads = world().service<client::AdsClient>();
    const std::string unit = isTesting ? ads.settings().testBannerUnitId : placemmentId;
    bannerView = ads.createBanner(unit, client::AdSize::smartBanner(), client::AdPosition::Bottom);

    client::AdRequest request;
    if (consentRefused(world()) || incognitoMode) {
        world().log().info("Not personalized banner");
        request = nonPersonalisedRequest();
    } else {
        world().log().info("targetted ad banner bottom");
        request = client::AdRequestBuilder().build();
    }
    if (isTesting) request = testDeviceRequest(world());

    world().log().info("Load bannner");
    bannerView.loadAd(request);

    // The client reports the outcome in a later frame, so subscribing after the load is safe.
    bannerView.onAdLoaded().subscribe(*this, [this](auto& s, auto& a) { HandleOnAdLoaded(s, a); });
    bannerView.onAdFailedToLoad().subscribe(*this,
                                            [this](auto& s, auto& a) { HandleOnAdFailedToLoad(s, a); });
    bannerView.onAdOpening().subscribe(*this, [this](auto& s, auto& a) { HandleOnAdOpened(s, a); });
    bannerView.onAdClosed().subscribe(*this, [this](auto& s, auto& a) { HandleOnAdClosed(s, a); });
    bannerView.onAdLeavingApplication().subscribe(
        *this, [this](auto& s, auto& a) { HandleOnAdLeavingApplication(s, a); });
}

void AdMobBannerBottom::DestroyBanner() {
    destroyed_ = true;
    bannerView.destroy();
}

void AdMobBannerBottom::onDestroy() {
    bannerView.destroy();
}

void AdMobBannerBottom::HandleOnAdLoaded(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdLoaded event received");
    bannerView.show();
}

void AdMobBannerBottom::HandleOnAdFailedToLoad(const client::AdObject&,
                                               const client::AdErrorEventArgs& args) {
    world().log().info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdMobBannerBottom::HandleOnAdOpened(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdOpened event received");
}

void AdMobBannerBottom::HandleOnAdClosed(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdClosed event received");
}

void AdMobBannerBottom::HandleOnAdLeavingApplication(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdLeavingApplication event received");
}

} // namespace hm::game::ads
