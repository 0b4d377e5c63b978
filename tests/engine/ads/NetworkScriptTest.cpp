// `--ads` scripts and the ads settings file: every setting lands where it should, and a bad
// line or file is refused with a message naming it, changing nothing.

#include "engine/ads/NetworkScript.hpp"

#include "engine/ads/AdsClient.hpp"
#include "engine/core/World.hpp"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

using namespace hm;
using namespace hm::ads;

// Lines apply from top to bottom and a later one wins. The bare nofill reaches all three formats,
// then "banner fill" turns the banner back on, so the banner fills while the other two do not.
// Swapping those two lines would leave the banner without fill.
TEST(NetworkScript, SettingsReachTheirFormats) {
    core::World world;
    auto& net = world.service<AdsClient>().network();
    // Besides settings, the text holds a comment line, a comment after a setting and a quoted
    // message. The quotes keep "Video broken" together as one argument despite the space.
    const char* script = R"(# comment line
nofill
banner fill                  # banners still fill
interstitial latency 0.5
rewarded reward gems 25
rewarded reward-after-close on
rewarded show fail "Video broken"
all leave-app yes
banner click on
interstitial show-duration 2
)";
    ASSERT_TRUE(applyNetworkScript(net, script, "test.ads").ok());
    const AdBehaviour banner = net.behaviour(AdFormat::Banner);
    const AdBehaviour inter = net.behaviour(AdFormat::Interstitial);
    const AdBehaviour rewarded = net.behaviour(AdFormat::Rewarded);
    EXPECT_TRUE(banner.fill);
    EXPECT_TRUE(banner.clickBanner);
    EXPECT_FALSE(inter.fill);
    // The nofill line gave no message, so the default text must be filled in.
    EXPECT_EQ(inter.noFillMessage, "No fill");
    EXPECT_DOUBLE_EQ(inter.latency, 0.5);
    EXPECT_DOUBLE_EQ(inter.showDuration, 2.0);
    // The click setting was given for the banner alone and must not leak into another format.
    EXPECT_FALSE(inter.clickBanner);
    EXPECT_EQ(rewarded.rewardType, "gems");
    EXPECT_DOUBLE_EQ(rewarded.rewardAmount, 25.0);
    EXPECT_TRUE(rewarded.rewardAfterClose);
    EXPECT_TRUE(rewarded.showFails);
    EXPECT_EQ(rewarded.showFailMessage, "Video broken");
    for (const auto& b : {banner, inter, rewarded})
        EXPECT_TRUE(b.leavesApplication);
}

// Outcomes given with "next" form a queue for the format, and a load takes one from its front.
// Once the queue is empty the standing behaviour applies again, which here still fills.
TEST(NetworkScript, NextOutcomesAreUsedOnceInOrder) {
    core::World world;
    auto& ads = world.service<AdsClient>();
    ASSERT_TRUE(
        applyNetworkScript(ads.network(), "rewarded next nofill Timeout\nrewarded next nofill\n", "s").ok());
    // Both handlers push to this one list, so it keeps the order across the two events, not just
    // within each.
    std::vector<std::string> seen;
    auto ad = ads.createRewardedAd("r");
    ad.onAdLoaded().subscribe([&](const AdObject&, const AdEventArgs&) { seen.push_back("loaded"); });
    ad.onAdFailedToLoad().subscribe(
        [&](const AdObject&, const AdErrorEventArgs& e) { seen.push_back(e.message); });
    // Three loads meet two queued outcomes. One step follows each load, so a request has its
    // result before the next one starts.
    for (int i = 0; i < 3; ++i) {
        ad.loadAd({});
        world.step(0.1f);
    }
    // The first line carries its own message, the second falls back to the default text, and the
    // third load finds the queue empty and fills.
    EXPECT_EQ(seen, (std::vector<std::string>{"Timeout", "No fill", "loaded"}));
}

// The first case starts with a valid nofill line, yet fill must still be true afterwards. A script
// is therefore applied as a whole or not at all; applying line by line would leave nofill behind.
TEST(NetworkScript, BadLinesAreRefusedWithTheirLineAndChangeNothing) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"nofill\nlatency -1\n", "s:2: \"latency\" needs a number of seconds >= 0, not \"-1\""},
        {"latency soon", "s:1: \"latency\" needs a number of seconds >= 0, not \"soon\""},
        {"rewarded", "s:1: missing a setting after \"rewarded\""},
        {"popup on", "s:1: cannot read \"popup on\""},
        {"banner click maybe", "s:1: \"click\" takes on or off, not \"maybe\""},
        {"rewarded reward gems lots", "s:1: \"reward\" needs an amount >= 0, not \"lots\""},
        {"\n\nfill now", "s:3: cannot read \"fill now\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A fresh world per case keeps settings that one case let through from showing up in the
        // next.
        core::World world;
        auto& net = world.service<AdsClient>().network();
        auto r = applyNetworkScript(net, c.script, "s");
        ASSERT_FALSE(r.ok());
        // Finding the text at position 0 makes this a prefix check, so the error may go on after
        // the expected part.
        EXPECT_EQ(r.error().rfind(c.message, 0), 0u) << r.error();
        for (auto f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
            EXPECT_TRUE(net.behaviour(f).fill);
            EXPECT_DOUBLE_EQ(net.behaviour(f).latency, 0.0);
        }
    }
}

// The argument is either a setting word, as in the first two calls, or the path of a script file.
// The calls share one client, so "fill" has to undo the "nofill" before it.
TEST(NetworkScript, AdsArgument) {
    core::World world;
    auto& ads = world.service<AdsClient>();
    ASSERT_TRUE(configureSimulatedNetwork(ads, "nofill").ok());
    EXPECT_FALSE(ads.network().behaviour(AdFormat::Rewarded).fill);
    ASSERT_TRUE(configureSimulatedNetwork(ads, "fill").ok());
    EXPECT_TRUE(ads.network().behaviour(AdFormat::Rewarded).fill);

    const std::string path = std::string(HM_BINARY_DIR) + "/ads-argument-test.ads";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(path) << "interstitial nofill Quota\n";
    ASSERT_TRUE(configureSimulatedNetwork(ads, path).ok());
    EXPECT_EQ(ads.network().behaviour(AdFormat::Interstitial).noFillMessage, "Quota");
    // Removing the file also sets up the next check, where the same path no longer exists.
    std::remove(path.c_str());

    auto missing = configureSimulatedNetwork(ads, path);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find(path), std::string::npos);
}

// Keys left out keep their default. The check compares with a default-constructed AdsSettings
// rather than a literal, so changing the built-in ids does not break it.
TEST(AdsSettings, ParseKeepsDefaultsAndRefusesBadInput) {
    auto ok = parseAdsSettings(R"({"appId": "app-x", "testRewardedUnitId": "t-r"})", "ads.json");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->appId, "app-x");
    EXPECT_EQ(ok->testRewardedUnitId, "t-r");
    EXPECT_EQ(ok->rewardedAppId, AdsSettings{}.rewardedAppId);

    struct Case {
        const char* json;
        const char* message;
    };
    // Keys are case-sensitive: "appID" is refused as unknown although "appId" exists. Messages are
    // compared in full here, not by prefix.
    const Case bad[] = {
        {"{", "ads.json: not valid JSON"},
        {"[]", "ads.json: expected a JSON object of ad ids"},
        {R"({"appID": "x"})", "ads.json: unknown key \"appID\""},
        {R"({"appId": 5})", "ads.json: \"appId\" must be a string"},
        {R"({"rewardedUnitId": ""})", "ads.json: \"rewardedUnitId\" must not be empty"},
    };
    for (const auto& c : bad) {
        auto r = parseAdsSettings(c.json, "ads.json");
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_EQ(r.error(), c.message);
    }
    EXPECT_FALSE(loadAdsSettings("/nonexistent/ads.json").ok());
}

TEST(AdsSettings, DefaultIdsAreDistinctPerPlacement) {
    const AdsSettings s;
    EXPECT_NE(s.appId, s.rewardedAppId);
    // A set drops duplicates, so two placements sharing an id would bring the size down to 3.
    const std::set<std::string> units{s.bannerTopUnitId, s.bannerBottomUnitId, s.interstitialUnitId,
                                      s.rewardedUnitId};
    EXPECT_EQ(units.size(), 4u);
}
