/*
 * Carries ad work from handles to the network and brings the answers back to the main thread.
 * Handles share an AdState, which the client core also keeps in a map by id; load and show count
 * pending work on it and call the network. The network's sink stamps each event with its thread
 * and queues it under a mutex. beginFrame advances the clock, waits for due events, takes the
 * whole queue, updates the matching states, raises their handlers and then forgets finished ads.
 * Only the queue is locked, so the rest of the state belongs to the main thread.
 */
#include "engine/ads/AdsClient.hpp"

#include "engine/core/World.hpp"

#include <algorithm>
#include <cassert>
#include <map>
#include <mutex>
#include <thread>

namespace hm::ads {

// ---- vocabulary ------------------------------------------------------------------------

std::string_view formatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "?";
}

AdRequestBuilder& AdRequestBuilder::addExtra(std::string key, std::string value) {
    request_.extras[std::move(key)] = std::move(value);
    return *this;
}

AdRequestBuilder& AdRequestBuilder::addTestDevice(std::string deviceId) {
    auto& devices = request_.testDevices;
    // A repeated id keeps its first position, so the order describeRequest prints does not change.
    if (std::find(devices.begin(), devices.end(), deviceId) == devices.end())
        devices.push_back(std::move(deviceId));
    return *this;
}

std::string describeRequest(AdFormat format, std::string_view unitId, const AdRequest& request) {
    std::string line = "ad request ";
    line += formatName(format);
    line += ' ';
    line += unitId;
    line += " extras";
    // An empty map still prints a word: a banner "u" with an empty request gives "ad request
    // banner u extras none test devices none".
    if (request.extras.empty()) line += " none";
    for (const auto& [key, value] : request.extras)
        line += " " + key + "=" + value;
    line += " test devices";
    if (request.testDevices.empty()) line += " none";
    for (const auto& device : request.testDevices)
        line += " " + device;
    return line;
}

AdSize AdSize::resolved(int screenWidth, int screenHeight) const {
    AdSize out = *this;
    if (out.width == FullWidth) out.width = screenWidth;
    // Width and height are resolved separately, so a fixed width may go with an automatic height.
    // The limits are inclusive: 400 gives 32, 401 and 720 give 50, 721 gives 90.
    if (out.height == AutoHeight) out.height = screenHeight <= 400 ? 32 : screenHeight <= 720 ? 50 : 90;
    return out;
}

// ---- shared state ------------------------------------------------------------------------

namespace detail {

struct AdState {
    std::uint64_t id = 0;
    AdFormat format = AdFormat::Banner;
    std::string unitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    // Weak because the core's map owns this state; a strong pointer back would form a cycle and
    // neither would be freed.
    std::weak_ptr<ClientCore> client;

    bool loaded = false;
    bool visible = false;
    bool destroyed = false;
    // Raised by load and show, lowered in beginFrame by events marked last. While above 0 it keeps
    // an ad without handles in the map, unless the ad is destroyed.
    int pendingWork = 0; // loads and shows whose last event has not been handled yet

    AdEvent<AdEventArgs> loadedEvent, openingEvent, closedEvent, leavingEvent;
    AdEvent<AdErrorEventArgs> failedToLoadEvent, failedToShowEvent;
    AdEvent<Reward> rewardEvent;
};

struct ClientCore {
    core::World* world = nullptr;
    std::thread::id mainThread;
    // Shared by ads and initialisation tickets, so the two never use the same id; starting at 1
    // leaves 0 for empty handles.
    std::uint64_t nextId = 1;
    // Main thread only.
    std::map<std::uint64_t, std::shared_ptr<AdState>> ads;
    // App id and completion callback by ticket; beginFrame removes the entry when the ticket is
    // answered.
    std::map<std::uint64_t, std::pair<std::string, std::function<void(const InitializationStatus&)>>> inits;
    // Banner ids in creation order, which the id-keyed map alone does not separate from other
    // formats.
    std::vector<std::uint64_t> bannerOrder;
    int screenWidth = 1920;
    int screenHeight = 1080;
    DispatchStats stats;
    std::vector<AdsClient::RequestObserver> requestObservers;

    // Filled by the network's thread, drained by the main thread.
    std::mutex inboxMutex;
    std::vector<NetworkEvent> inbox;

    // Declared last so it is destroyed (its worker joined) before the inbox it writes to.
    std::unique_ptr<SimulatedAdNetwork> network;

    bool onMainThread() const { return std::this_thread::get_id() == mainThread; }
};

} // namespace detail

// ---- handles -----------------------------------------------------------------------------

namespace {
// The client of a live handle, or null when the handle is empty or the client is gone.
std::shared_ptr<detail::ClientCore> clientOf(const std::shared_ptr<detail::AdState>& s) {
    return s ? s->client.lock() : nullptr;
}
} // namespace

AdFormat AdObject::format() const {
    assert(state_);
    return state_->format;
}
const std::string& AdObject::unitId() const {
    assert(state_);
    return state_->unitId;
}
std::uint64_t AdObject::id() const {
    return state_ ? state_->id : 0;
}

AdEvent<AdEventArgs>& AdObject::onAdLoaded() {
    return state_->loadedEvent;
}
AdEvent<AdErrorEventArgs>& AdObject::onAdFailedToLoad() {
    return state_->failedToLoadEvent;
}
AdEvent<AdEventArgs>& AdObject::onAdOpening() {
    return state_->openingEvent;
}
AdEvent<AdEventArgs>& AdObject::onAdClosed() {
    return state_->closedEvent;
}

void AdObject::load(const AdRequest& request) {
    auto client = clientOf(state_);
    if (!client || state_->destroyed) return;
    // Cleared before the request goes out, so an ad that is being reloaded counts as not loaded
    // until a new Loaded event is handled.
    state_->loaded = false;
    state_->pendingWork += 1;
    // Observers run before the network sees the request, and only once the handle, client and
    // destroyed checks have passed.
    for (const auto& observe : client->requestObservers)
        observe(state_->format, state_->unitId, request);
    client->network->load(state_->id, state_->format, state_->unitId, request);
}

namespace {
void showAd(const std::shared_ptr<detail::AdState>& s) {
    auto client = clientOf(s);
    if (!client || s->destroyed) return;
    // Read before the flag is cleared below, because the network must learn what was held at the
    // time of the call. A second show of an interstitial without a new load therefore passes
    // false.
    const bool loaded = s->loaded;
    if (s->format != AdFormat::Banner) s->loaded = false; // a full-screen ad is shown once
    s->pendingWork += 1;
    client->network->show(s->id, s->format, s->unitId, loaded);
}
} // namespace

void BannerView::show() {
    if (!state_ || state_->destroyed) return;
    // Set apart from the network call: visibleBanners lists the banner at once, even before an ad
    // has loaded.
    state_->visible = true;
    showAd(state_);
}
void BannerView::hide() {
    // Only the flag changes; the network is not told, and a show under way still delivers its
    // events.
    if (state_) state_->visible = false;
}
// Marks the shared state, so every copy of the handle sees the banner as destroyed. The state
// itself stays in the map until beginFrame finds no handle left.
void BannerView::destroy() {
    if (!state_) return;
    state_->destroyed = true;
    state_->visible = false;
    state_->loaded = false;
}
bool BannerView::isDestroyed() const {
    return state_ && state_->destroyed;
}
bool BannerView::isVisible() const {
    return state_ && state_->visible && !state_->destroyed;
}
bool BannerView::isLoaded() const {
    return state_ && state_->loaded;
}
AdSize BannerView::size() const {
    return state_ ? state_->size : AdSize{};
}
AdPosition BannerView::position() const {
    return state_ ? state_->position : AdPosition::Top;
}
AdEvent<AdEventArgs>& BannerView::onAdLeavingApplication() {
    return state_->leavingEvent;
}

bool InterstitialAd::isLoaded() const {
    return state_ && state_->loaded;
}
void InterstitialAd::show() {
    showAd(state_);
}
AdEvent<AdErrorEventArgs>& InterstitialAd::onAdFailedToShow() {
    return state_->failedToShowEvent;
}
AdEvent<AdEventArgs>& InterstitialAd::onAdLeavingApplication() {
    return state_->leavingEvent;
}

bool RewardedAd::isLoaded() const {
    return state_ && state_->loaded;
}
void RewardedAd::show() {
    showAd(state_);
}
AdEvent<AdErrorEventArgs>& RewardedAd::onAdFailedToShow() {
    return state_->failedToShowEvent;
}
AdEvent<Reward>& RewardedAd::onUserEarnedReward() {
    return state_->rewardEvent;
}

// ---- the client --------------------------------------------------------------------------

AdsClient::AdsClient(core::World& world) : world_(world), core_(std::make_shared<detail::ClientCore>()) {
    core_->world = &world;
    core_->mainThread = std::this_thread::get_id();
    core_->network = std::make_unique<SimulatedAdNetwork>();
    // The sink holds a plain pointer, since a shared one would make the core own itself through
    // its network. It stays valid because the network is destroyed before the core's other
    // members.
    core_->network->setSink([core = core_.get()](NetworkEvent e) {
        // Stamped here because the sink runs on the raising thread; by dispatch time that thread
        // is no longer known.
        e.raisedOn = std::this_thread::get_id();
        std::lock_guard lock(core->inboxMutex);
        core->inbox.push_back(std::move(e));
    });
}

AdsClient::~AdsClient() {
    // Stop the worker before anything it could still write to goes away.
    core_->network.reset();
}

void AdsClient::initialize(const std::string& appId) {
    initialize(appId, nullptr);
}

void AdsClient::initialize(const std::string& appId,
                           std::function<void(const InitializationStatus&)> onComplete) {
    const std::uint64_t ticket = core_->nextId++;
    core_->inits[ticket] = {appId, std::move(onComplete)};
    core_->network->initialize(ticket, appId);
}

namespace {
// Registers the new state in the map, so events can find it by id. The map's reference plus the
// returned one make a use count of at least 2 while a handle lives.
std::shared_ptr<detail::AdState> makeAd(const std::shared_ptr<detail::ClientCore>& core, AdFormat format,
                                        std::string unitId) {
    auto s = std::make_shared<detail::AdState>();
    s->id = core->nextId++;
    s->format = format;
    s->unitId = std::move(unitId);
    s->client = core;
    core->ads[s->id] = s;
    return s;
}
} // namespace

BannerView AdsClient::createBanner(std::string unitId, AdSize size, AdPosition position) {
    auto s = makeAd(core_, AdFormat::Banner, std::move(unitId));
    s->size = size;
    s->position = position;
    core_->bannerOrder.push_back(s->id);
    return BannerView(std::move(s));
}

InterstitialAd AdsClient::createInterstitial(std::string unitId) {
    return InterstitialAd(makeAd(core_, AdFormat::Interstitial, std::move(unitId)));
}

RewardedAd AdsClient::createRewardedAd(std::string unitId) {
    return RewardedAd(makeAd(core_, AdFormat::Rewarded, std::move(unitId)));
}

void AdsClient::addRequestObserver(RequestObserver observer) {
    core_->requestObservers.push_back(std::move(observer));
}

void AdsClient::setScreenSize(int width, int height) {
    // Keeps both sides at 1 or more: a call with 0 and -5 stores 1 × 1, where a smart banner
    // resolves to 1 × 32.
    core_->screenWidth = std::max(1, width);
    core_->screenHeight = std::max(1, height);
}

SimulatedAdNetwork& AdsClient::network() {
    return *core_->network;
}

std::vector<OnScreenBanner> AdsClient::visibleBanners() const {
    std::vector<OnScreenBanner> out;
    for (auto id : core_->bannerOrder) {
        auto it = core_->ads.find(id);
        if (it == core_->ads.end()) continue;
        const auto& s = *it->second;
        if (!s.visible || s.destroyed) continue;
        // Sizes are resolved on each call, so a changed screen size shows in the next result
        // without touching the stored size.
        out.push_back(
            {s.unitId, s.position, s.size.resolved(core_->screenWidth, core_->screenHeight), s.loaded});
    }
    return out;
}

std::size_t AdsClient::trackedAds() const {
    return core_->ads.size();
}

DispatchStats AdsClient::dispatchStats() const {
    return core_->stats;
}

void AdsClient::beginFrame() {
    auto& core = *core_;
    // The clock must move first, since the wait below covers the events due by that time.
    core.network->advanceClock(world_.time().time);
    // The simulated network answers within microseconds; the bound only guards a stuck worker.
    if (!core.network->waitUntilDueRaised(std::chrono::seconds(10)))
        world_.log().warning("ads: the ad network is late; its events are handled in a later frame");

    std::vector<NetworkEvent> batch;
    {
        // The lock covers just the swap. Handlers run without it, so they can start work whose
        // events enter the inbox, and the network's thread is not held up by them.
        std::lock_guard lock(core.inboxMutex);
        batch.swap(core.inbox);
    }
    // Events queued by handlers below wait for the next frame: swapping first keeps every
    // handler out of the call that started its work.
    for (auto& e : batch) {
        // Counts every event taken from the queue, including those dropped below because their ad
        // is gone or destroyed.
        core.stats.dispatched += 1;
        if (e.raisedOn != core.mainThread) core.stats.raisedOffMainThread += 1;
        if (!core.onMainThread()) {
            core.stats.ranOffMainThread += 1;
            assert(false && "ad events must be handled on the main thread");
            continue;
        }
        using K = NetworkEvent::Kind;
        if (e.kind == K::Initialized) {
            auto it = core.inits.find(e.adId);
            if (it == core.inits.end()) continue;
            // Moved out and erased before the call, so the callback may call initialize again and
            // a ticket is answered at most once.
            auto [appId, callback] = std::move(it->second);
            core.inits.erase(it);
            if (callback) callback(InitializationStatus{appId});
            continue;
        }
        auto it = core.ads.find(e.adId);
        if (it == core.ads.end()) continue;
        std::shared_ptr<detail::AdState> s = it->second; // keeps the ad alive through its handlers
        // Done before the destroyed check, so destroyed ads count down too. A load and a show make
        // 2; the last event of each brings it to 1, then 0.
        if (e.last) s->pendingWork = std::max(0, s->pendingWork - 1);
        if (s->destroyed) continue;
        const AdObject sender(s);
        switch (e.kind) {
        case K::Loaded:
            // Set before raising, so a handler can already see isLoaded() as true and show the ad.
            s->loaded = true;
            s->loadedEvent.raise(sender, {});
            break;
        case K::FailedToLoad:
            s->loaded = false;
            s->failedToLoadEvent.raise(sender, {e.message});
            break;
        case K::Opening:
            s->openingEvent.raise(sender, {});
            break;
        case K::FailedToShow:
            s->failedToShowEvent.raise(sender, {e.message});
            break;
        case K::EarnedReward:
            s->rewardEvent.raise(sender, e.reward);
            break;
        case K::LeavingApplication:
            s->leavingEvent.raise(sender, {});
            break;
        case K::Closed:
            s->closedEvent.raise(sender, {});
            break;
        // No handler to run; a Done event matters only for the pending count lowered above.
        case K::Done:
        case K::Initialized:
            break;
        }
    }

    // Forget ads nobody holds and the network is done with.
    for (auto it = core.ads.begin(); it != core.ads.end();) {
        const auto& s = *it->second;
        // A use count of 1 means the map holds the only reference. The references taken in the
        // event loop are gone by now, so they cannot keep an ad here. Destroyed ads need not wait
        // for pending work, as their events would be skipped anyway.
        if (it->second.use_count() == 1 && (s.pendingWork == 0 || s.destroyed))
            it = core.ads.erase(it);
        else
            ++it;
    }
    // Runs after the sweep above, so the order list loses exactly the banners just forgotten.
    std::erase_if(core.bannerOrder, [&](std::uint64_t id) { return !core.ads.contains(id); });
}

} // namespace hm::ads
