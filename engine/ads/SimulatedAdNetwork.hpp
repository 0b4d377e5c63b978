#pragma once
// SimulatedAdNetwork: an ad network that lives in the process. Fill or no-fill, latency and what
// a shown ad does are set per format by tests or by `hollowmere run --ads`; its events are raised
// on its own worker thread, as a real network's callbacks would be. Latency is measured in game
// time against the clock the client advances each frame, so runs stay deterministic.

#include "engine/ads/AdNetwork.hpp"

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <queue>
#include <thread>
#include <vector>

namespace hm::ads {

/// How the network answers the ads of one format.
struct AdBehaviour {
    /// True: loads succeed. False: they fail with `noFillMessage`.
    bool fill = true;
    std::string noFillMessage = "No fill";
    /// Game seconds from a load to its outcome. [Limit: >= 0]
    double latency = 0.0;
    /// True: showing fails with `showFailMessage` (interstitials and rewarded ads).
    bool showFails = false;
    std::string showFailMessage = "The ad could not be shown";
    /// Game seconds a shown ad stays open before it closes (and rewards). [Limit: >= 0]
    double showDuration = 0.0;
    /// A shown ad (or a clicked banner) takes the player out of the app before it closes.
    bool leavesApplication = false;
    /// Banners only: a shown banner is clicked at once (opening, leaving if set, closed).
    bool clickBanner = false;
    /// Rewarded ads only: a shown ad earns `rewardAmount` of `rewardType`.
    bool earnsReward = true;
    std::string rewardType = "coins";
    double rewardAmount = 10.0;
    /// Rewarded ads only: the reward arrives after the close event instead of before it.
    bool rewardAfterClose = false;
};

/// One load outcome used once, ahead of the format's behaviour (e.g. "fail twice, then fill").
struct LoadOutcome {
    bool fill = true;
    std::string message;
};

/// A load the network was asked for.
struct RecordedRequest {
    AdFormat format = AdFormat::Banner;
    std::string unitId;
    AdRequest request;
    /// Network clock (game seconds) when the load was asked for.
    double at = 0.0;
};

/// A show the network was asked for.
struct RecordedShow {
    AdFormat format = AdFormat::Banner;
    std::string unitId;
    bool loaded = false;
    double at = 0.0;
};

class SimulatedAdNetwork final : public AdNetwork {
public:
    SimulatedAdNetwork();
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    // ---- configuration (main thread; applies to loads and shows asked for afterwards) ----
    void setBehaviour(AdFormat format, const AdBehaviour& behaviour);
    AdBehaviour behaviour(AdFormat format) const;
    /// Applies `change` to the behaviour of every format.
    void changeAll(const std::function<void(AdBehaviour&)>& change);
    /// Queues a one-shot outcome for the next load of `format`.
    void queueLoadOutcome(AdFormat format, LoadOutcome outcome);

    // ---- what was asked for ----------------------------------------------------------
    std::vector<RecordedRequest> requests() const;
    /// Loads of one format, oldest first.
    std::vector<RecordedRequest> requests(AdFormat format) const;
    std::vector<RecordedShow> shows() const;
    /// App ids passed to initialise, in order.
    std::vector<std::string> initializations() const;
    /// Events raised so far (from the worker thread).
    std::size_t eventsRaised() const;
    /// Blocks until at least `count` events have been raised, at most `timeout`.
    bool waitForEventsRaised(std::size_t count, std::chrono::milliseconds timeout) const;

    // ---- AdNetwork ---------------------------------------------------------------------
    void setSink(Sink sink) override;
    void initialize(std::uint64_t ticket, const std::string& appId) override;
    void load(std::uint64_t adId, AdFormat format, const std::string& unitId,
              const AdRequest& request) override;
    void show(std::uint64_t adId, AdFormat format, const std::string& unitId, bool loaded) override;
    void advanceClock(double now) override;
    bool waitUntilDueRaised(std::chrono::milliseconds timeout) override;

private:
    struct Job {
        double due = 0.0;
        std::uint64_t seq = 0;
        std::vector<NetworkEvent> events;
        // std::priority_queue keeps the largest on top: "larger" is later (then asked later).
        bool operator<(const Job& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };

    void run();
    bool hasDueJob() const; // caller holds mutex_
    // Queues events to raise at `due`; `last` marks the final one as ending the work.
    void push(double due, std::vector<NetworkEvent> events, bool last = true); // caller holds mutex_

    mutable std::mutex mutex_;
    std::condition_variable wake_;         // worker: new job, clock moved, stop
    mutable std::condition_variable idle_; // waiters: work done, events raised
    std::array<AdBehaviour, 3> behaviours_{};
    std::array<std::deque<LoadOutcome>, 3> outcomes_{};
    std::priority_queue<Job> jobs_;
    std::uint64_t nextSeq_ = 0;
    double clock_ = 0.0;
    bool busy_ = false;
    bool stop_ = false;
    std::size_t raised_ = 0;
    Sink sink_;
    std::vector<RecordedRequest> requests_;
    std::vector<RecordedShow> shows_;
    std::vector<std::string> initializations_;
    std::thread worker_;
};

} // namespace hm::ads
