/*
 * Requests an interstitial once, on start, and shows it when fireInterstitial() is called and
 * loading has finished. The unit id is read on creation; on start, startPlacement() decides
 * whether RequestBanner() runs at all. RequestBanner() creates the ad, picks the request by
 * consent and test mode, and subscribes handlers that only log.
 */
#include "game/ads/AdMobInterstitial.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/ads/AdMobManager.hpp"
#include "game/ads/AdPlacement.hpp"

namespace hm::game::ads {

namespace client = ::hm::ads;

const reflect::TypeInfo& AdMobInterstitial::staticType() {
    static const auto info = reflect::TypeBuilder<AdMobInterstitial>("AdMobInterstitial")
                                 .field("AdMobManager", &AdMobInterstitial::AdMobManager)
                                 .operation("fireInterstitial", &AdMobInterstitial::fireInterstitial)
                                 .build();
    return info;
}

void AdMobInterstitial::onCreate() {
    // Stored before onStart(), where RequestBanner() needs it for a non-test request.
    placemmentId = world().service<client::AdsClient>().settings().interstitialUnitId;
}

void AdMobInterstitial::onStart() {
    auto& ads = world().service<client::AdsClient>();
    // On false nothing is requested, so the ad handle stays empty and fireInterstitial() only
    // logs. This call comes first because RequestBanner() depends on isTesting.
    if (!startPlacement(world(), "AdMobInterstitial", AdMobManager, isTesting, ads.settings().appId)) return;
    RequestBanner();
}

void AdMobInterstitial::RequestBanner() {
    auto& ads = world().service<client::AdsClient>();
    const std::string unit = isTesting ? ads.settings().testInterstitialUnitId : placemmentId;
    interstitial = ads.createInterstitial(unit);

    client::AdRequest request;
    // Refused consent selects a non-personalised request; otherwise the plain builder request is
    // used.
    if (consentRefused(world())) {
        request = nonPersonalisedRequest();
    } else {
        world().log().info("targetted ad interstitial");
        request = client::AdRequestBuilder().build();
    }
    // In test mode this replaces the request chosen above; the two aren't merged.
    if (isTesting) request = testDeviceRequest(world());

    world().log().info("Load bannner");
    interstitial.loadAd(request);

    // The component is passed along with each handler, and the lambdas capture this, so they work
    // on the component's current state.
    interstitial.onAdLoaded().subscribe(*this, [this](auto& s, auto& a) { HandleOnAdLoaded(s, a); });
    interstitial.onAdFailedToLoad().subscribe(*this,
                                              [this](auto& s, auto& a) { HandleOnAdFailedToLoad(s, a); });
    interstitial.onAdOpening().subscribe(*this, [this](auto& s, auto& a) { HandleOnAdOpened(s, a); });
    interstitial.onAdClosed().subscribe(*this, [this](auto& s, auto& a) { HandleOnAdClosed(s, a); });
    interstitial.onAdLeavingApplication().subscribe(
        *this, [this](auto& s, auto& a) { HandleOnAdLeavingApplication(s, a); });
}

void AdMobInterstitial::fireInterstitial() {
    world().log().info("fireInterstitial");
    // The handle is tested first because it is empty until RequestBanner() has run.
    if (interstitial && interstitial.isLoaded()) {
        world().log().info("TRY to show interstitial because is ready");
        interstitial.show();
    }
}

void AdMobInterstitial::HandleOnAdLoaded(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdLoaded event received");
}

void AdMobInterstitial::HandleOnAdFailedToLoad(const client::AdObject&,
                                               const client::AdErrorEventArgs& args) {
    // A failed load isn't retried, so this component then has no ad to show.
    world().log().info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdMobInterstitial::HandleOnAdOpened(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdOpened event received");
}

void AdMobInterstitial::HandleOnAdClosed(const client::AdObject&, const client::AdEventArgs&) {
    // Unlike the rewarded video, closing doesn't request a replacement.
    world().log().info("HandleAdClosed event received");
}

void AdMobInterstitial::HandleOnAdLeavingApplication(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdLeavingApplication event received");
}

} // namespace hm::game::ads
