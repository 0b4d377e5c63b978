/*
 * Runs a banner from start to removal. onCreate picks the unit id, onStart prepares the client and
 * requests the banner once, and the client's later loaded event puts it on screen. The style
 * object supplies what differs between placements and is held by pointer, so it must outlive the
 * component. No handler requests again after a failed load.
 */
#include "game/ads/BannerPlacement.hpp"

#include "engine/core/World.hpp"
#include "game/ads/AdMobManager.hpp"
#include "game/ads/AdPlacement.hpp"

namespace hm::game::ads {

namespace client = ::hm::ads;

void BannerPlacement::onCreate() {
    // The style holds a pointer to member, so this reads whichever unit string of the settings the
    // placement names.
    placemmentId = world().service<client::AdsClient>().settings().*style_->unitId;
}

void BannerPlacement::onStart() {
    auto& ads = world().service<client::AdsClient>();
    if (!startPlacement(world(), style_->placement, AdMobManager, isTesting, ads.settings().appId)) return;
    // Tested after startPlacement, so the manager field, the test flag and the client are set up
    // even when no banner follows.
    if (destroyed_) return; // destroyed before it started: the caller wants no banner here
    RequestBanner();
}

void BannerPlacement::RequestBanner() {
    auto& ads = world().service<client::AdsClient>();
    // Relies on isTesting having been set by startPlacement; called earlier, it would still see
    // the default false.
    const std::string unit = isTesting ? ads.settings().testBannerUnitId : placemmentId;
    if (style_->showLine) world().log().info(style_->showLine + unit);
    bannerView = ads.createBanner(unit, style_->size, style_->position);

    client::AdRequest request;
    if (consentRefused(world()) || incognito()) {
        if (style_->nonPersonalisedLine) world().log().info(style_->nonPersonalisedLine);
        request = nonPersonalisedRequest();
    } else {
        world().log().info(style_->targetedLine);
        request = client::AdRequestBuilder().build();
    }
    // Replaces the request built above as a whole, whichever branch built it; the log line of that
    // branch has already been written.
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

// The flag matters only before onStart, the single place that reads it. After the start, removing
// the view is enough, since nothing requests another banner.
void BannerPlacement::DestroyBanner() {
    destroyed_ = true;
    bannerView.destroy();
}

void BannerPlacement::onDestroy() {
    bannerView.destroy();
}

void BannerPlacement::HandleOnAdLoaded(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdLoaded event received");
    bannerView.show();
}

void BannerPlacement::HandleOnAdFailedToLoad(const client::AdObject&, const client::AdErrorEventArgs& args) {
    world().log().info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void BannerPlacement::HandleOnAdOpened(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdOpened event received");
}

void BannerPlacement::HandleOnAdClosed(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdClosed event received");
}

void BannerPlacement::HandleOnAdLeavingApplication(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleAdLeavingApplication event received");
}

} // namespace hm::game::ads
