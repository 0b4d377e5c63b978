#pragma once
// AdNetwork: what the ads client needs from an ad network adapter. An adapter may raise its
// events on any thread; the client queues them and runs handlers on the main thread only.

#include "engine/ads/AdTypes.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace hm::ads {

/// One event an adapter reports about an ad object (or an initialisation ticket).
struct NetworkEvent {
    enum class Kind {
        Initialized,
        Loaded,
        FailedToLoad,
        Opening,
        FailedToShow,
        EarnedReward,
        LeavingApplication,
        Closed,
        /// Ends a piece of work that raised nothing the game sees (a banner shown, not clicked).
        Done,
    };
    std::uint64_t adId = 0;
    Kind kind = Kind::Done;
    std::string message;
    Reward reward;
    /// True on the last event of a load, a show or an initialisation.
    bool last = false;
    /// The thread that raised the event (filled by the client's inbox).
    std::thread::id raisedOn;
};

class AdNetwork {
public:
    /// Receives events; safe to call from any thread.
    using Sink = std::function<void(NetworkEvent)>;

    virtual ~AdNetwork() = default;
    /// Set once by the client before any other call.
    virtual void setSink(Sink sink) = 0;
    /// Starts the network with an app id; answers with Initialized for `ticket`.
    virtual void initialize(std::uint64_t ticket, const std::string& appId) = 0;
    /// Starts a load; answers with Loaded or FailedToLoad (last) for `adId`.
    virtual void load(std::uint64_t adId, AdFormat format, const std::string& unitId,
                      const AdRequest& request) = 0;
    /// Shows an ad; `loaded` tells whether the client holds a loaded ad for it. Ends with a
    /// last event (Closed, EarnedReward, FailedToShow or Done).
    virtual void show(std::uint64_t adId, AdFormat format, const std::string& unitId, bool loaded) = 0;
    /// The game time in seconds the client has reached (start of the current frame).
    virtual void advanceClock(double now) = 0;
    /// Blocks until every event due by the clock has been raised, at most `timeout`. False on
    /// timeout.
    virtual bool waitUntilDueRaised(std::chrono::milliseconds timeout) = 0;
};

} // namespace hm::ads
