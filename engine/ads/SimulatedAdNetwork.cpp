#include "ads/SimulatedAdNetwork.hpp"

#include <algorithm>

namespace hm::ads {

namespace {
// Frame times add up in float steps; a due time a rounding error past the clock is due.
constexpr double kEpsilon = 1e-7;

std::size_t index(AdFormat f) {
    return static_cast<std::size_t>(f);
}

NetworkEvent event(std::uint64_t adId, NetworkEvent::Kind kind, std::string message = {}) {
    NetworkEvent e;
    e.adId = adId;
    e.kind = kind;
    e.message = std::move(message);
    return e;
}
} // namespace

SimulatedAdNetwork::SimulatedAdNetwork() : worker_([this] { run(); }) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    {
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

void SimulatedAdNetwork::changeAll(const std::function<void(AdBehaviour&)>& change) {
    std::lock_guard lock(mutex_);
    for (auto& b : behaviours_)
        change(b);
}

void SimulatedAdNetwork::queueLoadOutcome(AdFormat format, LoadOutcome outcome) {
    std::lock_guard lock(mutex_);
    outcomes_[index(format)].push_back(std::move(outcome));
}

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

bool SimulatedAdNetwork::waitForEventsRaised(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [&] { return raised_ >= count; });
}

void SimulatedAdNetwork::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void SimulatedAdNetwork::push(Job job) {
    job.seq = nextSeq_++;
    jobs_.push_back(std::move(job));
}

void SimulatedAdNetwork::initialize(std::uint64_t ticket, const std::string& appId) {
    {
        std::lock_guard lock(mutex_);
        initializations_.push_back(appId);
        Job job;
        job.type = Job::Type::Init;
        job.adId = ticket;
        job.due = clock_;
        push(std::move(job));
    }
    wake_.notify_all();
}

void SimulatedAdNetwork::load(std::uint64_t adId, AdFormat format, const std::string& unitId,
                              const AdRequest& request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({format, unitId, request, clock_});
        Job job;
        job.type = Job::Type::Load;
        job.adId = adId;
        job.format = format;
        job.due = clock_ + std::max(0.0, behaviours_[index(format)].latency);
        push(std::move(job));
    }
    wake_.notify_all();
}

void SimulatedAdNetwork::show(std::uint64_t adId, AdFormat format, const std::string& unitId, bool loaded) {
    {
        std::lock_guard lock(mutex_);
        shows_.push_back({format, unitId, loaded, clock_});
        Job job;
        job.type = Job::Type::Show;
        job.adId = adId;
        job.format = format;
        job.loaded = loaded;
        job.due = clock_;
        push(std::move(job));
    }
    wake_.notify_all();
}

void SimulatedAdNetwork::advanceClock(double now) {
    {
        std::lock_guard lock(mutex_);
        clock_ = std::max(clock_, now);
    }
    wake_.notify_all();
}

bool SimulatedAdNetwork::hasDueJob() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.due <= clock_ + kEpsilon; });
}

bool SimulatedAdNetwork::waitUntilDueRaised(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [&] { return !busy_ && !hasDueJob(); });
}

void SimulatedAdNetwork::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || hasDueJob(); });
        if (stop_) return;
        auto next = jobs_.end();
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
            if (it->due > clock_ + kEpsilon) continue;
            if (next == jobs_.end() || it->due < next->due || (it->due == next->due && it->seq < next->seq))
                next = it;
        }
        Job job = std::move(*next);
        jobs_.erase(next);
        busy_ = true;

        // Decide the outcome under the lock, raise the events without it: the sink takes the
        // client's own lock.
        const AdBehaviour b = behaviours_[index(job.format)];
        std::optional<LoadOutcome> outcome;
        if (job.type == Job::Type::Load && !outcomes_[index(job.format)].empty()) {
            outcome = std::move(outcomes_[index(job.format)].front());
            outcomes_[index(job.format)].pop_front();
        }
        Sink sink = sink_;
        lock.unlock();

        std::vector<NetworkEvent> events;
        std::vector<Job> later;
        using K = NetworkEvent::Kind;
        switch (job.type) {
        case Job::Type::Init:
            events.push_back(event(job.adId, K::Initialized));
            break;
        case Job::Type::Load: {
            const bool fill = outcome ? outcome->fill : b.fill;
            if (fill) {
                events.push_back(event(job.adId, K::Loaded));
            } else {
                std::string message =
                    outcome && !outcome->message.empty() ? outcome->message : b.noFillMessage;
                events.push_back(event(job.adId, K::FailedToLoad, std::move(message)));
            }
            break;
        }
        case Job::Type::Show: {
            if (job.format == AdFormat::Banner) {
                if (!b.clickBanner) {
                    events.push_back(event(job.adId, K::Done));
                    break;
                }
            } else if (!job.loaded) {
                events.push_back(event(job.adId, K::FailedToShow, "The ad is not ready"));
                break;
            } else if (b.showFails) {
                events.push_back(event(job.adId, K::FailedToShow, b.showFailMessage));
                break;
            }
            events.push_back(event(job.adId, K::Opening));
            Job finish;
            finish.type = Job::Type::Finish;
            finish.adId = job.adId;
            finish.format = job.format;
            finish.due = job.due + (job.format == AdFormat::Banner ? 0.0 : std::max(0.0, b.showDuration));
            if (b.leavesApplication) finish.events.push_back(event(job.adId, K::LeavingApplication));
            const bool rewards = job.format == AdFormat::Rewarded && b.earnsReward;
            NetworkEvent reward = event(job.adId, K::EarnedReward);
            reward.reward = {b.rewardType, b.rewardAmount};
            if (rewards && !b.rewardAfterClose) finish.events.push_back(reward);
            finish.events.push_back(event(job.adId, K::Closed));
            if (rewards && b.rewardAfterClose) finish.events.push_back(reward);
            later.push_back(std::move(finish));
            break;
        }
        case Job::Type::Finish:
            events = job.events;
            break;
        }
        if (later.empty() && !events.empty()) events.back().last = true;

        for (auto& e : events) {
            if (sink) sink(std::move(e));
            lock.lock();
            ++raised_;
            lock.unlock();
            idle_.notify_all();
        }

        lock.lock();
        for (auto& j : later)
            push(std::move(j));
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace hm::ads
