// The HQ menu and its info screens: the one-step-back rule, the version line, the notice once per
// application version, the character screen, the language and the links and ads it fires.

#include "engine/ui/Localization.hpp"
#include "game/hq/DeveloperPage.hpp"
#include "game/hq/MAIN.hpp"
#include "game/hq/NOTICE.hpp"
#include "tests/game/hq/HqFixture.hpp"

using namespace hm;
using namespace hm::test;

// Follows previousState through each way of switching: setState writes it, while the three ways
// back or onward leave it alone.
TEST(HqMenu, SetStateRecordsTheScreenItLeavesAndGoingBackIsOneStep) {
    HqWorld w;
    EXPECT_EQ(w.screen(), "MAIN");
    // Drops what opening the scene logged, so the next take() holds setState's line alone.
    w.take();
    w.hq().setState("STORE");
    // Adding or removing a child of the menu in hqScene changes this number.
    EXPECT_EQ(w.take(), std::vector<std::string>{"13"}) << "the number of the menu's children";
    EXPECT_EQ(w.hq().previousState, "MAIN");
    w.hq().setState("CHARACTER_DETAILS");
    EXPECT_EQ(w.hq().previousState, "STORE");

    // Back, and back again: the second goes where the first went (nothing recorded the first).
    w.hq().backToPreviousState();
    // The first step back leaves previousState at STORE instead of recording CHARACTER_DETAILS, so
    // the second one asks for STORE while STORE is already shown.
    EXPECT_EQ(w.screen(), "STORE");
    w.hq().backToPreviousState();
    EXPECT_EQ(w.screen(), "STORE");
    EXPECT_EQ(w.hq().previousState, "STORE");

    // backToLastState and goToMission switch without recording either.
    w.hq().backToLastState();
    // lastState has not been touched yet, and its initial value leads to MAIN.
    EXPECT_EQ(w.screen(), "MAIN");
    w.hq().goToMission();
    EXPECT_EQ(w.screen(), "LEVEL_LOADING");
    EXPECT_EQ(w.hq().previousState, "STORE");
    // Setting the field by hand shows that backToLastState follows lastState and not
    // previousState, which still holds STORE.
    w.hq().lastState = "MISSIONS";
    w.hq().backToLastState();
    EXPECT_EQ(w.screen(), "MISSIONS");
}

// When setState runs, MAIN and RewardsPanel are both active. The later child is the one recorded,
// so going back would lead to the panel's name rather than to MAIN.
TEST(HqMenu, WithSeveralScreensShownTheLastOneIsRecorded) {
    HqWorld w;
    w.hq().showRewardsPanel(); // an overlay: a later child, shown over MAIN
    EXPECT_TRUE(w.object("RewardsPanel")->activeSelf());
    EXPECT_EQ(w.screen(), "MAIN");
    w.hq().setState("STORE");
    EXPECT_EQ(w.hq().previousState, "RewardsPanel");
    EXPECT_FALSE(w.object("RewardsPanel")->activeSelf()) << "a screen change hides the overlay";
}

// The prefix depends on DEV being exactly 1: absent, 0 and 2 give the plain line. The asset
// version is printed without padding, so 2.0 becomes "2" and 11.25 stays "11.25".
TEST(HqMenu, MainShowsTheVersionLine) {
    struct Case {
        std::optional<int> dev;
        std::string version;
        float assets;
        std::string line;
    };
    const Case cases[] = {
        {std::nullopt, "1.3", 2.0f, "App ver 1.3 Asset Ver 2"}, {0, "1.3", 2.0f, "App ver 1.3 Asset Ver 2"},
        {1, "1.4", 2.0f, "DEV App ver 1.4 Asset Ver 2"},        {2, "1.4", 2.5f, "App ver 1.4 Asset Ver 2.5"},
        {1, "1.4", 11.25f, "DEV App ver 1.4 Asset Ver 11.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Both values go in before the scene opens, because MAIN has filled in its line by the
        // time the constructor returns.
        HqWorld w([&](HqWorld& h) {
            if (c.dev) h.prefs().setInt("DEV", *c.dev);
            h.app().setVersion(c.version);
        });
        // The line is also built directly, since the scene fixes assetVersion at 2 and could not
        // show 2.5 or 11.25.
        EXPECT_EQ(game::hq::MAIN::versionLine(w.prefs().getInt("DEV") == 1, c.version, c.assets), c.line);
        if (c.assets == 2.0f) {
            EXPECT_EQ(w.text("version"), c.line) << "the scene's asset version is 2";
        }
    }
}

// The confirmation is stored under "NOTICE" followed by the application version. A new version
// therefore gives a key that was never set, and the notice returns without anything being reset.
TEST(HqMenu, TheNoticeShowsOncePerVersionUntilConfirmed) {
    HqWorld w([](HqWorld& h) { h.app().setVersion("1.3"); });
    w.hq().setState("NOTICE");
    EXPECT_EQ(w.screen(), "NOTICE");
    // This reference is used across several screen changes: the same component is hidden and shown
    // again, and it works out its id anew when shown.
    auto& notice = w.component<game::hq::NOTICE>("NOTICE");
    EXPECT_EQ(notice.noticeID, "NOTICE1.3");
    EXPECT_EQ(notice.noticeStatus, 0);
    // Confirming does three things at once: it stores 1 under the version's key, updates
    // noticeStatus and moves on to SETTINGS.
    notice.setNoticeWasShown();
    EXPECT_EQ(w.screen(), "SETTINGS");
    EXPECT_EQ(w.prefs().getInt("NOTICE1.3"), 1);
    EXPECT_EQ(notice.noticeStatus, 1);

    // Under 1.3 it passes straight on; after an update to 1.4 it shows again.
    w.hq().setState("NOTICE");
    // No frame is stepped in between, so the switch onward happens inside setState itself.
    EXPECT_EQ(w.screen(), "SETTINGS");
    w.app().setVersion("1.4");
    w.hq().setState("NOTICE");
    EXPECT_EQ(w.screen(), "NOTICE");
    EXPECT_EQ(notice.noticeID, "NOTICE1.4");
    // Showing the notice stores nothing; its key appears when the player confirms.
    EXPECT_FALSE(w.prefs().hasKey("NOTICE1.4"));
    EXPECT_EQ(w.prefs().getInt("NOTICE1.3"), 1);
}

TEST(HqMenu, CharacterScreenShowsBothBalancesAndTheInfoBox) {
    HqWorld w([](HqWorld& h) { h.prefs().setFloat("PrefMoney", 212.5f); });
    w.hq().setState("CHARACTER_DETAILS");
    EXPECT_EQ(w.text("charMoney"), "212.5");
    EXPECT_EQ(w.text("charIron"), "0") << "never earned, so always 0";
    EXPECT_EQ(w.text("info"), "");
    // The box stays empty until infoBox runs, which is invoked here by its method name.
    w.world.invoke(*w.object("CHARACTER_DETAILS")->findComponentByTypeName("CHARACTER_DETAILS"), "infoBox");
    EXPECT_EQ(w.text("info"), "YOU need to reach level 10 to hire new soldiers");
}

// The stored language is read while the scene opens, so it has to be written in the preparation
// step. The third row has the same stored value as the second and differs in debugMode, which
// makes the menu ignore it.
TEST(HqMenu, TheStoredLanguageIsAppliedUnlessDebuggingOrAbsent) {
    struct Case {
        std::optional<std::string> stored;
        bool debug;
        std::string language;
    };
    // Without a stored language the localisation keeps its own ("English").
    const Case cases[] = {
        {std::nullopt, false, "English"}, {"German", false, "German"}, {"German", true, "English"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)") + (c.debug ? " debug" : ""));
        HqWorld w(
            [&](HqWorld& h) {
                // Left unset for the first row, so that case tests a missing key and not an empty
                // string.
                if (c.stored) h.prefs().setString("PrefLanguage", *c.stored);
            },
            "", c.debug ? R"(, "debugMode": true)" : "");
        EXPECT_EQ(w.world.service<ui::Localization>().currentLanguage(), c.language);
    }

    HqWorld w;
    // setLanguage stores the choice and applies it at once, with no frame in between.
    w.hq().setLanguage("German");
    EXPECT_EQ(w.prefs().getString("PrefLanguage"), "German");
    EXPECT_EQ(w.world.service<ui::Localization>().currentLanguage(), "German");
}

TEST(HqMenu, OtherGamesOpensTheDeveloperPage) {
    HqWorld w({}, R"(, {"name": "Other", "components": [{"type": "OtherGames"}]})");
    // The address is set after the scene has opened, so the page is looked up when Redirect runs
    // and not when the component is created.
    w.world.service<game::hq::DeveloperPage>().address = "https://apps.example/dev/hollowmere";
    w.world.invoke(*w.object("Other")->findComponentByTypeName("OtherGames"), "Redirect");
    EXPECT_EQ(w.app().openedUrls(), std::vector<std::string>{"https://apps.example/dev/hollowmere"});
}

// The fixture's scene has no ad objects unless `extra` adds them. Each call then leaves one
// warning, two lines in total, and the test reads lines() instead of take() because it needs the
// levels.
TEST(HqMenu, FiringAdsWithoutTheirObjectsWarnsAndShowsNothing) {
    HqWorld w;
    w.take();
    w.hq().fireRewardedVideo();
    w.hq().fireInterstitial();
    const auto lines = w.world.log().lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines)
        EXPECT_EQ(l.level, core::LogLevel::Warning) << l.text;
}
