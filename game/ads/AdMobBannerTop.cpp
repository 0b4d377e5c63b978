#include "game/ads/AdMobBannerTop.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/ads/AdMobManager.hpp"
#include "game/ads/AdPlacement.hpp"

namespace hm::game::ads {

namespace client = ::hm::ads;

const reflect::TypeInfo& AdMobBannerTop::staticType() {
    static const auto info = reflect::TypeBuilder<AdMobBannerTop>("AdMobBannerTop")
                                 .field("AdMobManager", &AdMobBannerTop::AdMobManager)
                                 .operation("DestroyBanner", &AdMobBannerTop::DestroyBanner)
                                 .build();
    return info;
}

void AdMobBannerTop::onCreate() {
    placemmentId = world().service<client::AdsClient>().settings().bannerTopUnitId;
}

void AdMobBannerTop::onStart() {
    auto& ads = world().service<client::AdsClient>();
    if (!startPlacement(world(), "AdMobBannerTop", AdMobManager, isTesting, ads.settings().appId)) return;
    if (destroyed_) return; // destroyed before it started: the caller wants no banner here
    RequestBanner();
}

void AdMobBannerTop::RequestBanner() {
    auto& ads = world().service<client::AdsClient>();
    const std::string unit = isTesting ? ads.settings().testBannerUnitId : placemmentId;
    world().log().info("Show banner top " + unit);
    bannerView = ads.createBanner(unit, client::AdSize::banner(), client::AdPosition::Top);

    client::AdRequest request;
    if (consentRefused(world())) {
        request = nonPersonalisedRequest();
    } else {
        world().log().info("targetted ad banner top");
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

void AdMobBannerTop::DestroyBanner() {
    destroyed_ = true;
    bannerView.destroy();
}

void AdMobBannerTop::onDestroy() {
    bannerView.destroy();
}

void AdMobBannerTop::HandleOnAdLoaded(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdLoaded event received");
    bannerView.show();
}

void AdMobBannerTop::HandleOnAdFailedToLoad(const client::AdObject&, const client::AdErrorEventArgs& args) {
    world().log().info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdMobBannerTop::HandleOnAdOpened(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdOpened event received");
}

void AdMobBannerTop::HandleOnAdClosed(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdClosed event received");
}

void AdMobBannerTop::HandleOnAdLeavingApplication(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdLeavingApplication event received");
}

} // namespace hm::game::ads
