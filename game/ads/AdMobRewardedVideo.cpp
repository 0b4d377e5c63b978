/*
 * Keeps a rewarded ad on order and relays its events to the scene's RewardHandler. Starting finds
 * that handler and, if startPlacement() agrees, calls RequestBanner(), which creates, loads and
 * subscribes to a new ad. Closing, a failed load and a failed show each lead back to
 * RequestBanner(), so the cycle renews itself. The reward travels separately, through the
 * earned-reward event.
 */
#include "game/ads/AdMobRewardedVideo.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/ads/AdMobManager.hpp"
#include "game/ads/AdPlacement.hpp"
#include "game/ads/RewardHandler.hpp"

namespace hm::game::ads {

namespace client = ::hm::ads;

const reflect::TypeInfo& AdMobRewardedVideo::staticType() {
    static const auto info = reflect::TypeBuilder<AdMobRewardedVideo>("AdMobRewardedVideo")
                                 .field("AdMobManager", &AdMobRewardedVideo::AdMobManager)
                                 .field("RewardHandler", &AdMobRewardedVideo::RewardHandler)
                                 .operation("fireRewardedAd", &AdMobRewardedVideo::fireRewardedAd)
                                 .build();
    return info;
}

void AdMobRewardedVideo::onCreate() {
    // Kept for each later RequestBanner(), which uses it whenever test mode is off.
    placemmentId = world().service<client::AdsClient>().settings().rewardedUnitId;
}

void AdMobRewardedVideo::onStart() {
    // Overwrites the reference set in the scene, even with an empty one when no such object is
    // found. It comes before the early return, so it happens whether or not the placement starts.
    RewardHandler = world().find("RewardHandler");
    auto& ads = world().service<client::AdsClient>();
    // Rewarded ads pass their own app id here, not the one interstitials use.
    if (!startPlacement(world(), "AdMobRewardedVideo", AdMobManager, isTesting, ads.settings().rewardedAppId))
        return;
    RequestBanner();
}

void AdMobRewardedVideo::RequestBanner() {
    auto& ads = world().service<client::AdsClient>();
    const std::string unit = isTesting ? ads.settings().testRewardedUnitId : placemmentId;
    world().log().info("Request reward banner " + unit);
    // Replaces the previous ad, so rewardedAd refers to the newest request only.
    rewardedAd = ads.createRewardedAd(unit);

    // Consent is checked again for each ad, so a change of consent counts from the next request
    // on.
    if (consentRefused(world())) {
        request = nonPersonalisedRequest();
    } else {
        world().log().info("targetted ad wideo");
        request = client::AdRequestBuilder().build();
    }
    // Test mode overrides the request built above, whichever branch made it.
    if (isTesting) request = testDeviceRequest(world());

    world().log().info("Load bannner");
    rewardedAd.loadAd(request);

    // Subscriptions belong to one ad object, so each newly created ad needs all six again; without
    // them its events would never reach the reward handler or start the next request.
    rewardedAd.onAdLoaded().subscribe(*this, [this](auto& s, auto& a) { HandleRewardedAdLoaded(s, a); });
    rewardedAd.onAdFailedToLoad().subscribe(*this,
                                            [this](auto& s, auto& a) { HandleRewardedAdFailedToLoad(s, a); });
    rewardedAd.onAdOpening().subscribe(*this, [this](auto& s, auto& a) { HandleRewardedAdOpening(s, a); });
    rewardedAd.onAdFailedToShow().subscribe(*this,
                                            [this](auto& s, auto& a) { HandleRewardedAdFailedToShow(s, a); });
    rewardedAd.onUserEarnedReward().subscribe(*this,
                                              [this](auto& s, auto& a) { HandleUserEarnedReward(s, a); });
    rewardedAd.onAdClosed().subscribe(*this, [this](auto& s, auto& a) { HandleRewardedAdClosed(s, a); });
}

void AdMobRewardedVideo::fireRewardedAd() {
    world().log().info("firerewardedAd");
    // Between a request and its loaded event the ad exists but isn't ready, so a call in that time
    // only logs and isn't remembered.
    if (rewardedAd && rewardedAd.isLoaded()) {
        world().log().info("TRY to show rewardedAd because is ready");
        rewardedAd.show();
    }
}

// Looks the component up afresh for each event. A missing object and a missing component both give
// null and one warning, ending in `what`, the caller's words for what is lost. Callers must check
// for null.
game::ads::RewardHandler* AdMobRewardedVideo::handler(const char* what) {
    core::SceneObject* object = RewardHandler.get();
    auto* h = object ? object->getComponent<game::ads::RewardHandler>() : nullptr;
    if (!h)
        world().log().warning(
            std::string("AdMobRewardedVideo: no \"RewardHandler\" object with a RewardHandler "
                        "component; ") +
            what);
    return h;
}

void AdMobRewardedVideo::HandleRewardedAdLoaded(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleRewardedAdLoaded event received");
    // The ad is ready whether or not a handler exists; a missing one costs only the notification.
    if (auto* h = handler("the reward buttons stay as they are")) h->HandleRewardedAdLoaded();
}

void AdMobRewardedVideo::HandleRewardedAdFailedToLoad(const client::AdObject&,
                                                      const client::AdErrorEventArgs& args) {
    world().log().info("HandleRewardedAdFailedToLoad event received with message: " + args.message);
    // The handler hears of the failure before the replacement is requested.
    if (auto* h = handler("a failed load is not passed on")) h->HandleRewardedAdFailedToLoad();
    RequestBanner();
}

void AdMobRewardedVideo::HandleRewardedAdOpening(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleRewardedAdOpening event received");
    if (auto* h = handler("the opening is not passed on")) h->HandleRewardedAdOpening();
}

void AdMobRewardedVideo::HandleRewardedAdFailedToShow(const client::AdObject&,
                                                      const client::AdErrorEventArgs& args) {
    world().log().info("HandleRewardedAdFailedToShow event received with message: " + args.message);
    if (auto* h = handler("a failed show is not passed on")) h->HandleRewardedAdFailedToShow();
    // The ad that couldn't be shown is dropped for a new one, which has to load before
    // fireRewardedAd() can show anything.
    RequestBanner();
}

void AdMobRewardedVideo::HandleRewardedAdClosed(const client::AdObject&, const client::AdEventArgs&) {
    world().log().info("HandleRewardedAdClosed event received");
    // A rewarded ad can be shown only once, so the next is requested as soon as this one closes.
    // No reward is granted here: closing early also ends in this event.
    RequestBanner();
}

void AdMobRewardedVideo::HandleUserEarnedReward(const client::AdObject&, const client::Reward& args) {
    world().log().info("HandleRewardedAdRewarded event received for " + amountText(args.amount) + " " +
                       args.type);
    // Only the amount is passed on; the reward's type appears just in the log. Without a handler
    // the reward is lost, as nothing stores it for later.
    if (auto* h = handler("the reward is not granted")) h->HandleUserEarnedReward(args.amount);
}

} // namespace hm::game::ads
