#pragma once
// The vocabulary of the mobile ads client: ad formats, requests and their builder, banner sizes
// and positions, event arguments and the event type ad objects raise on the main thread.

#include "engine/core/Ref.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::ads {

enum class AdFormat { Banner, Interstitial, Rewarded };

/// "banner", "interstitial" or "rewarded".
std::string_view formatName(AdFormat format);

/// What one ad load asks the network for.
struct AdRequest {
    /// Network extras by key (e.g. "npa" = "1" for non-personalised ads).
    std::map<std::string, std::string> extras;
    /// Device ids registered as test devices, in the order they were added.
    std::vector<std::string> testDevices;

    bool operator==(const AdRequest&) const = default;
};

/// One request as a line of text, the same for the same request on every run:
/// "ad request banner ca-app-pub-0/1 extras npa=1 test devices none" — extras by key, test
/// devices in the order they were added ("none" for an empty list).
std::string describeRequest(AdFormat format, std::string_view unitId, const AdRequest& request);

/// Builds an AdRequest step by step; build() may be called more than once.
class AdRequestBuilder {
public:
    /// Sets an extra; a second call with the same key replaces the value.
    AdRequestBuilder& addExtra(std::string key, std::string value);
    /// Registers a device as a test device (duplicates are kept once).
    AdRequestBuilder& addTestDevice(std::string deviceId);
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

/// A banner size in density-independent pixels. Smart banners span the screen's full width and
/// let the client pick the height from the screen height.
struct AdSize {
    static constexpr int FullWidth = -1;
    static constexpr int AutoHeight = -2;

    int width = 320;
    int height = 50;

    /// The standard banner, 320 × 50.
    static constexpr AdSize banner() { return {320, 50}; }
    /// Full width; 32, 50 or 90 high for screens up to 400, up to 720 and above 720 high.
    static constexpr AdSize smartBanner() { return {FullWidth, AutoHeight}; }
    bool isSmart() const { return width == FullWidth && height == AutoHeight; }
    /// The size on a screen of `screenWidth` × `screenHeight`. [Limit: > 0 each]
    AdSize resolved(int screenWidth, int screenHeight) const;

    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };

/// Arguments of events that carry nothing but the sender.
struct AdEventArgs {};
/// Arguments of a failed load or a failed show.
struct AdErrorEventArgs {
    std::string message;
};
/// What a rewarded ad reports when the user has earned its reward.
struct Reward {
    std::string type;
    double amount = 0.0;
};
/// Reported to an initialisation's completion callback.
struct InitializationStatus {
    std::string appId;
};

class AdObject;

/// A list of handlers raised on the main thread by the ads client. A handler subscribed with an
/// owner runs only while that owner (a component, usually) is alive, so a late event never
/// reaches a freed component.
template <class Args> class AdEvent {
public:
    using Handler = std::function<void(const AdObject& sender, const Args& args)>;

    /// Adds a handler that runs for as long as `owner` lives.
    void subscribe(const core::Lifetime& owner, Handler handler) {
        entries_.push_back({owner.lifetimeToken(), true, std::move(handler)});
    }
    /// Adds a handler that runs until the ad object is released.
    void subscribe(Handler handler) { entries_.push_back({{}, false, std::move(handler)}); }
    /// Handlers whose owner is still alive.
    std::size_t handlerCount() const {
        std::size_t n = 0;
        for (const auto& e : entries_)
            if (!e.owned || !e.owner.expired()) ++n;
        return n;
    }
    /// Runs every live handler in subscription order. Handlers added while raising wait for the
    /// next event.
    void raise(const AdObject& sender, const Args& args) {
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (entries_[i].owned && entries_[i].owner.expired()) continue;
            Handler h = entries_[i].handler; // a handler may subscribe more and reallocate
            h(sender, args);
        }
        std::erase_if(entries_, [](const Entry& e) { return e.owned && e.owner.expired(); });
    }

private:
    struct Entry {
        std::weak_ptr<char> owner;
        bool owned = false;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

} // namespace hm::ads
