// The ads client's contract with the game: events run on the main thread in a later frame,
// latency counts game time, shown ads behave as the network is set up, nothing reaches a
// destroyed banner or a freed owner.

#include "engine/ads/AdsClient.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace hm;
using namespace hm::ads;

namespace {

// Game time per frame in seconds; the frame counts expected below are worked out from it.
constexpr float kDt = 0.1f;
using Lines = std::vector<std::string>;

// One world with its ads client and a journal of the events seen. The handlers keep a pointer to
// the fixture, so it must stay where it was built while its ads can still raise events.
struct Fixture {
    core::World world;
    AdsClient& ads = world.service<AdsClient>();
    Lines journal;

    // Writes each event as a line starting with the label, which lets a test compare the order
    // across several ads. The label is captured by copy, since the handlers outlive this call.
    template <class Ad> void watch(Ad& ad, const std::string& label) {
        ad.onAdLoaded().subscribe(
            [=, this](const AdObject&, const AdEventArgs&) { journal.push_back(label + " loaded"); });
        ad.onAdFailedToLoad().subscribe([=, this](const AdObject&, const AdErrorEventArgs& e) {
            journal.push_back(label + " failed: " + e.message);
        });
        ad.onAdOpening().subscribe(
            [=, this](const AdObject&, const AdEventArgs&) { journal.push_back(label + " opening"); });
        ad.onAdClosed().subscribe(
            [=, this](const AdObject&, const AdEventArgs&) { journal.push_back(label + " closed"); });
        // The requires tests let one template serve all ad types: an event that a type does not
        // offer is left out at compile time.
        if constexpr (requires { ad.onAdFailedToShow(); })
            ad.onAdFailedToShow().subscribe([=, this](const AdObject&, const AdErrorEventArgs& e) {
                journal.push_back(label + " show failed: " + e.message);
            });
        if constexpr (requires { ad.onAdLeavingApplication(); })
            ad.onAdLeavingApplication().subscribe(
                [=, this](const AdObject&, const AdEventArgs&) { journal.push_back(label + " leaving"); });
        if constexpr (requires { ad.onUserEarnedReward(); })
            ad.onUserEarnedReward().subscribe([=, this](const AdObject&, const Reward& r) {
                journal.push_back(label + " reward " + r.type + " " + std::to_string(int(r.amount)));
            });
    }
    // Hands over the journal and leaves it empty, so each check sees only what happened since the
    // previous take.
    Lines take() { return std::exchange(journal, {}); }
    void step(int frames = 1) { world.run(frames, kDt); }
};

} // namespace

TEST(AdRequestBuilder, ExtrasReplaceByKeyAndTestDevicesAreKeptOnce) {
    // The second npa value overwrites the first, and d1 is kept once although it is added twice.
    const AdRequest r = AdRequestBuilder()
                            .addExtra("npa", "0")
                            .addExtra("npa", "1")
                            .addTestDevice("d1")
                            .addTestDevice("d1")
                            .build();
    EXPECT_EQ(r.extras, (std::map<std::string, std::string>{{"npa", "1"}}));
    EXPECT_EQ(r.testDevices, (std::vector<std::string>{"d1"}));
}

TEST(AdsClient, OutcomeIsHandledInTheNextFrameNeverInsideTheLoad) {
    Fixture f;
    auto ad = f.ads.createInterstitial("unit-i");
    f.watch(ad, "i");
    ad.loadAd(AdRequestBuilder().addExtra("npa", "1").build());
    // The worker has answered by now; the handler still waits for the frame.
    ASSERT_TRUE(f.ads.network().waitForEventsRaised(1, std::chrono::seconds(10)));
    // The event has been raised by now, so an empty journal shows that it is waiting for a frame
    // and not that the answer is late. The loaded state changes with that frame too.
    EXPECT_TRUE(f.take().empty());
    EXPECT_FALSE(ad.isLoaded());
    f.step();
    EXPECT_EQ(f.take(), (Lines{"i loaded"}));
    EXPECT_TRUE(ad.isLoaded());

    const auto reqs = f.ads.network().requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].format, AdFormat::Interstitial);
    EXPECT_EQ(reqs[0].unitId, "unit-i");
    EXPECT_EQ(reqs[0].request.extras.at("npa"), "1");
}

TEST(AdsClient, LatencyCountsGameTime) {
    struct Case {
        double latency;
        int framesUntilLoaded; // frames of kDt after the load
    };
    // The load is asked for at 0.1, so a latency of 0.25 is due at 0.35: the frames at 0.2 and 0.3
    // are too early and the third, at 0.4, delivers. A latency of 1.0 is due at 1.1, the tenth
    // frame. Zero latency still takes one frame.
    for (const Case c : {Case{0.0, 1}, Case{0.1, 1}, Case{0.25, 3}, Case{1.0, 10}}) {
        SCOPED_TRACE(c.latency);
        Fixture f;
        AdBehaviour b;
        b.latency = c.latency;
        f.ads.network().setBehaviour(AdFormat::Rewarded, b);
        f.step(); // a frame has begun: the load is asked for at game time 0.1
        auto ad = f.ads.createRewardedAd("r");
        f.watch(ad, "r");
        ad.loadAd({});
        int frames = 0;
        // The limit of 50 frames turns an event that never comes into a failed comparison instead
        // of an endless loop.
        while (f.journal.empty() && frames < 50) {
            f.step();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesUntilLoaded);
        EXPECT_EQ(f.take(), (Lines{"r loaded"}));
    }
}

TEST(AdsClient, FillNoFillAndOneShotOutcomes) {
    Fixture f;
    // Sets the lasting behaviour of every format. The outcomes queued next go before it for
    // banners only, and each is used up by one load.
    f.ads.network().changeAll([](AdBehaviour& b) {
        b.fill = false;
        b.noFillMessage = "No fill here";
    });
    f.ads.network().queueLoadOutcome(AdFormat::Banner, {false, "Timeout"});
    f.ads.network().queueLoadOutcome(AdFormat::Banner, {true, {}});
    auto banner = f.ads.createBanner("b", AdSize::banner(), AdPosition::Top);
    f.watch(banner, "b");
    auto inter = f.ads.createInterstitial("i");
    f.watch(inter, "i");
    // In three rounds the banner gets the queued timeout, then the queued fill, then the lasting
    // no-fill, while the interstitial gets no-fill each time. The banner loads first in each
    // round, which fixes the order of the journal lines.
    for (int i = 0; i < 3; ++i) {
        banner.loadAd({});
        inter.loadAd({});
        f.step();
    }
    EXPECT_EQ(f.take(),
              (Lines{"b failed: Timeout", "i failed: No fill here", "b loaded", "i failed: No fill here",
                     "b failed: No fill here", "i failed: No fill here"}));
}

TEST(AdsClient, WhatAShownAdDoes) {
    // One row is a format, a change to its default behaviour, and the events that showing the ad
    // must raise, in order and without the label that watch adds.
    struct Case {
        const char* name;
        AdFormat format;
        std::function<void(AdBehaviour&)> setup;
        // When false, show is called on an ad that was never loaded.
        bool loadFirst;
        Lines events;
    };
    const std::vector<Case> cases = {
        {"interstitial", AdFormat::Interstitial, [](AdBehaviour&) {}, true, {"opening", "closed"}},
        {"interstitial leaving app",
         AdFormat::Interstitial,
         [](AdBehaviour& b) { b.leavesApplication = true; },
         true,
         {"opening", "leaving", "closed"}},
        {"interstitial not loaded",
         AdFormat::Interstitial,
         [](AdBehaviour&) {},
         false,
         {"show failed: The ad is not ready"}},
        {"rewarded",
         AdFormat::Rewarded,
         [](AdBehaviour& b) {
             b.rewardType = "gems";
             b.rewardAmount = 10;
         },
         true,
         {"opening", "reward gems 10", "closed"}},
        {"rewarded, reward after close",
         AdFormat::Rewarded,
         [](AdBehaviour& b) { b.rewardAfterClose = true; },
         true,
         {"opening", "closed", "reward coins 10"}},
        {"rewarded, no reward",
         AdFormat::Rewarded,
         [](AdBehaviour& b) { b.earnsReward = false; },
         true,
         {"opening", "closed"}},
        {"rewarded, show fails",
         AdFormat::Rewarded,
         [](AdBehaviour& b) {
             b.showFails = true;
             b.showFailMessage = "Broken";
         },
         true,
         {"show failed: Broken"}},
        {"banner", AdFormat::Banner, [](AdBehaviour&) {}, true, {}},
        {"banner clicked",
         AdFormat::Banner,
         [](AdBehaviour& b) {
             b.clickBanner = true;
             b.leavesApplication = true;
         },
         true,
         {"opening", "leaving", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        AdBehaviour b;
        c.setup(b);
        f.ads.network().setBehaviour(c.format, b);
        // A generic lambda, because the three ad types are separate classes and the steps are the
        // same. An ASSERT inside it leaves only the lambda, so the loop still goes on to the other
        // cases.
        auto run = [&](auto ad) {
            f.watch(ad, "x");
            if (c.loadFirst) {
                ad.loadAd({});
                f.step();
                ASSERT_EQ(f.take(), (Lines{"x loaded"}));
            }
            ad.show();
            EXPECT_TRUE(f.journal.empty()); // nothing inside the call
            // With no show duration set, one frame delivers the whole sequence, from opening to
            // closed or to the late reward.
            f.step();
            Lines expected;
            for (const auto& e : c.events)
                expected.push_back("x " + e);
            EXPECT_EQ(f.take(), expected);
            // An interstitial or rewarded ad is not loaded after show, even when the show failed,
            // so a new load is needed before the next one. Banners are left out of this check.
            if constexpr (!std::is_same_v<decltype(ad), BannerView>) {
                EXPECT_FALSE(ad.isLoaded());
            }
            // Further frames must bring nothing, which would reveal an event delivered twice. A
            // show that fails is recorded by the network as well, so the count is one in every
            // case.
            f.step(3);
            EXPECT_TRUE(f.take().empty());
            EXPECT_EQ(f.ads.network().shows().size(), 1u);
        };
        // The format is a runtime value while the ad's class is fixed at compile time, so each
        // branch creates its own type and passes it to run.
        switch (c.format) {
        case AdFormat::Banner:
            run(f.ads.createBanner("u", AdSize::banner(), AdPosition::Top));
            break;
        case AdFormat::Interstitial:
            run(f.ads.createInterstitial("u"));
            break;
        case AdFormat::Rewarded:
            run(f.ads.createRewardedAd("u"));
            break;
        }
    }
}

TEST(AdsClient, ShowDurationDelaysTheCloseInGameTime) {
    Fixture f;
    AdBehaviour b;
    // Shown at 0.1 with a duration of 0.5, the ad is due to close at 0.6. The next frame, at 0.2,
    // brings the opening, the three up to 0.5 bring nothing, and the one at 0.6 brings the close.
    b.showDuration = 0.5;
    f.ads.network().setBehaviour(AdFormat::Interstitial, b);
    auto ad = f.ads.createInterstitial("u");
    f.watch(ad, "i");
    ad.loadAd({});
    f.step();
    ad.show(); // between frames: counts from the frame that has run, t = 0.1
    f.step();
    EXPECT_EQ(f.take(), (Lines{"i loaded", "i opening"}));
    f.step(3);
    EXPECT_TRUE(f.take().empty());
    f.step();
    EXPECT_EQ(f.take(), (Lines{"i closed"}));
}

TEST(AdsClient, DestroyedBannerGetsNoEventsAndLeavesTheScreen) {
    Fixture f;
    auto top = f.ads.createBanner("top", AdSize::banner(), AdPosition::Top);
    auto bottom = f.ads.createBanner("bottom", AdSize::smartBanner(), AdPosition::Bottom);
    f.watch(top, "top");
    f.watch(bottom, "bottom");
    top.loadAd({});
    bottom.loadAd({});
    // Shown before its load has finished: the banner keeps the wish to be visible and is on screen
    // once loaded.
    bottom.show();
    // The answer to this load still arrives in the next frame, but must no longer reach the
    // handlers.
    top.destroy(); // its load is under way
    f.step();
    EXPECT_EQ(f.take(), (Lines{"bottom loaded"}));
    auto onScreen = f.ads.visibleBanners();
    ASSERT_EQ(onScreen.size(), 1u);
    EXPECT_EQ(onScreen[0].unitId, "bottom");
    // The smart size is reported already resolved; 1920 by 90 is what the size test below expects
    // for a 1920 by 1080 screen.
    EXPECT_EQ(onScreen[0].size, (AdSize{1920, 90}));
    EXPECT_TRUE(onScreen[0].loaded);

    top.loadAd({});
    top.show();
    // The two requests are the first loads of top and bottom. The load after destroy added none.
    EXPECT_EQ(f.ads.network().requests().size(), 2u) << "a destroyed banner asks for nothing";
    bottom.destroy();
    f.step();
    EXPECT_TRUE(f.ads.visibleBanners().empty());
    EXPECT_TRUE(f.take().empty());
}

TEST(AdSize, SmartBannerHeightFollowsTheScreen) {
    struct Case {
        int w, h;
        AdSize expected;
    };
    // A smart banner takes the full screen width and one of three heights: 32, 50 or 90 for
    // screens 360, 720 and 1080 high. The standard banner stays 320 by 50 on each of them.
    for (const Case c :
         {Case{640, 360, {640, 32}}, Case{1280, 720, {1280, 50}}, Case{1920, 1080, {1920, 90}}}) {
        EXPECT_EQ(AdSize::smartBanner().resolved(c.w, c.h), c.expected);
        EXPECT_EQ(AdSize::banner().resolved(c.w, c.h), (AdSize{320, 50}));
    }
}

TEST(AdsClient, HandlersOfAFreedOwnerDoNotRun) {
    Fixture f;
    auto ad = f.ads.createInterstitial("u");
    auto owner = std::make_unique<core::Lifetime>();
    int ran = 0;
    // The subscription is tied to the owner's lifetime, so the handler ends with the owner and
    // nobody has to unsubscribe it.
    ad.onAdLoaded().subscribe(*owner, [&](const AdObject&, const AdEventArgs&) { ++ran; });
    ad.loadAd({});
    // Freed between the request and the frame that delivers the answer, the moment when a handler
    // could otherwise run for an owner that is gone.
    owner.reset();
    f.step();
    EXPECT_EQ(ran, 0);
    // The handler is removed from the list as well, not merely skipped.
    EXPECT_EQ(ad.onAdLoaded().handlerCount(), 0u);
}

TEST(AdsClient, DroppedHandleStillGetsItsPendingEventsThenIsReleased) {
    Fixture f;
    // The lambda is called on the spot to build the behaviour. With the reward after the close,
    // the close is not the last event of the show.
    f.ads.network().setBehaviour(AdFormat::Rewarded, [] {
        AdBehaviour b;
        b.rewardAfterClose = true;
        return b;
    }());
    auto ad = f.ads.createRewardedAd("old");
    f.watch(ad, "old");
    ad.loadAd({});
    f.step();
    ad.show();
    // Assigning drops the only handle the test holds to the old ad, so the client has to keep that
    // ad alive until its last event. Letting go at the close would lose the reward that follows
    // it.
    ad = f.ads.createRewardedAd("new"); // the old one is dropped while its show is under way
    f.step();
    EXPECT_EQ(f.take(), (Lines{"old loaded", "old opening", "old closed", "old reward coins 10"}));
    EXPECT_EQ(f.ads.trackedAds(), 1u) << "only the new ad is still tracked";
}

TEST(AdsClient, InitialiseCallbackRunsInALaterFrame) {
    Fixture f;
    std::vector<std::string> done;
    f.ads.initialize("app-1", [&](const InitializationStatus& s) { done.push_back(s.appId); });
    // The callback is optional. A second initialise does not take over the first one's callback,
    // and the network records both calls in order.
    f.ads.initialize("app-2");
    EXPECT_TRUE(done.empty());
    f.step();
    EXPECT_EQ(done, (std::vector<std::string>{"app-1"}));
    EXPECT_EQ(f.ads.network().initializations(), (std::vector<std::string>{"app-1", "app-2"}));
}

// ---- threads ---------------------------------------------------------------------------

namespace {

// Starts a load from inside its update and holds the frame until the network has called back
// from its worker thread, so the callback lands while the main thread is mid-frame.
class LoadInsideFrame : public core::Behaviour {
    HM_COMPONENT(LoadInsideFrame)
public:
    // The test must set these three pointers before the first frame, because onUpdate and the
    // handler write through them unchecked.
    std::vector<std::thread::id>* handlerThreads = nullptr;
    bool* raisedDuringFrame = nullptr;
    bool* handlerRanDuringFrame = nullptr;
    // True from the load in onUpdate until onLateUpdate. A handler that runs in between was called
    // in the middle of the frame.
    bool inFrame = false;
    int loads = 0;

    void onUpdate() override {
        // One load per frame, twenty in all, so the later frames can deliver without starting
        // anything new.
        if (loads >= 20) return;
        auto& ads = world().service<AdsClient>();
        // Read before the load, so that waiting for one more event means the event of this load
        // and not of an earlier one.
        const std::size_t before = ads.network().eventsRaised();
        ad_ = ads.createInterstitial("u" + std::to_string(loads++));
        // Subscribed with the component as owner, so the handler can't outlive the object whose
        // members it uses.
        ad_.onAdLoaded().subscribe(*this, [this](const AdObject&, const AdEventArgs&) {
            handlerThreads->push_back(std::this_thread::get_id());
            if (inFrame) *handlerRanDuringFrame = true;
        });
        // Set before loadAd, so that a handler called straight from inside the load would be
        // noticed as well.
        inFrame = true;
        ad_.loadAd({});
        // Blocks the main thread until the worker has raised the event, which makes the overlap
        // certain rather than a matter of timing. The time limit keeps a missing event from
        // hanging the test.
        if (ads.network().waitForEventsRaised(before + 1, std::chrono::seconds(10)))
            *raisedDuringFrame = true;
    }
    void onLateUpdate() override { inFrame = false; }

private:
    InterstitialAd ad_;
};

// The type description is built on the first call and kept, so every caller gets a reference to
// the same object.
const reflect::TypeInfo& LoadInsideFrame::staticType() {
    static const auto info = reflect::TypeBuilder<LoadInsideFrame>("LoadInsideFrame").build();
    return info;
}

} // namespace

TEST(AdsClient, WorkerCallbacksDuringAFrameRunTheirHandlersOnTheMainThread) {
    Fixture f;
    auto& scene = f.world.openScene(std::make_unique<core::Scene>("T"));
    auto& loader = scene.createObject("Loader").addComponent<LoadInsideFrame>();
    std::vector<std::thread::id> threads;
    bool raised = false, ranDuringFrame = false;
    loader.handlerThreads = &threads;
    loader.raisedDuringFrame = &raised;
    loader.handlerRanDuringFrame = &ranDuringFrame;
    // The twentieth load starts in frame 20 and its handler runs in a later one, so the run goes
    // on for two frames more.
    f.step(22);
    EXPECT_TRUE(raised);
    EXPECT_FALSE(ranDuringFrame);
    // One entry per load: no event was lost and none was delivered twice.
    ASSERT_EQ(threads.size(), 20u);
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    const auto stats = f.ads.dispatchStats();
    // Equal counts mean that every dispatched event came from another thread, so the check that no
    // handler ran off the main thread is not met by events that began on it.
    EXPECT_EQ(stats.raisedOffMainThread, stats.dispatched);
    EXPECT_GE(stats.dispatched, 20u);
    EXPECT_EQ(stats.ranOffMainThread, 0u);
}

TEST(AdsClient, ObserversSeeEachRequestAsItIsSentAndDestroyedBannersSendNone) {
    Fixture f;
    Lines seen;
    // The observer is called during loadAd itself. The list is compared below without any frame
    // having run, unlike the load events, which need one.
    f.ads.addRequestObserver([&](AdFormat format, const std::string& unit, const AdRequest& request) {
        seen.push_back(describeRequest(format, unit, request));
    });
    BannerView banner = f.ads.createBanner("unit-b", AdSize::banner(), AdPosition::Top);
    InterstitialAd interstitial = f.ads.createInterstitial("unit-i");
    banner.loadAd(AdRequestBuilder().addExtra("npa", "1").addExtra("max_ad_content_rating", "T").build());
    interstitial.loadAd(AdRequestBuilder().addTestDevice("d2").addTestDevice("d1").build());
    banner.destroy();
    banner.loadAd(AdRequestBuilder().build());
    // Extras come out sorted by key, so max_ad_content_rating stands before npa although it was
    // added second, while test devices keep the order in which they were added. The load after
    // destroy leaves no line.
    EXPECT_EQ(seen, (Lines{"ad request banner unit-b extras max_ad_content_rating=T npa=1 test devices none",
                           "ad request interstitial unit-i extras none test devices d2 d1"}));
}
