#pragma once
// ads: the mobile ads client the game's ad placements talk to. One AdsClient per World owns
// the ad network adapter (the in-process SimulatedAdNetwork: the real network is not reachable
// from here) and the hand-off queue: the network raises its events on its own thread, the client
// queues them and runs every handler on the main thread in frame step 1 (beginFrame) — never
// inside the call that started the work, even when the network answers at once.
//
//     auto& ads = world().service<ads::AdsClient>();
//     ads.initialize(ads.settings().appId);
//     interstitial_ = ads.createInterstitial(unitId);
//     interstitial_.loadAd(ads::AdRequestBuilder().addExtra("npa", "1").build());
//     interstitial_.onAdLoaded().subscribe(*this, [this](auto&, auto&) { ... });

#include "engine/ads/AdTypes.hpp"
#include "engine/ads/AdsSettings.hpp"
#include "engine/ads/SimulatedAdNetwork.hpp"
#include "engine/core/Service.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::ads {}

namespace hm::ads {

namespace detail {
struct AdState;
struct ClientCore;
} // namespace detail

/// A handle to an ad object of the client. Copies share the ad; an empty handle does nothing.
/// Dropping every handle does not cancel the ad: events already under way are still raised.
class AdObject {
public:
    AdObject() = default;
    explicit AdObject(std::shared_ptr<detail::AdState> state) : state_(std::move(state)) {}

    explicit operator bool() const { return state_ != nullptr; }
    AdFormat format() const;
    const std::string& unitId() const;
    /// Unique per client, never 0 for a live handle.
    std::uint64_t id() const;
    bool operator==(const AdObject& other) const { return state_ == other.state_; }

    // Events (main thread). Calling these on an empty handle is a programming error.
    AdEvent<AdEventArgs>& onAdLoaded();
    AdEvent<AdErrorEventArgs>& onAdFailedToLoad();
    AdEvent<AdEventArgs>& onAdOpening();
    AdEvent<AdEventArgs>& onAdClosed();

protected:
    void load(const AdRequest& request);
    std::shared_ptr<detail::AdState> state_;
};

/// A banner: created with a size and a screen position; on screen while shown and not destroyed.
class BannerView : public AdObject {
public:
    using AdObject::AdObject;
    /// Asks the network for an ad for this banner.
    void loadAd(const AdRequest& request) { load(request); }
    /// Puts the banner on screen (its area stays empty until an ad has loaded).
    void show();
    void hide();
    /// Takes the banner off screen and releases it: later calls and pending events do nothing.
    void destroy();
    bool isDestroyed() const;
    /// Shown and not destroyed.
    bool isVisible() const;
    bool isLoaded() const;
    AdSize size() const;
    AdPosition position() const;
    AdEvent<AdEventArgs>& onAdLeavingApplication();
};

/// A full-screen interstitial: load, then show once.
class InterstitialAd : public AdObject {
public:
    using AdObject::AdObject;
    void loadAd(const AdRequest& request) { load(request); }
    /// True once a load has succeeded and until the ad is shown.
    bool isLoaded() const;
    /// Shows the loaded ad; without one, the network answers with a failed show.
    void show();
    AdEvent<AdErrorEventArgs>& onAdFailedToShow();
    AdEvent<AdEventArgs>& onAdLeavingApplication();
};

/// A rewarded ad: load, show once, and the user may earn its reward.
class RewardedAd : public AdObject {
public:
    using AdObject::AdObject;
    void loadAd(const AdRequest& request) { load(request); }
    bool isLoaded() const;
    void show();
    AdEvent<AdErrorEventArgs>& onAdFailedToShow();
    AdEvent<Reward>& onUserEarnedReward();
};

/// A banner on screen, as the client places it.
struct OnScreenBanner {
    std::string unitId;
    AdPosition position = AdPosition::Top;
    /// Resolved against the client's screen size.
    AdSize size;
    /// False while the banner's area is still empty.
    bool loaded = false;
};

/// Counts kept by the hand-off, for tests and the log.
struct DispatchStats {
    /// Events handed to handlers so far.
    std::size_t dispatched = 0;
    /// Of those, raised by the network on a thread other than the main one.
    std::size_t raisedOffMainThread = 0;
    /// Of those, run off the main thread: always 0.
    std::size_t ranOffMainThread = 0;
};

class AdsClient : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kAds;
    /// Creates the simulated network and its worker thread. The creating thread is the main one.
    explicit AdsClient(core::World& world);
    ~AdsClient() override;
    AdsClient(const AdsClient&) = delete;
    AdsClient& operator=(const AdsClient&) = delete;

    /// Starts the client with an app id.
    void initialize(const std::string& appId);
    /// As above; `onComplete` runs on the main thread in a later frame.
    void initialize(const std::string& appId, std::function<void(const InitializationStatus&)> onComplete);

    BannerView createBanner(std::string unitId, AdSize size, AdPosition position);
    InterstitialAd createInterstitial(std::string unitId);
    RewardedAd createRewardedAd(std::string unitId);

    /// The ids the placements use.
    const AdsSettings& settings() const { return settings_; }
    void setSettings(AdsSettings settings) { settings_ = std::move(settings); }
    /// Called on the main thread with every ad request an ad object sends the network, as it
    /// sends it (loads of destroyed ads send nothing and are not reported).
    using RequestObserver = std::function<void(AdFormat, const std::string& unitId, const AdRequest&)>;
    void addRequestObserver(RequestObserver observer);

    /// Screen size in density-independent pixels, for smart banners. [Limit: > 0 each]
    void setScreenSize(int width, int height);

    SimulatedAdNetwork& network();
    /// Banners shown and not destroyed, oldest first.
    std::vector<OnScreenBanner> visibleBanners() const;
    /// Ad objects the client still tracks (held by a handle or with work under way).
    std::size_t trackedAds() const;
    DispatchStats dispatchStats() const;

    /// Frame step 1: waits (bounded) for the network's due events, then runs their handlers.
    void beginFrame() override;

private:
    core::World& world_;
    AdsSettings settings_;
    std::shared_ptr<detail::ClientCore> core_;
};

} // namespace hm::ads
