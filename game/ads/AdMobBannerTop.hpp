#pragma once
// AdMobBannerTop: a standard 320 × 50 banner at the top of the screen. Requests once when it
// starts, shows itself as soon as the ad has loaded, and stays until DestroyBanner.

#include "engine/ads/AdsClient.hpp"
#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::ads {

class AdMobBannerTop : public core::Behaviour {
    HM_COMPONENT(AdMobBannerTop)
public:
    AdMobBannerTop() { setHooks(None); }
    /// Copies the scene settings only; the copy requests its own banner.
    AdMobBannerTop(const AdMobBannerTop& other) : core::Behaviour(other), AdMobManager(other.AdMobManager) {}

private:
    ::hm::ads::BannerView bannerView;

public:
    /// Overwritten at start by the object named "AdMobManager".
    core::Ref<core::SceneObject> AdMobManager;

private:
    bool isTesting = false;
    /// This placement's unit id, from the ads settings.
    std::string placemmentId;

public:
    /// Takes the banner off screen for good. Called before the placement has started, it keeps
    /// the start from requesting a banner at all.
    void DestroyBanner();

    void HandleOnAdLoaded(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);
    void HandleOnAdFailedToLoad(const ::hm::ads::AdObject& sender, const ::hm::ads::AdErrorEventArgs& args);
    void HandleOnAdOpened(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);
    void HandleOnAdClosed(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);
    void HandleOnAdLeavingApplication(const ::hm::ads::AdObject& sender, const ::hm::ads::AdEventArgs& args);

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

    /// The banner view (empty before the request).
    const ::hm::ads::BannerView& banner() const { return bannerView; }
    const std::string& unitId() const { return placemmentId; }

private:
    void RequestBanner();
    bool destroyed_ = false;
};

} // namespace hm::game::ads
