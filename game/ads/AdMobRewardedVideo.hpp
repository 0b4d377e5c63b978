#pragma once
// AdMobRewardedVideo: keeps a rewarded ad on request at all times — one when it starts, a new one
// after every close, failed load and failed show — and shows the loaded ad when the HQ menu
// fires it. Its events go on to the scene's RewardHandler.

#include "engine/ads/AdsClient.hpp"
#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::ads {

class RewardHandler;

class AdMobRewardedVideo : public core::Behaviour {
    HM_COMPONENT(AdMobRewardedVideo)
public:
    AdMobRewardedVideo() { setHooks(None); }
    /// Copies the scene settings only; the copy requests its own ads.
    AdMobRewardedVideo(const AdMobRewardedVideo& other)
        : core::Behaviour(other), AdMobManager(other.AdMobManager), RewardHandler(other.RewardHandler) {}

private:
    /// The current ad; replaced by every request. Replaced ads keep their handlers, so their
    /// late events (a reward after the close) still count.
    ::hm::ads::RewardedAd rewardedAd;

public:
    /// Overwritten at start by the object named "AdMobManager".
    core::Ref<core::SceneObject> AdMobManager;

private:
    bool isTesting = false;
    std::string placemmentId;

public:
    /// Overwritten at start by the object named "RewardHandler".
    core::Ref<core::SceneObject> RewardHandler;

private:
    ::hm::ads::AdRequest request;

public:
    /// Shows the current ad if it has loaded; otherwise only logs. Before the placement has
    /// started there is no ad, so it only logs.
    void fireRewardedAd();

    void HandleRewardedAdLoaded(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);
    void HandleRewardedAdFailedToLoad(const ::hm::ads::AdObject& sender,
                                      const ::hm::ads::AdErrorEventArgs& args);
    void HandleRewardedAdOpening(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);
    void HandleRewardedAdFailedToShow(const ::hm::ads::AdObject& sender,
                                      const ::hm::ads::AdErrorEventArgs& args);
    void HandleRewardedAdClosed(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);
    void HandleUserEarnedReward(const ::hm::ads::AdObject& sender, const ::hm::ads::Reward& args);

    void onCreate() override;
    void onStart() override;

    const ::hm::ads::RewardedAd& ad() const { return rewardedAd; }
    const ::hm::ads::AdRequest& lastRequest() const { return request; }
    const std::string& unitId() const { return placemmentId; }

private:
    void RequestBanner();
    // The RewardHandler component of the stored object, or null with a warning about `what`.
    game::ads::RewardHandler* handler(const char* what);
};

} // namespace hm::game::ads
