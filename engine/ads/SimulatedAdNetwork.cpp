/*
 * Keeps a queue of timed jobs and one worker thread that raises their events. Calls to load and
 * show settle the outcome at once and queue it against the game clock; advanceClock moves that
 * clock and wakes the worker, which passes the events of due jobs to the sink. One mutex guards
 * the shared state and is released around each sink call. Waiters sleep on a second condition
 * variable, notified after each event and each finished job.
 */
#include "engine/ads/SimulatedAdNetwork.hpp"

#include <algorithm>

namespace hm::ads {

namespace {
// Frame times add up in float steps; a due time a rounding error past the clock is due.
constexpr double kEpsilon = 1e-7;

// The result indexes arrays of three, so a format's numeric value must stay below 3.
std::size_t index(AdFormat f) {
    return static_cast<std::size_t>(f);
}

// The reward and the `last` mark keep their defaults here; show fills in the first and push sets
// the second.
NetworkEvent event(std::uint64_t adId, NetworkEvent::Kind kind, std::string message = {}) {
    NetworkEvent e;
    e.adId = adId;
    e.kind = kind;
    e.message = std::move(message);
    return e;
}
} // namespace

// worker_ is the last member declared, so the mutex, the queue and the flags exist before run()
// starts using them.
SimulatedAdNetwork::SimulatedAdNetwork() : worker_([this] { run(); }) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    {
        // The flag is set under the lock so the worker cannot miss it between testing its
        // condition and going to sleep. A job being raised is finished first; jobs still queued
        // are dropped.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SimulatedAdNetwork::setBehaviour(AdFormat format, const AdBehaviour& behaviour) {
    std::lock_guard lock(mutex_);
    behaviours_[index(format)] = behaviour;
}

AdBehaviour SimulatedAdNetwork::behaviour(AdFormat format) const {
    std::lock_guard lock(mutex_);
    return behaviours_[index(format)];
}

// `change` runs with the mutex held, so it must not call back into this network.
void SimulatedAdNetwork::changeAll(const std::function<void(AdBehaviour&)>& change) {
    std::lock_guard lock(mutex_);
    for (auto& b : behaviours_)
        change(b);
}

void SimulatedAdNetwork::queueLoadOutcome(AdFormat format, LoadOutcome outcome) {
    std::lock_guard lock(mutex_);
    outcomes_[index(format)].push_back(std::move(outcome));
}

// Returns a copy, which the caller can read without the lock while further loads are recorded.
std::vector<RecordedRequest> SimulatedAdNetwork::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> SimulatedAdNetwork::requests(AdFormat format) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.format == format) out.push_back(r);
    return out;
}

std::vector<RecordedShow> SimulatedAdNetwork::shows() const {
    std::lock_guard lock(mutex_);
    return shows_;
}

std::vector<std::string> SimulatedAdNetwork::initializations() const {
    std::lock_guard lock(mutex_);
    return initializations_;
}

std::size_t SimulatedAdNetwork::eventsRaised() const {
    std::lock_guard lock(mutex_);
    return raised_;
}

// `count` is a total since construction, not since this call. Returns false if the timeout passes
// first.
bool SimulatedAdNetwork::waitForEventsRaised(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [&] { return raised_ >= count; });
}

void SimulatedAdNetwork::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// The rising sequence number keeps jobs with the same due time in the order they were asked for.
void SimulatedAdNetwork::push(double due, std::vector<NetworkEvent> events, bool last) {
    if (last && !events.empty()) events.back().last = true;
    jobs_.push({due, nextSeq_++, std::move(events)});
}

void SimulatedAdNetwork::initialize(std::uint64_t ticket, const std::string& appId) {
    {
        std::lock_guard lock(mutex_);
        initializations_.push_back(appId);
        // Due at the current clock, so the worker can raise it without waiting for the next frame.
        push(clock_, {event(ticket, NetworkEvent::Kind::Initialized)});
    }
    wake_.notify_all();
}

// Outcomes are decided when the work is asked for, under the lock, so a test that changes the
// behaviour afterwards never races the worker; the worker only raises what is due.

void SimulatedAdNetwork::load(std::uint64_t adId, AdFormat format, const std::string& unitId,
                              const AdRequest& request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({format, unitId, request, clock_});
        const AdBehaviour& b = behaviours_[index(format)];
        bool fill = b.fill;
        std::string message = b.noFillMessage;
        // A queued outcome replaces fill and, if it has a message, the message too; latency still
        // comes from the behaviour. It is removed here, so it serves one load.
        if (auto& queued = outcomes_[index(format)]; !queued.empty()) {
            fill = queued.front().fill;
            if (!queued.front().message.empty()) message = queued.front().message;
            queued.pop_front();
        }
        using K = NetworkEvent::Kind;
        // With the clock at 2.0 and a latency of 0.5 the outcome is due at 2.5. A negative latency
        // counts as zero.
        push(clock_ + std::max(0.0, b.latency),
             {fill ? event(adId, K::Loaded) : event(adId, K::FailedToLoad, std::move(message))});
    }
    wake_.notify_all();
}

void SimulatedAdNetwork::show(std::uint64_t adId, AdFormat format, const std::string& unitId, bool loaded) {
    {
        std::lock_guard lock(mutex_);
        shows_.push_back({format, unitId, loaded, clock_});
        const AdBehaviour& b = behaviours_[index(format)];
        using K = NetworkEvent::Kind;
        // The branch order matters: an unclicked banner finishes with a lone Done, and for the
        // other formats "not ready" is reported ahead of a configured failure. Banners ignore both
        // `loaded` and showFails.
        if (format == AdFormat::Banner && !b.clickBanner) {
            push(clock_, {event(adId, K::Done)});
        } else if (format != AdFormat::Banner && !loaded) {
            push(clock_, {event(adId, K::FailedToShow, "The ad is not ready")});
        } else if (format != AdFormat::Banner && b.showFails) {
            push(clock_, {event(adId, K::FailedToShow, b.showFailMessage)});
        } else {
            // Collects what follows the opening, in the order it is raised. The final entry,
            // either Closed or a late reward, gets the `last` mark in push.
            std::vector<NetworkEvent> rest;
            if (b.leavesApplication) rest.push_back(event(adId, K::LeavingApplication));
            const bool rewards = format == AdFormat::Rewarded && b.earnsReward;
            NetworkEvent reward = event(adId, K::EarnedReward);
            reward.reward = {b.rewardType, b.rewardAmount};
            if (rewards && !b.rewardAfterClose) rest.push_back(reward);
            rest.push_back(event(adId, K::Closed));
            if (rewards && b.rewardAfterClose) rest.push_back(reward);
            const double duration = format == AdFormat::Banner ? 0.0 : std::max(0.0, b.showDuration);
            // An ad that stays open needs two jobs: at clock 3 with a duration of 5, Opening is
            // due at 3 and the rest at 8. The first passes last=false because the show has not
            // ended yet.
            if (duration > 0.0) {
                push(clock_, {event(adId, K::Opening)}, /*last=*/false);
                push(clock_ + duration, std::move(rest));
            } else {
                rest.insert(rest.begin(), event(adId, K::Opening));
                push(clock_, std::move(rest));
            }
        }
    }
    wake_.notify_all();
}

void SimulatedAdNetwork::advanceClock(double now) {
    {
        std::lock_guard lock(mutex_);
        // The clock never runs backwards, whatever time is passed in.
        clock_ = std::max(clock_, now);
    }
    wake_.notify_all();
}

// Looking at the top is enough, as it has the earliest due time. A job due at 0.5 counts as due at
// clock 0.49999995.
bool SimulatedAdNetwork::hasDueJob() const {
    return !jobs_.empty() && jobs_.top().due <= clock_ + kEpsilon;
}

// The busy_ test covers a job already taken off the queue whose events are still being raised.
// Jobs due later do not hold this up. Called from the sink it would wait on its own job until the
// timeout.
bool SimulatedAdNetwork::waitUntilDueRaised(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [&] { return !busy_ && !hasDueJob(); });
}

void SimulatedAdNetwork::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || hasDueJob(); });
        // Stopping comes before due jobs.
        if (stop_) return;
        // The heap's top is the earliest due job, first asked for among equals.
        Job job = jobs_.top();
        jobs_.pop();
        // Set in the same locked stretch as the pop, so a waiter cannot see the queue without the
        // job and the worker idle.
        busy_ = true;
        Sink sink = sink_;
        lock.unlock();

        // Raised without the lock: the sink takes the client's own lock.
        for (auto& e : job.events) {
            // With no sink set the event is dropped but still counted.
            if (sink) sink(std::move(e));
            lock.lock();
            // Counted after the sink returns, so a waiter that sees the new total knows the event
            // was delivered.
            ++raised_;
            lock.unlock();
            idle_.notify_all();
        }

        // The lock stays held into the next wait, which needs it to test the condition.
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace hm::ads
