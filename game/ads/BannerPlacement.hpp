#pragma once
// BannerPlacement: what the two banner placements share. A banner requests once when it starts,
// shows itself as soon as the ad has loaded, and stays until DestroyBanner. The placements
// differ only in what BannerStyle names (where the banner sits, its size, its unit and the lines
// it logs) and in the bottom banner's incognito switch.

#include "engine/ads/AdsClient.hpp"
#include "engine/ads/AdsSettings.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"

#include <string>

namespace hm::game::ads {

struct BannerStyle {
    /// The placement's name, as the manager lookup and its warnings give it.
    const char* placement;
    /// Which of the ads settings' units the placement shows.
    std::string hm::ads::AdsSettings::*unitId;
    ::hm::ads::AdSize size;
    ::hm::ads::AdPosition position;
    /// Logged, followed by the unit, before the banner is created; null logs nothing.
    const char* showLine;
    /// Logged when a personalised ad is requested.
    const char* targetedLine;
    /// Logged when a non-personalised ad is requested; null logs nothing.
    const char* nonPersonalisedLine;
};

namespace detail {
/// A placement's banner and what its start found out. A copy requests its own banner.
struct BannerRequest {
    ::hm::ads::BannerView bannerView;
    bool isTesting = false;
    /// This placement's unit id, from the ads settings.
    std::string placemmentId;
    bool destroyed_ = false;
};
} // namespace detail

class BannerPlacement : public core::Behaviour, private core::NotCopied<detail::BannerRequest> {
public:
    explicit BannerPlacement(const BannerStyle& style) : style_(&style) { setHooks(None); }

    /// Overwritten at start by the object named "AdMobManager".
    core::Ref<core::SceneObject> AdMobManager;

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

protected:
    /// True when this placement asks for non-personalised ads whatever the stored consent.
    virtual bool incognito() const { return false; }

private:
    void RequestBanner();
    const BannerStyle* style_;
};

} // namespace hm::game::ads
