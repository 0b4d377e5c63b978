// The rewarded video: its consent-aware request, the request after every close, failed load and
// failed show, the reward buttons, and the grant of exactly 200 gems per earned reward.

#include "engine/ui/MenuStateMachine.hpp"
#include "game/ads/AdMobRewardedVideo.hpp"
#include "game/ads/RewardHandler.hpp"
#include "tests/game/ads/AdsTestWorld.hpp"

using namespace hm;
using namespace hm::test;
using hm::ads::AdFormat;

namespace {

// Builds the menu scene with all three reward buttons inactive, so that a later active state can
// only come from the running code. The handler's text ends in its own comma and can be left out
// whole without breaking the JSON.
std::string hqScene(bool testing, bool withRewardHandler = true) {
    std::string handler = R"(
        {"id": "handler", "name": "RewardHandler", "components": [{"type": "RewardHandler", "fields": {
            "menuStateMachine": "@hq/MenuStateMachine",
            "GetRewardButton1": "@b1", "GetRewardButton2": "@b2", "GetRewardButtonStore": "@bs"}}]},)";
    return R"({"scene": "HQ", "objects": [
        {"id": "mgr", "name": "AdMobManager",
         "components": [{"type": "AdMobManager", "fields": {"isTesting": )" +
           std::string(testing ? "true" : "false") + R"(}}]},)" +
           (withRewardHandler ? handler : std::string()) +
           R"(
        {"id": "hq", "name": "HQ", "components": [{"type": "MenuStateMachine", "fields": {"initialState": "MAIN"}}],
         "children": [
            {"id": "main", "name": "MAIN", "children": [
                {"id": "b1", "name": "GetReward1", "active": false},
                {"id": "b2", "name": "GetReward2", "active": false}]},
            {"id": "store", "name": "STORE", "active": false, "children": [
                {"id": "bs", "name": "GetRewardStore", "active": false}]},
            {"id": "reward", "name": "REWARD", "active": false}]},
        {"id": "video", "name": "AdMobRewardedVideo", "components": [{"type": "AdMobRewardedVideo"}]}
    ]})";
}

// Opens the scene but takes no step, which leaves each test free to set the network's behaviour or
// the stored balance before the first request is made.
struct Hq : AdsTestWorld {
    explicit Hq(std::optional<int> gdpr = std::nullopt, bool testing = false, bool withHandler = true)
        : AdsTestWorld(gdpr) {
        open(hqScene(testing, withHandler));
    }
    game::ads::AdMobRewardedVideo& video() {
        return component<game::ads::AdMobRewardedVideo>("AdMobRewardedVideo");
    }
    std::string state() { return component<ui::MenuStateMachine>("HQ").currentState(); }
    // The default of 0 makes a balance that was never stored read the same as an empty one.
    float gems() { return prefs().getFloat("PrefMoney", 0.0f); }
    // Uses each button's own flag, not its state in the hierarchy: GetRewardStore sits under
    // STORE, which is inactive while MAIN is open, so it could not count as active there. One
    // inactive button makes the result false. The names must exist in the scene, as the lookup
    // result is used unchecked.
    bool buttonsActive() {
        core::Scene* s = world.findScene("HQ");
        bool all = true;
        for (const char* name : {"GetReward1", "GetReward2", "GetRewardStore"})
            all &= s->findAny(name)->activeSelf();
        return all;
    }
};

// The lines of a repeated request without test mode and without a refusal, which is what Hq gives
// by default. Unlike the first request, a repeat writes no test mode line. The spelling must stay
// as it is logged.
const Lines kRequestAgain{"Request reward banner unit-rewarded", "targetted ad wideo", "Load bannner"};

// Joins groups of lines in the order given, so an expectation can embed kRequestAgain at the point
// where the next request falls.
Lines concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(RewardedVideo, RequestFollowsConsentAndTestMode) {
    struct Case {
        std::optional<int> gdpr;
        bool testing;
        bool npa;
    };
    const Case cases[] = {{std::nullopt, false, false},
                          {-1, false, true},
                          {1, false, false},
                          {2, false, false},
                          {-1, true, false},
                          {1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "GDPR " << (c.gdpr ? std::to_string(*c.gdpr) : "absent") << " test " << c.testing);
        Hq w(c.gdpr, c.testing);
        w.step();
        const std::string unit = c.testing ? "test-rewarded" : "unit-rewarded";
        Lines expected{std::string("test mode ") + (c.testing ? "True" : "False"),
                       "Request reward banner " + unit};
        // Comparing an absent optional with -1 gives unequal, so a missing answer is treated as
        // personalised here, just like 1 or 2.
        if (c.gdpr != -1) expected.push_back("targetted ad wideo");
        expected.push_back("Load bannner");
        EXPECT_EQ(w.take(), expected);

        const auto requests = w.network().requests(AdFormat::Rewarded);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].unitId, unit);
        // The expected request is built whole and compared whole, so any additional field would
        // fail. For GDPR -1 in test mode npa is false in the table: the request then carries the
        // test device and no consent extra.
        ads::AdRequest want;
        if (c.npa) want.extras["npa"] = "1";
        if (c.testing) want.testDevices = {kDevice};
        EXPECT_EQ(requests[0].request, want);
        EXPECT_EQ(w.video().lastRequest(), want);
        // The rewarded video starts the client with its own app id.
        EXPECT_EQ(w.network().initializations(), (Lines{"app-main", "app-rewarded"}));
    }
}

// Walks through one full cycle: the first step requests, the second loads, and the step after a
// successful fire delivers every event of the show together with the request for the next ad.
TEST(RewardedVideo, LoadFireRewardCloseAndRequestAgain) {
    Hq w;
    ads::AdBehaviour b;
    b.rewardType = "coins";
    b.rewardAmount = 10; // the network's amount never changes the grant
    w.network().setBehaviour(AdFormat::Rewarded, b);
    w.step();
    w.take();
    EXPECT_FALSE(w.buttonsActive());
    w.video().fireRewardedAd(); // not loaded yet: not remembered
    EXPECT_EQ(w.take(), Lines{"firerewardedAd"});

    w.step();
    // One ad is loaded, yet its line is expected twice; the close further down is logged once.
    EXPECT_EQ(w.take(),
              (Lines{"HandleRewardedAdLoaded event received", "HandleRewardedAdLoaded event received"}));
    EXPECT_TRUE(w.buttonsActive());
    // Loading only makes the ad ready and turns the buttons on. It is shown when it is fired.
    EXPECT_TRUE(w.network().shows().empty());

    w.video().fireRewardedAd();
    EXPECT_EQ(w.take(), (Lines{"firerewardedAd", "TRY to show rewardedAd because is ready"}));
    w.step();
    // The next request follows the close within the same step, so its lines end this batch and the
    // request count below is already 2.
    EXPECT_EQ(
        w.take(),
        concat({{"HandleRewardedAdOpening event received", "HandleRewardedAdOpening event received",
                 "HandleRewardedAdRewarded event received for 10 coins",
                 "HandleRewardedAdRewarded event received for", "HandleRewardedAdClosed event received"},
                kRequestAgain}));
    EXPECT_FLOAT_EQ(w.gems(), 200.0f);
    EXPECT_EQ(w.state(), "REWARD");
    EXPECT_TRUE(w.buttonsActive()) << "the buttons stay active while the next ad is requested";
    EXPECT_EQ(w.network().requests(AdFormat::Rewarded).size(), 2u);

    w.video().fireRewardedAd(); // the new ad has not loaded yet
    EXPECT_EQ(w.take(), Lines{"firerewardedAd"});
    // Still 1, because the fire just above came before the second ad had loaded and was dropped.
    EXPECT_EQ(w.network().shows().size(), 1u);
    const auto stats = w.ads.dispatchStats();
    EXPECT_EQ(stats.ranOffMainThread, 0u);
    // Gives the check before it its meaning: every dispatched event was raised on another thread,
    // yet no handler ran there. Without this, a zero could simply mean that nothing had ever been
    // raised off the main thread.
    EXPECT_EQ(stats.raisedOffMainThread, stats.dispatched);
}

// The expected balance is the starting one plus 200 for each reward, whatever the network says it
// paid. With 100 stored and two rewards that is 100 + 2 * 200 = 500, although the network's amount
// is 1.
TEST(RewardedVideo, EachRewardGrantsExactly200OnTheStoredBalance) {
    struct Case {
        std::optional<float> balance;
        int rewards;
        double networkAmount;
        bool rewardAfterClose;
        float expected;
    };
    const Case cases[] = {
        {std::nullopt, 1, 10, false, 200.0f},
        {0.0f, 1, 10, false, 200.0f},
        {12.5f, 1, 10, false, 212.5f},
        {std::nullopt, 2, 10, false, 400.0f},
        {std::nullopt, 1, 5000, false, 200.0f},
        {std::nullopt, 1, 10, true, 200.0f}, // the reward arrives after the close, from a replaced ad
        {100.0f, 2, 1, true, 500.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "balance " << c.balance.value_or(-1) << " rewards " << c.rewards);
        Hq w;
        // An absent balance stays unset instead of being written as 0, so the grant is also tried
        // on a store without the key.
        if (c.balance) w.prefs().setFloat("PrefMoney", *c.balance);
        ads::AdBehaviour b;
        b.rewardAmount = c.networkAmount;
        b.rewardAfterClose = c.rewardAfterClose;
        w.network().setBehaviour(AdFormat::Rewarded, b);
        w.step(2);
        for (int i = 0; i < c.rewards; ++i) {
            // The previous reward left the menu in REWARD. Without going back to MAIN, the check
            // below would pass in the second round even if nothing had changed the state.
            w.component<ui::MenuStateMachine>("HQ").setState("MAIN");
            w.video().fireRewardedAd();
            w.step();
            EXPECT_EQ(w.state(), "REWARD") << "reward " << i;
            // Without this step the next round would fire before its ad had loaded, and that fire
            // would be dropped.
            w.step(); // the next ad loads
        }
        EXPECT_FLOAT_EQ(w.gems(), c.expected);
        EXPECT_EQ(w.network().shows().size(), static_cast<std::size_t>(c.rewards));
    }
}

TEST(RewardedVideo, RewardAfterCloseKeepsTheEventOrder) {
    Hq w;
    ads::AdBehaviour b;
    b.rewardAfterClose = true;
    b.rewardType = "gems";
    // A fractional amount shows how the number is logged, 2.5 here against a plain 10 elsewhere,
    // and that the grant still does not follow it.
    b.rewardAmount = 2.5;
    w.network().setBehaviour(AdFormat::Rewarded, b);
    w.step(2);
    w.video().fireRewardedAd();
    // Discards the load and fire lines, leaving only the events of the show for the comparison.
    w.take();
    w.step();
    // The next ad is requested at the close, before the reward of the old one arrives. The reward
    // must still reach the balance although its ad is no longer the current one.
    EXPECT_EQ(w.take(),
              concat({{"HandleRewardedAdOpening event received", "HandleRewardedAdOpening event received",
                       "HandleRewardedAdClosed event received"},
                      kRequestAgain,
                      {"HandleRewardedAdRewarded event received for 2.5 gems",
                       "HandleRewardedAdRewarded event received for"}}));
    EXPECT_FLOAT_EQ(w.gems(), 200.0f);
}

TEST(RewardedVideo, EveryFailedLoadIsLoggedTwiceAndRequestedAgainAtOnce) {
    Hq w;
    w.network().changeAll([](ads::AdBehaviour& b) {
        b.fill = false;
        b.noFillMessage = "No fill";
    });
    w.step();
    w.take();
    const Lines oneFailure = concat({{"HandleRewardedAdFailedToLoad event received with message: No fill",
                                      "HandleRewardedAdFailedToLoad event received with message"},
                                     kRequestAgain});
    // Each step reports one failure and sends one new request, with no pause between them. Four
    // failures plus the first request give the five counted below.
    for (int i = 0; i < 4; ++i) {
        w.step();
        EXPECT_EQ(w.take(), oneFailure) << "failure " << i;
    }
    EXPECT_EQ(w.network().requests(AdFormat::Rewarded).size(), 5u);
    EXPECT_FALSE(w.buttonsActive());
    // Five requests have been made by now, so a bound of three shows that the ads do not pile up
    // over a long run of failures.
    EXPECT_LE(w.ads.trackedAds(), 3u) << "failed ads are released";

    // Then the network fills again: the load already under way still fails, the next one fills.
    w.network().changeAll([](ads::AdBehaviour& b) { b.fill = true; });
    // A request keeps the behaviour that was in force when it was made, so this step still brings
    // a failure. Its message is unchanged because only fill was switched.
    w.step();
    EXPECT_EQ(w.take(), oneFailure);
    w.step();
    EXPECT_EQ(w.take(),
              (Lines{"HandleRewardedAdLoaded event received", "HandleRewardedAdLoaded event received"}));
    EXPECT_TRUE(w.buttonsActive());
}

// A failed show leads to a new request just as a close does, but grants nothing and leaves the
// menu where it was.
TEST(RewardedVideo, FailedShowIsLoggedTwiceAndRequestedAgain) {
    Hq w;
    ads::AdBehaviour b;
    b.showFails = true;
    b.showFailMessage = "Video broken";
    w.network().setBehaviour(AdFormat::Rewarded, b);
    w.step(2);
    w.video().fireRewardedAd();
    w.take();
    w.step();
    EXPECT_EQ(w.take(), concat({{"HandleRewardedAdFailedToShow event received with message: Video broken",
                                 "HandleRewardedAdFailedToShow event received with message:"},
                                kRequestAgain}));
    EXPECT_FLOAT_EQ(w.gems(), 0.0f);
    EXPECT_EQ(w.state(), "MAIN");
}

TEST(RewardedVideo, WithoutARewardHandlerTheCycleGoesOnAndNothingIsGranted) {
    Hq w(std::nullopt, false, /*withHandler=*/false);
    w.step(2);
    w.video().fireRewardedAd();
    w.step(2);
    EXPECT_FLOAT_EQ(w.gems(), 0.0f);
    // The first request and the one after the close: the video keeps itself going and does not
    // depend on a handler being there.
    EXPECT_EQ(w.network().requests(AdFormat::Rewarded).size(), 2u);
    std::size_t warnings = 0;
    // The comparison adds 1 for each warning and 0 for any other line.
    for (const auto& l : w.world.log().lines())
        warnings += l.level == core::LogLevel::Warning;
    EXPECT_GE(warnings, 3u); // loaded, opening, reward: each says what was not passed on
}
