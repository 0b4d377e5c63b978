// The gaze main menu: its start-up countdown, the transitions of its option components and the
// level start.

#include "game/frontend/MainMenu.hpp"

#include "engine/ads/AdsClient.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/ads/AdMobBannerBottom.hpp"
#include "game/ads/AdMobBannerTop.hpp"
#include "game/frontend/MainMenuElement.hpp"
#include "game/frontend/MainMenuGazeMoveMode.hpp"
#include "game/frontend/MainMenuGo.hpp"
#include "game/frontend/MainMenuGraphic.hpp"
#include "game/frontend/MainMenuJoystickMovement.hpp"
#include "game/frontend/MainMenuMoveMode.hpp"
#include "game/frontend/MainMenuSpeed.hpp"
#include "game/frontend/MainMenuVRmode.hpp"
#include "tests/game/frontend/FrontendFixture.hpp"

#include <algorithm>

namespace hm::test {
namespace {

using game::frontend::MainMenu;

// One element per state the code names, one for a scene-set state ("VRMode", after the graphics,
// and "Level", after Go), one shown in two states, and every option on an object of its own.
const char* kMenu = R"({
  "scene": "Menu",
  "objects": [
    { "name": "AdMobManager", "components": [ { "type": "AdMobManager" } ] },
    { "name": "AdMobBannerTop", "components": [ { "type": "AdMobBannerTop" } ] },
    { "name": "AdMobBannerBottom", "components": [ { "type": "AdMobBannerBottom" } ] },
    { "name": "AdMobInterstitial", "components": [ { "type": "AdMobInterstitial" } ] },
    { "id": "menu", "name": "MainMenu",
      "components": [ { "type": "MainMenu", "fields": {
          "Elements": ["@start", "@graphic", "@both", "@vr", "@move", "@gaze", "@joy", "@speed", "@go", "@level"] } } ],
      "children": [
        { "name": "Loading", "components": [ { "type": "Text", "fields": { "text": "5" } } ] },
        { "id": "start", "name": "StartScreen", "components": [ { "type": "MainMenuElement", "fields": { "condition1": "Start" } } ] },
        { "id": "graphic", "name": "GraphicScreen", "components": [ { "type": "MainMenuElement", "fields": { "condition1": "Graphic" } } ] },
        { "id": "both", "name": "QualityRow", "components": [ { "type": "MainMenuElement", "fields": { "condition1": "Graphic", "condition3": "Start" } } ] },
        { "id": "vr", "name": "VRModeScreen", "components": [ { "type": "MainMenuElement", "fields": { "condition2": "VRMode" } } ] },
        { "id": "move", "name": "MoveModeScreen", "components": [ { "type": "MainMenuElement", "fields": { "condition1": "MoveMode" } } ] },
        { "id": "gaze", "name": "GazeMoveModeScreen", "components": [ { "type": "MainMenuElement", "fields": { "condition1": "GazeMoveMode" } } ] },
        { "id": "joy", "name": "JoystickMovementScreen", "components": [ { "type": "MainMenuElement", "fields": { "condition1": "JoystickMovement" } } ] },
        { "id": "speed", "name": "SpeedScreen", "components": [ { "type": "MainMenuElement", "fields": { "condition1": "Speed" } } ] },
        { "id": "go", "name": "GoScreen", "components": [ { "type": "MainMenuElement", "fields": { "condition1": "Go" } } ] },
        { "id": "level", "name": "LevelScreen", "components": [ { "type": "MainMenuElement", "fields": { "condition1": "Level" } } ] },
        { "name": "Options", "components": [
            { "type": "MainMenuGraphic", "fields": { "newState": "VRMode" } },
            { "type": "MainMenuVRmode" },
            { "type": "MainMenuMoveMode" },
            { "type": "MainMenuGazeMoveMode", "fields": { "newState": "Speed" } },
            { "type": "MainMenuJoystickMovement", "fields": { "newState": "Speed" } },
            { "type": "MainMenuSpeed", "fields": { "newState": "Go" } },
            { "type": "MainMenuGo", "fields": { "newState": "Level" } } ] } ] }
  ]
})";

// Screens in the same order as the scene lists them. Every expected list in these tests has to
// follow this order, because shownScreens walks it. "Loading" is missing on purpose: it has no
// MainMenuElement, so the countdown test checks it by itself.
const std::vector<std::string> kScreens = {
    "StartScreen",        "GraphicScreen",          "QualityRow",  "VRModeScreen", "MoveModeScreen",
    "GazeMoveModeScreen", "JoystickMovementScreen", "SpeedScreen", "GoScreen",     "LevelScreen"};

// The result follows kScreens, not the order in which screens appeared, so two calls can be
// compared with plain equality.
std::vector<std::string> shownScreens(FrontendWorld& w) {
    std::vector<std::string> out;
    for (const auto& s : kScreens)
        if (w.shown(s)) out.push_back(s);
    return out;
}

TEST(MainMenu, CountsDownFiveSecondsOnTheStartScreenThenShowsTheGraphicsChoice) {
    FrontendWorld w(-1);
    w.open(kMenu);
    std::vector<std::pair<double, std::string>> texts; // (seconds since the menu started, text)
    std::string last = "5";
    std::vector<std::string> firstGraphic;
    // The first frame starts the menu. The clock is read after it, so the times below count from
    // the menu's start and not from the world's.
    w.step();
    const double start = w.world.time().time;
    // QualityRow is here because its condition3 is "Start"; its condition1, "Graphic", keeps it on
    // screen after the countdown too.
    EXPECT_EQ(shownScreens(w), (std::vector<std::string>{"StartScreen", "QualityRow"}));
    EXPECT_EQ(w.component<MainMenu>("MainMenu").state, "Graphic") << "set at once, shown later";
    EXPECT_EQ(w.component<MainMenu>("MainMenu").countdown(), 5);
    double graphicAt = -1.0;
    // Runs two seconds past the end of the countdown, so that a text change after "0" would be
    // recorded as well and break the comparison below.
    while (w.world.time().time - start < 7.0) {
        w.step();
        const std::string now = w.object("Loading").getComponent<ui::Text>()->text;
        // Records changes only: the assignment inside the call updates last, so the frames that
        // repeat "4" after the first one add nothing.
        if (now != last) texts.emplace_back(w.world.time().time - start, last = now);
        // The negative graphicAt means "not seen yet"; once it is set, the first frame with the
        // graphics screen is kept and later frames leave it alone.
        if (graphicAt < 0 && w.shown("GraphicScreen")) {
            graphicAt = w.world.time().time - start;
            firstGraphic = shownScreens(w);
        }
        // Comes after the check above, so the frame that switches screens is already exempt. The
        // assertions are fatal, which ends the test at the first wrong frame instead of reporting
        // each one.
        if (graphicAt < 0) {
            ASSERT_EQ(shownScreens(w), (std::vector<std::string>{"StartScreen", "QualityRow"}))
                << "at " << w.world.time().time - start;
            ASSERT_TRUE(w.shown("Loading"));
        }
    }
    // The pairs are compared exactly, with no tolerance: each change has to fall on the frame that
    // ends a whole second.
    EXPECT_EQ(texts, (std::vector<std::pair<double, std::string>>{
                         {1.0, "4"}, {2.0, "3"}, {3.0, "2"}, {4.0, "1"}, {5.0, "0"}}));
    EXPECT_DOUBLE_EQ(graphicAt, 5.0);
    EXPECT_EQ(firstGraphic, (std::vector<std::string>{"GraphicScreen", "QualityRow"}));
    EXPECT_FALSE(w.shown("Loading"));
}

// ---- the transitions ------------------------------------------------------------------------

struct Transition {
    // Also becomes the test's name once the characters a name can't hold are replaced, so two rows
    // must still differ after that.
    const char* name;
    // Takes the world as an argument because the table is built before any test has made one.
    std::function<void(FrontendWorld&)> choose;
    // The menu's state after the choice; the screens expected on display are worked out from it.
    const char* state;
    /// The one key the choice writes ("" = none), with its type and value as a prefs listing
    /// gives them.
    const char* key;
    // Not looked at when the key is empty; such rows just fill in Int.
    prefs::Prefs::Type type;
    const char* value;
};

// Builds the action for a row: call the operation op of component T on the "Options" object.
// Operations without an argument, such as LoadLevel, leave arg at its default. Both values are
// captured by copy, since the action runs long after this function has returned.
template <class T> std::function<void(FrontendWorld&)> choose(const char* op, reflect::Value arg = {}) {
    return [op, arg](FrontendWorld& w) { w.call<T>("Options", op, arg); };
}

using Type = prefs::Prefs::Type;
using namespace game::frontend;

// Where the scene gives an option a newState, the expected state is that field, as with "Speed"
// for both auto-move rows. MainMenuVRmode and MainMenuMoveMode have no fields in the scene: they
// pick the state from the argument, and a value they don't know leads back to "Start" with nothing
// stored.
const Transition kTransitions[] = {
    {"graphics level 2", choose<MainMenuGraphic>("SetGraphicQualityLevel", 2), "VRMode", "", Type::Int, ""},
    {"VR off goes straight to Go", choose<MainMenuVRmode>("ChooseVRMode", 0), "Go", "VRMode", Type::Int, "0"},
    {"VR on asks for the movement", choose<MainMenuVRmode>("ChooseVRMode", 1), "MoveMode", "VRMode",
     Type::Int, "1"},
    {"any other VR value goes back", choose<MainMenuVRmode>("ChooseVRMode", 2), "Start", "", Type::Int, ""},
    {"gaze movement", choose<MainMenuMoveMode>("ChooseMoveMode", 1), "GazeMoveMode", "MoveMode", Type::Int,
     "1"},
    {"joystick movement", choose<MainMenuMoveMode>("ChooseMoveMode", 2), "JoystickMovement", "MoveMode",
     Type::Int, "2"},
    {"any other movement value goes back", choose<MainMenuMoveMode>("ChooseMoveMode", 3), "Start", "",
     Type::Int, ""},
    {"auto-move on", choose<MainMenuGazeMoveMode>("gazeModeMove", 1), "Speed", "AutoMove", Type::Int, "1"},
    {"auto-move stored as given", choose<MainMenuGazeMoveMode>("gazeModeMove", 4), "Speed", "AutoMove",
     Type::Int, "4"},
    {"joystick proceeds without auto-move", choose<MainMenuJoystickMovement>("ProcceedWithJoystick"), "Speed",
     "AutoMove", Type::Int, "0"},
    {"speed 3 is stored as a float", choose<MainMenuSpeed>("SpeedLevel", 3), "Go", "Speed", Type::Float, "3"},
    {"go", choose<MainMenuGo>("LoadLevel"), "Level", "", Type::Int, ""},
};

class MenuTransition : public ::testing::TestWithParam<Transition> {};

// Runs once for each row, in a world of its own. The choice is made from the graphics screen even
// for options of later screens, which works because the operation is called directly on its
// component.
TEST_P(MenuTransition, StoresItsPreferenceAndShowsTheNextState) {
    const Transition& c = GetParam();
    FrontendWorld w(-1);
    // Earlier choices: the menu must leave them alone unless it writes that key.
    w.prefs().setInt("MoveMode", 2);
    w.prefs().setFloat("Speed", 2.5f);
    // 7 is none of the values the table writes to AutoMove (0, 1 and 4), just as 2.5 above is not
    // the 3 of the speed row, so a write that did not happen can't go unnoticed.
    w.prefs().setInt("AutoMove", 7);
    w.open(kMenu);
    // Half a second past the five-second countdown.
    w.seconds(5.5);
    ASSERT_TRUE(w.shown("GraphicScreen"));
    // Taken after the start-up, so whatever the menu stores while starting is not counted as the
    // choice's doing.
    auto before = w.prefs().entries();

    c.choose(w);
    EXPECT_EQ(w.component<MainMenu>("MainMenu").state, c.state);
    // Exactly the elements of the new state are shown, at once.
    std::vector<std::string> expected;
    // Worked out from the elements' own conditions. For "Start" this gives StartScreen through
    // condition1 and QualityRow through condition3.
    for (const auto& s : kScreens) {
        const auto* e = w.object(s).getComponent<MainMenuElement>();
        if (e->condition1 == c.state || e->condition2 == c.state || e->condition3 == c.state)
            expected.push_back(s);
    }
    EXPECT_EQ(shownScreens(w), expected);

    auto after = w.prefs().entries();
    if (std::string(c.key).empty()) {
        EXPECT_EQ(after.size(), before.size());
    } else {
        // The written key is taken out of both lists, so that what remains must match. Speed is in
        // both, as 2.5 before and 3 after; VRMode is only in the later one, and erasing it from
        // the earlier list does nothing.
        std::erase_if(before, [&](const auto& e) { return e.key == c.key; });
        const auto written =
            std::find_if(after.begin(), after.end(), [&](const auto& e) { return e.key == c.key; });
        // Fatal, because the lines below dereference and erase the iterator.
        ASSERT_NE(written, after.end()) << c.key;
        EXPECT_EQ(written->type, c.type);
        EXPECT_EQ(written->value, c.value);
        after.erase(written);
    }
    // Fatal, because the loop indexes both lists by the size of one. It also compares them
    // position by position, so the listing must keep the same key order in both calls.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].key, before[i].key);
        EXPECT_EQ(after[i].value, before[i].value) << after[i].key << " changed";
    }
}

// GoogleTest accepts only letters, digits and underscores in these names: "auto-move on" becomes
// "auto_move_on".
INSTANTIATE_TEST_SUITE_P(MainMenu, MenuTransition, ::testing::ValuesIn(kTransitions), [](const auto& info) {
    std::string n = info.param.name;
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // may hold.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The table's graphics row checks the state and the preferences; this checks that the level
// reaches the application.
TEST(MainMenu, TheGraphicsChoiceSetsTheQualityLevel) {
    FrontendWorld w(-1);
    w.open(kMenu);
    w.seconds(5.5);
    w.call<MainMenuGraphic>("Options", "SetGraphicQualityLevel", 1);
    EXPECT_EQ(w.world.service<app::Application>().qualityLevel(), 1);
}

TEST(MainMenu, GoTakesTheBannersDownAndFiresTheLoadedInterstitial) {
    FrontendWorld w(-1);
    auto& ads = w.world.service<::hm::ads::AdsClient>();
    w.open(kMenu);
    w.seconds(5.5);
    // Fatal, since an empty list after the choice proves nothing unless both banners were up
    // before it.
    ASSERT_EQ(ads.visibleBanners().size(), 2u) << "both banners loaded and on screen";
    // Drops the start-up messages, so the ones looked for below can only come from LoadLevel.
    w.world.log().clearCaptured();
    w.call<MainMenuGo>("Options", "LoadLevel");
    EXPECT_TRUE(ads.visibleBanners().empty());
    // A hidden banner would also be missing from the visible list; these two lines require it to
    // be destroyed.
    EXPECT_TRUE(w.component<game::ads::AdMobBannerTop>("AdMobBannerTop").banner().isDestroyed());
    EXPECT_TRUE(w.component<game::ads::AdMobBannerBottom>("AdMobBannerBottom").banner().isDestroyed());
    EXPECT_TRUE(w.logged("fireInterstitial"));
    EXPECT_TRUE(w.logged("TRY to show interstitial because is ready"));
    EXPECT_EQ(shownScreens(w), std::vector<std::string>{"LevelScreen"});
}

} // namespace
} // namespace hm::test
