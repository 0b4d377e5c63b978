// The shipped flat front door: every screen the menus switch to is there, its texts follow the
// language at once and a restart opens in the stored one, and its door to the VR menu opens it.

#include "app/Bootstrap.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Localization.hpp"
#include "engine/ui/MenuStateMachine.hpp"
#include "tests/engine/prefs/TempDir.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace hm;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A whole game opened on the flat menu, with its preferences in the file the caller names. Two of
// these made one after the other on the same path act as a quit and a restart.
struct FlatMenu {
    std::unique_ptr<bootstrap::Game> game;
    explicit FlatMenu(const std::string& prefsFile) {
        bootstrap::RunOptions o;
        o.scene = "FlatMenu";
        o.prefsPath = prefsFile;
        // The cache goes beside the preferences file, so both sit in the test's temporary folder
        // and tests share no state.
        o.cachePath = std::filesystem::path(prefsFile).parent_path() / "cache";
        auto made = bootstrap::makeGame(o);
        EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error());
        if (made.ok()) game = std::move(made).value();
        if (game) game->world().log().capture();
        // The tests read the current screen straight after construction, so the first frames are
        // run here.
        step(2);
    }
    core::World& world() { return game->world(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world().step(kDt);
    }
    // The name of the state the machine on "Menu" is in; the tests compare it with the names of
    // the screens.
    std::string screen() {
        return world().find("Menu")->getComponent<ui::MenuStateMachine>()->currentState();
    }
    // An object that is not found gives a marker text instead of a crash, so the comparison fails
    // with the missing name in its message. One that is found must carry a Text.
    std::string text(std::string_view name) {
        core::SceneObject* o = world().find(name);
        return o ? o->getComponent<ui::Text>()->text : "<'" + std::string(name) + "' not on screen>";
    }
    /// A tap on a button, as a finger gives it, then a frame.
    void tap(std::string_view name) {
        core::SceneObject* o = world().find(name);
        // A failed ASSERT leaves only tap(), not the test that called it. The test goes on, which
        // is why the longer tap sequences are followed by an ASSERT on the screen they should have
        // reached.
        ASSERT_NE(o, nullptr) << name << " is not on screen (" << screen() << ")";
        world().service<ui::EventSystem>().click(*o);
        step();
    }
};

} // namespace

TEST(FlatMenuScene, HasEveryScreenTheMenusSwitchTo) {
    test::TempDir dir;
    FlatMenu m(dir.file("prefs.db"));
    EXPECT_EQ(m.screen(), "LANGUAGE");
    core::SceneObject* menu = m.world().find("Menu");
    std::vector<std::string> names;
    // The names come from the menu's direct children, not from find(), because only one screen
    // shows at a time and the others have to be counted as well.
    for (const auto& c : menu->children())
        names.push_back(c->name());
    for (const char* screen : {"LANGUAGE", "GDPR_SETTINGS", "NOTICE", "SETTINGS", "SETTINGS_SUMMARY", "MAIN",
                               "MISSIONS", "MISSION_INFO", "UNLOCK_MISSION", "NOCOINS", "MAXLEVELREACHED",
                               "STORE", "CHARACTER_DETAILS", "REWARD", "LEVEL_LOADING", "RewardsPanel"})
        EXPECT_NE(std::find(names.begin(), names.end(), screen), names.end()) << screen;
    for (const char* named : {"AdMobManager", "AdMobBannerTop", "AdMobBannerBottom", "AdMobInterstitial",
                              "AdMobRewardedVideo", "RewardHandler"})
        EXPECT_NE(m.world().find(named), nullptr) << named;
}

TEST(FlatMenuScene, TextsFollowTheLanguageAtOnceAndARestartOpensInTheStoredOne) {
    test::TempDir dir;
    const std::string prefs = dir.file("prefs.db");
    {
        // The inner scope ends the first game before the second one opens the same file, so
        // whatever the second one knows has come from storage.
        FlatMenu m(prefs);
        EXPECT_EQ(m.text("Language Prompt"), "Choose your language");
        m.tap("Deutsch Button");
        EXPECT_EQ(m.screen(), "GDPR_SETTINGS");
        EXPECT_EQ(m.text("Consent Title"), "Werbung und deine Daten");
        // Four taps lead from the consent screen through the notice, the settings and their
        // summary to MAIN; the buttons tapped after that exist only if this walk succeeded.
        m.tap("Non Personalised Ads Button");
        m.tap("Notice OK Button");
        m.tap("Settings Continue Button");
        m.tap("Summary HQ Button");
        ASSERT_EQ(m.screen(), "MAIN");
        EXPECT_EQ(m.text("Missions Button"), "Missionen");
        // On the screen that is showing, without leaving it.
        m.tap("HQ English Button");
        EXPECT_EQ(m.text("Missions Button"), "Missions");
        EXPECT_EQ(m.text("Store Button"), "Store");
        m.tap("HQ Deutsch Button");
        EXPECT_EQ(m.text("Store Button"), "Laden");
        // Texts a screen writes when it is shown are in the language too.
        m.tap("Store Button");
        // A new preferences file holds no gems, so the upgrade cannot be paid and leads to
        // NOCOINS. Its sentence is filled in with the balance, 0, and the reward, 200.
        m.tap("Upgrade Health Button");
        EXPECT_EQ(m.screen(), "NOCOINS");
        EXPECT_EQ(
            m.text("NoCoins Text"),
            "Du hast gerade 0 Edelsteine. Möchtest du ein Werbevideo ansehen und 200 Edelsteine bekommen?");
    }
    // Nothing is tapped in this second game: its language and its screen follow from the stored
    // choices alone.
    FlatMenu again(prefs);
    EXPECT_EQ(again.world().service<ui::Localization>().currentLanguage(), "German");
    // Consent given and the notice confirmed: the flow passes on to the settings.
    EXPECT_EQ(again.screen(), "SETTINGS");
    EXPECT_EQ(again.text("Settings Title"), "Einstellungen");
    EXPECT_EQ(again.text("VR On Button"), "An");
}

TEST(FlatMenuScene, TheVrMenuButtonOpensTheVrFrontDoor) {
    if (!std::filesystem::exists(std::filesystem::path(HM_SOURCE_DIR) / "scenes/VRMenu.scene.json"))
        GTEST_SKIP() << "no VRMenu scene in this tree";
    test::TempDir dir;
    FlatMenu m(dir.file("prefs.db"));
    m.tap("English Button");
    m.tap("Non Personalised Ads Button");
    m.tap("Notice OK Button");
    m.tap("Settings Continue Button");
    m.tap("Summary HQ Button");
    m.tap("VR Menu Button");
    // The tap has already run one frame; these two more give the scene change time to finish.
    m.step(2);
    EXPECT_NE(m.world().findScene("VRMenu"), nullptr);
    // The VR menu has to replace the flat one, not open beside it.
    EXPECT_EQ(m.world().findScene("FlatMenu"), nullptr);
}

TEST(FlatMenuScene, ADoubleTapOnTheVideoButtonEarnsOneReward) {
    test::TempDir dir;
    FlatMenu m(dir.file("prefs.db"));
    for (const char* b : {"English Button", "Non Personalised Ads Button", "Notice OK Button",
                          "Settings Continue Button", "Summary HQ Button", "Store Button"})
        m.tap(b);
    ASSERT_EQ(m.screen(), "STORE");
    // Waits at most 120 frames, two seconds at 1/60 s, and stops as soon as the button can be
    // found.
    for (int i = 0; i < 120 && !m.world().find("Store Video Button"); ++i)
        m.step(); // the button shows once a video has loaded
    core::SceneObject* video = m.world().find("Store Video Button");
    ASSERT_NE(video, nullptr);
    auto& events = m.world().service<ui::EventSystem>();
    // Clicks go straight to the event system because tap() steps a frame after each click, which
    // would put the second one in a later frame.
    events.click(*video);
    events.click(*video); // the same frame: the ad is already on its way
    m.step(10);
    // The balance started at 0, so one reward gives 200 and a second would give 400. Whole numbers
    // of this size are exact in a float, so equality is enough.
    EXPECT_EQ(m.world().service<prefs::Prefs>().getFloat("PrefMoney"), 200.0f);
    EXPECT_EQ(m.screen(), "REWARD");
    m.tap("Reward OK Button");
    EXPECT_EQ(m.screen(), "STORE") << "the reward screen leads back to where the video was fired";
    EXPECT_EQ(m.text("Store Money"), "200");
}
