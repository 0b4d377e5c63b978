#pragma once
// AdMobInterstitial: loads one full-screen interstitial when it starts and shows it, once, when
// another part of the game fires it.

#include "engine/ads/AdsClient.hpp"
#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::ads {

class AdMobInterstitial : public core::Behaviour {
    HM_COMPONENT(AdMobInterstitial)
public:
    AdMobInterstitial() { setHooks(None); }
    /// Copies the scene settings only; the copy requests its own interstitial.
    AdMobInterstitial(const AdMobInterstitial& other)
        : core::Behaviour(other), AdMobManager(other.AdMobManager) {}

private:
    ::hm::ads::InterstitialAd interstitial;

public:
    /// Overwritten at start by the object named "AdMobManager".
    core::Ref<core::SceneObject> AdMobManager;

private:
    bool isTesting = false;
    std::string placemmentId;

public:
    /// Shows the interstitial if it has loaded; otherwise only logs. Never queues or requests.
    /// Before the placement has started there is nothing loaded, so it only logs.
    void fireInterstitial();

    void HandleOnAdLoaded(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);
    void HandleOnAdFailedToLoad(const ::hm::ads::AdObject& sender, const ::hm::ads::AdErrorEventArgs& args);
    void HandleOnAdOpened(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);
    void HandleOnAdClosed(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);
    void HandleOnAdLeavingApplication(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);

    void onCreate() override;
    void onStart() override;

    const ::hm::ads::InterstitialAd& ad() const { return interstitial; }
    const std::string& unitId() const { return placemmentId; }

private:
    void RequestBanner();
};

} // namespace hm::game::ads
