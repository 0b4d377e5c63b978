// The shipped VR front door, played the way a player in a viewer plays it: the head turns to a
// control and the gaze rests there. Every path of its menu, the consent screen's links and the
// switch to the flat menu.

#include "app/Bootstrap.hpp"
#include "engine/app/Application.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/xr/XrDevice.hpp"
#include "game/frontend/EyeRaycaster.hpp"
#include "game/frontend/GazeButton.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/frontend/MainMenuElement.hpp"
#include "game/frontend/MainMenuGazeMoveMode.hpp"
#include "game/frontend/MainMenuGo.hpp"
#include "game/frontend/MainMenuGraphic.hpp"
#include "game/frontend/MainMenuJoystickMovement.hpp"
#include "game/frontend/MainMenuSpeed.hpp"
#include "tests/engine/prefs/TempDir.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace hm;

namespace {

namespace fs = std::filesystem;
using game::frontend::MainMenu;

// One simulated frame. gazeAt's limit of 240 frames is its promised 4 s only at this step.
constexpr float kDt = 1.0f / 60.0f;

// Each test calls start() itself rather than using SetUp(), because the stored GDPR answer differs
// per test and has to be in place before the first frame. world() and the helpers built on it
// dereference game, so they are valid only after start().
class VRMenuScene : public ::testing::Test {
protected:
    // Builds the game on the VR menu scene and runs one frame. An empty gdpr leaves the preference
    // key absent, which is a different case from any stored number.
    void start(std::optional<int> gdpr) {
        bootstrap::RunOptions o;
        o.scene = "VRMenu";
        o.prefsPath = (dir / "prefs.db").string();
        o.cachePath = (dir / "cache").string();
        auto made = bootstrap::makeGame(o);
        ASSERT_TRUE(made.ok()) << made.error();
        game = std::move(made).value();
        world().log().capture();
        // The flat menu is another scene; a stand-in shows that the switch asks for it by name.
        auto* factory = dynamic_cast<scene::JsonSceneFactory*>(world().sceneFactory());
        // The cast gives null when the world uses another kind of scene factory. The fatal
        // assertion returns before addDocument would dereference it.
        ASSERT_NE(factory, nullptr);
        factory->addDocument("FlatMenu", R"({"scene": "FlatMenu", "objects": [{"name": "FlatMenuMarker"}]})");
        // Written before the first step, so code running from that frame on finds the answer
        // already stored.
        if (gdpr) world().service<prefs::Prefs>().setInt("GDPR", *gdpr);
        step();
    }
    // Ends the game while the temporary folder member still exists, since its preferences and
    // cache paths point into it.
    void TearDown() override { game.reset(); }

    core::World& world() { return game->world(); }
    void step(int frames = 1) { world().run(frames, kDt); }
    // Adding 0.5 rounds to the nearest frame. kDt is a float slightly above 1/60, so 3.0 / kDt
    // falls just short of 180 and plain truncation would run 179 frames.
    void seconds(double s) { step(static_cast<int>(s / kDt + 0.5)); }
    // Without a menu object the result is a text that equals no state name, so a comparison fails
    // with a readable message instead of dereferencing null.
    std::string state() {
        core::SceneObject* o = world().find("MainMenu");
        return o ? o->getComponent<MainMenu>()->state : "<no menu>";
    }
    bool shown(std::string_view name) { return world().find(name) != nullptr; }
    /// Turns the head to a control and holds the gaze there until `done()`, at most 4 s.
    template <class F> bool gazeAt(std::string_view control, F done) {
        // The control is looked up and aimed at once, before the loop. The head does not follow it
        // if it moves later, and the pointer is not used again, so a step may destroy the control,
        // as the switch to the flat menu does.
        core::SceneObject* o = world().find(control);
        if (!o) {
            ADD_FAILURE() << control << " is not on screen";
            return false;
        }
        auto& xr = world().service<xr::XrDevice>();
        xr.releaseGaze();
        // The control's world position is worked out for the event system's current screen size. A
        // failed lookAt is recorded, but the loop still runs.
        EXPECT_TRUE(xr.lookAt(ui::worldCenterOf(*o, world().service<ui::EventSystem>().screenSize())));
        // done() is asked only after a step, so a condition that already holds still costs one
        // frame. On success the gaze is left resting where it was, and tests that wait afterwards
        // rely on that to check a held gaze.
        for (int i = 0; i < 240; ++i) {
            step();
            if (done()) return true;
        }
        ADD_FAILURE() << "gazing at " << control << " did not get there";
        return false;
    }
    // Success means the menu reached nextState, not merely that the control reacted. Tests wrap
    // this in ASSERT_TRUE because each later press needs the state the previous one led to.
    bool press(std::string_view control, const std::string& nextState) {
        return gazeAt(control, [&] { return state() == nextState; });
    }
    /// Past the menu's five-second countdown.
    void countdown() {
        // 5.2 s is 312 frames, 12 more than the countdown's 300, so the check does not depend on
        // the exact frame in which it ends.
        seconds(5.2);
        ASSERT_EQ(state(), "Graphic");
        ASSERT_FALSE(shown("Loading"));
    }
    prefs::Prefs& prefs() { return world().service<prefs::Prefs>(); }

    // Declaration order matters: dir is initialised from tmp, so tmp has to come first.
    test::TempDir tmp;
    fs::path dir = tmp.path();
    std::unique_ptr<bootstrap::Game> game;
};

// Checks the scene's data without playing it: the states that elements answer to are gathered in
// one set, the states that options lead to in another, and the second has to lie within the first.
TEST_F(VRMenuScene, EveryStateTheCodeNamesHasItsElementsAndBothGazeKindsAreUsed) {
    start(-1);
    std::set<std::string> conditions, next;
    std::size_t onCanvas = 0, onColliders = 0, eyeRaycasters = 0;
    for (core::Scene* s : world().openScenes())
        for (const auto& root : s->roots())
            root->forEachInTree([&](core::SceneObject& o) {
                // An element has three condition slots. Empty ones are skipped so that an empty
                // string does not count as a state.
                if (auto* e = o.getComponent<game::frontend::MainMenuElement>())
                    for (const auto* c : {&e->condition1, &e->condition2, &e->condition3})
                        if (!c->empty()) conditions.insert(*c);
                // Unlike the conditions, newState is inserted even when empty. As conditions never
                // holds an empty string, an option without a next state fails the check below.
                if (auto* g = o.getComponent<game::frontend::MainMenuGraphic>()) next.insert(g->newState);
                if (auto* g = o.getComponent<game::frontend::MainMenuGazeMoveMode>())
                    next.insert(g->newState);
                if (auto* g = o.getComponent<game::frontend::MainMenuJoystickMovement>())
                    next.insert(g->newState);
                if (auto* g = o.getComponent<game::frontend::MainMenuSpeed>()) next.insert(g->newState);
                if (auto* g = o.getComponent<game::frontend::MainMenuGo>()) next.insert(g->newState);
                // A gaze button with a collider on the same object counts as a collider target,
                // and one without counts as a canvas target. Both totals must be above zero.
                if (o.getComponent<game::frontend::GazeButton>())
                    ++(o.getComponent<physics::Collider>() ? onColliders : onCanvas);
                eyeRaycasters += o.getComponent<game::frontend::EyeRaycaster>() != nullptr;
            });
    for (const char* s : {"Start", "Graphic", "MoveMode", "GazeMoveMode", "JoystickMovement", "Go"})
        EXPECT_TRUE(conditions.count(s)) << "no element for " << s;
    for (const auto& s : next)
        EXPECT_TRUE(conditions.count(s)) << "no element for the option's next state " << s;
    EXPECT_EQ(eyeRaycasters, 1u);
    EXPECT_GT(onCanvas, 0u);
    EXPECT_GT(onColliders, 0u);
}

TEST_F(VRMenuScene, TheConsentLinksOpenTheirPagesByGaze) {
    // No stored answer at all, so the consent question comes up. The last check, that the key is
    // still absent, depends on this start.
    start(std::nullopt);
    ASSERT_TRUE(shown("Europe Button"));
    ASSERT_TRUE(gazeAt("Europe Button", [&] { return shown("Privacy Link"); }));
    auto& app = world().service<app::Application>();
    ASSERT_TRUE(gazeAt("Privacy Link", [&] { return !app.openedUrls().empty(); }));
    EXPECT_TRUE(app.openedUrls().back().ends_with("/privacy/privacy_policy.html"));
    // openedUrls() accumulates, so the second page is recognised by the count reaching 2, with the
    // first still in the list.
    ASSERT_TRUE(gazeAt("Ad Policy Link", [&] { return app.openedUrls().size() == 2; }));
    EXPECT_TRUE(app.openedUrls().back().ends_with("/about/company/user-consent-policy/"));
    // The gaze stays on the second link for 180 more frames. A link that fired again during a held
    // gaze would raise the count above 2.
    seconds(3.0);
    EXPECT_EQ(app.openedUrls().size(), 2u) << "one page per dwell";
    EXPECT_FALSE(prefs().hasKey("GDPR")) << "the links answer nothing";
}

TEST_F(VRMenuScene, TheJoystickPathAndTheWayOnFromABackToStart) {
    start(-1);
    countdown();
    ASSERT_TRUE(press("Low Button", "VRMode"));
    ASSERT_TRUE(press("VR On Button", "MoveMode"));
    ASSERT_TRUE(press("Move Back Button", "Start"));
    EXPECT_TRUE(shown("Start Title"));
    EXPECT_TRUE(shown("Medium Button")) << "the start screen offers the way on";
    // The head still points where Move Back Button was, so this wait shows that the gaze which
    // caused the return does not also choose something on the start screen.
    seconds(3.0);
    EXPECT_EQ(state(), "Start") << "a held gaze presses nothing by itself";
    ASSERT_TRUE(press("Medium Button", "VRMode"));
    // Low was chosen on the first pass, so this also shows that a second choice takes effect after
    // going back.
    EXPECT_EQ(world().service<app::Application>().qualityLevel(), 2);
    ASSERT_TRUE(press("VR On Button", "MoveMode"));
    ASSERT_TRUE(press("Joystick Move Button", "JoystickMovement"));
    ASSERT_TRUE(press("Joystick Continue Button", "Speed"));
    ASSERT_TRUE(press("Fast Button", "Go"));
    // The default of -1 differs from each expected value, so a key that was never written fails.
    // With a default of 0, a missing AutoMove would pass unnoticed.
    EXPECT_EQ(prefs().getInt("VRMode", -1), 1);
    EXPECT_EQ(prefs().getInt("MoveMode", -1), 2);
    EXPECT_EQ(prefs().getInt("AutoMove", -1), 0);
    EXPECT_FLOAT_EQ(prefs().getFloat("Speed", -1.0f), 3.0f);
}

TEST_F(VRMenuScene, VrOffGoesStraightToGoAndKeepsTheMovementChoices) {
    start(-1);
    // Values stored beforehand, so the checks at the end can tell that the VR off path left them
    // alone.
    prefs().setInt("MoveMode", 2);
    prefs().setFloat("Speed", 3.0f);
    countdown();
    ASSERT_TRUE(press("Ultra Button", "VRMode"));
    ASSERT_TRUE(press("VR Off Button", "Go"));
    seconds(3.0);
    EXPECT_EQ(state(), "Go") << "Play is nowhere near where VR off was";
    EXPECT_EQ(prefs().getInt("VRMode", -1), 0);
    EXPECT_EQ(prefs().getInt("MoveMode", -1), 2);
    EXPECT_FLOAT_EQ(prefs().getFloat("Speed", -1.0f), 3.0f);
    ASSERT_TRUE(press("Start Over Button", "Start"));
}

TEST_F(VRMenuScene, TheAdSettingsEntryReopensTheChoiceForPlayersWhoConsented) {
    start(1);
    EXPECT_FALSE(shown("Consent")) << "answered before: no question";
    countdown();
    ASSERT_TRUE(gazeAt("Ad Settings Button", [&] { return shown("Consent"); }));
    EXPECT_TRUE(shown("Non-personalised Button"));
    EXPECT_FALSE(shown("Europe Button"));
    ASSERT_TRUE(gazeAt("Non-personalised Button", [&] { return !shown("Consent"); }));
    // The test began with 1 stored, so -1 shows that the new choice replaced the old answer.
    EXPECT_EQ(prefs().getInt("GDPR"), -1);
    EXPECT_EQ(state(), "Graphic") << "the menu stays where it was";
}

TEST_F(VRMenuScene, TheFlatMenuSignSwitchesToTheFlatMenuScene) {
    start(-1);
    countdown();
    ASSERT_TRUE(shown("Flat Menu Sign"));
    // The wait looks for the scene rather than a menu state, because the menu goes away with its
    // scene. The check after it shows that the flat menu replaced the VR menu instead of loading
    // beside it.
    ASSERT_TRUE(gazeAt("Flat Menu Sign", [&] { return world().findScene("FlatMenu") != nullptr; }));
    EXPECT_EQ(world().findScene("VRMenu"), nullptr);
}

} // namespace
