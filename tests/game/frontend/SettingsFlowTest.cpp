// The flat menu's settings flow: the menu manager's start (VR off, the stored language, the
// language screen skipped), its operations, the settings screen's toggles and their sprites, and
// the summary's rows.

#include "engine/app/Application.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Localization.hpp"
#include "engine/ui/MenuStateMachine.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/XrDevice.hpp"
#include "game/frontend/MenuManager.hpp"
#include "game/frontend/PolicyPages.hpp"
#include "game/frontend/Register.hpp"
#include "game/frontend/SETTINGS.hpp"
#include "game/frontend/SETTINGS_SUMMARY.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace hm;
using game::frontend::MenuManager;
using game::frontend::SETTINGS;

namespace {

// The length of a frame. The tests below count frames, not seconds.
constexpr float kDt = 1.0f / 60.0f;

// Builds the whole flat menu as one scene. The state machine and the manager share the "Menu"
// object, and each state has a child object with the same name. Only LANGUAGE, the initial state,
// starts active, so the settings and summary components first come to life when a test or the
// manager moves to their state.
std::string flatMenu(bool debugMode) {
    std::string toggles;
    // Makes the six quality buttons, "@q0" to "@q5", whose number is the level they stand for.
    // Each ends in a comma because the VR and gamepad buttons follow in the same array.
    for (int i = 0; i < 6; ++i)
        toggles += R"({"id": "q)" + std::to_string(i) + R"(", "name": "Quality)" + std::to_string(i) +
                   R"(", "components": [{"type": "Image"}]},)";
    return R"({"scene": "Flat", "assets": {"sprite:Default": {}, "sprite:Selected": {}}, "objects": [
      {"id": "menu", "name": "Menu", "components": [
          {"type": "MenuStateMachine", "fields": {"initialState": "LANGUAGE"}},
          {"type": "MenuManager", "fields": {"menuStateMachine": "@menu/MenuStateMachine", "debugMode": )" +
           std::string(debugMode ? "true" : "false") + R"(}}],
       "children": [
        {"name": "LANGUAGE"},
        {"name": "GDPR_SETTINGS", "active": false, "components": [
            {"type": "GDPR_SETTINGS", "fields": {"menuStateMachine": "@menu/MenuStateMachine"}}]},
        {"name": "NOTICE", "active": false},
        {"name": "SETTINGS", "active": false, "components": [{"type": "SETTINGS", "fields": {
            "settingsStateMachine": "@menu/MenuStateMachine",
            "qualityLevelButtons": ["@q0", "@q1", "@q2", "@q3", "@q4", "@q5"],
            "buttonDefaultSprite": "sprite:Default", "buttonSelectedSprite": "sprite:Selected",
            "VRButtonOn": "@vrOn", "VRButtonOff": "@vrOff", "GamepadButtonOn": "@padOn", "GamepadButtonOff": "@padOff"}}],
         "children": [)" +
           toggles + R"(
            {"id": "vrOn", "name": "VROn", "components": [{"type": "Image"}]},
            {"id": "vrOff", "name": "VROff", "components": [{"type": "Image"}]},
            {"id": "padOn", "name": "PadOn", "components": [{"type": "Image"}]},
            {"id": "padOff", "name": "PadOff", "components": [{"type": "Image"}]}]},
        {"name": "SETTINGS_SUMMARY", "active": false, "components": [{"type": "SETTINGS_SUMMARY", "fields": {
            "VRRow": "@vrRow", "GyroscopeRow": "@gyroRow", "GamepadRow": "@padRow"}}],
         "children": [{"id": "vrRow", "name": "VRRow"}, {"id": "gyroRow", "name": "GyroRow"},
                      {"id": "padRow", "name": "PadRow"}]}
       ]}
    ]})";
}

// A world with the flat menu open. The constructor opens the scene but runs no frame, so a test
// has to call step() once before the manager has started.
struct FlatWorld {
    core::World world;
    // The before callback runs after the types are registered and before the scene opens. Stored
    // preferences and device state must be set there to be in place when the components start.
    explicit FlatWorld(const std::function<void(FlatWorld&)>& before = {}, bool debugMode = false) {
        ui::registerTypes(world.types());
        game::frontend::registerTypes(world.types());
        world.log().capture();
        // An empty std::function throws when called, and the default argument is an empty one.
        if (before) before(*this);
        auto opened = scene::openSceneFromString(world, flatMenu(debugMode), "flat.scene.json");
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
    }
    prefs::Prefs& prefs() { return world.service<prefs::Prefs>(); }
    void step(int frames = 1) { world.run(frames, kDt); }
    // Finds inactive objects too, which the summary test needs for its hidden rows. Gives null
    // when no open scene has the name.
    core::SceneObject* object(std::string_view name) {
        for (core::Scene* s : world.openScenes())
            if (core::SceneObject* o = s->findAny(name)) return o;
        return nullptr;
    }
    template <class T> T& component(std::string_view name) { return *object(name)->getComponent<T>(); }
    MenuManager& manager() { return component<MenuManager>("Menu"); }
    SETTINGS& settings() { return component<SETTINGS>("SETTINGS"); }
    // The state machine's own state, not which child object is active.
    std::string screen() { return component<ui::MenuStateMachine>("Menu").currentState(); }
    /// "S" for the selected sprite, "d" for the default one, "-" for none, per button.
    std::string looks(std::initializer_list<const char*> names) {
        // One letter per name, in the order given, so a string can be read as a row of buttons.
        std::string out;
        for (const char* n : names) {
            const auto& sprite = component<ui::Image>(n).sprite;
            // Compared with the sprite the settings component itself holds for "selected";
            // whatever other sprite a button has counts as the default.
            out += !sprite ? '-' : sprite == settings().buttonSelectedSprite ? 'S' : 'd';
        }
        return out;
    }
    // The position of the "S" is the marked level: "ddSddd" is level 2, and "dddddd" means none is
    // marked.
    std::string quality() {
        return looks({"Quality0", "Quality1", "Quality2", "Quality3", "Quality4", "Quality5"});
    }
};

} // namespace

// A device is loaded and enabled before the scene opens, so that there is something to switch off.
// The two steps are kept apart because the test is about the order: first the empty device is
// requested, with VR still enabled, and only on the next frame is VR disabled.
TEST(MenuManager, FirstStartShowsTheLanguageScreenWithVrOffOneFrameLater) {
    FlatWorld w([](FlatWorld& f) {
        f.world.service<xr::XrDevice>().loadDevice("cardboard");
        f.world.service<xr::XrDevice>().setEnabled(true);
    });
    auto& xr = w.world.service<xr::XrDevice>();
    w.step(); // the manager starts: the empty device is asked for...
    EXPECT_EQ(xr.requestedDeviceName(), "");
    EXPECT_TRUE(xr.enabled());
    w.step(); // ...and VR is off a frame later
    EXPECT_FALSE(xr.enabled());
    EXPECT_EQ(w.screen(), "LANGUAGE");
    EXPECT_EQ(w.world.service<ui::Localization>().currentLanguage(), "English");
}

TEST(MenuManager, AStoredLanguageIsRestoredAndTheLanguageScreenSkipped) {
    // What is stored before the start, and the screen and language it must lead to. An empty
    // optional leaves the key out of the preferences altogether, which is not the same as storing
    // some value.
    struct Case {
        const char* name;
        std::optional<std::string> language;
        std::optional<int> gdpr;
        bool debugMode;
        std::string screen;
        std::string current;
    };
    // The language is looked at first: with none stored the menu stays on LANGUAGE even though
    // consent is 1. With a language, the consent decides: -1 and 2 lead on to NOTICE, while 7 or
    // nothing at all leads to GDPR_SETTINGS. In debug mode the stored German is not even restored,
    // so the current language stays English.
    const Case cases[] = {
        {"no language stored", std::nullopt, 1, false, "LANGUAGE", "English"},
        {"language, no consent yet", "German", std::nullopt, false, "GDPR_SETTINGS", "German"},
        {"language and consent", "German", -1, false, "NOTICE", "German"},
        {"consent 2 counts as answered", "English", 2, false, "NOTICE", "English"},
        {"a value that is no answer", "German", 7, false, "GDPR_SETTINGS", "German"},
        {"debug mode ignores the language", "German", 1, true, "LANGUAGE", "English"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh world, so no preference carries over from the one before.
        FlatWorld w(
            [&](FlatWorld& f) {
                if (c.language) f.prefs().setString("PrefLanguage", *c.language);
                if (c.gdpr) f.prefs().setInt("GDPR", *c.gdpr);
            },
            c.debugMode);
        // One frame is enough: the manager restores the language and picks the screen as it
        // starts.
        w.step();
        EXPECT_EQ(w.screen(), c.screen);
        EXPECT_EQ(w.world.service<ui::Localization>().currentLanguage(), c.current);
    }
}

TEST(MenuManager, OperationsStoreTheLanguageAndConsentAndOpenPagesQuitAndLoad) {
    FlatWorld w;
    w.step();
    bool changed = false;
    // The listener sets a local flag by reference. No frame is run between setLanguage and the
    // check, so the notice has to arrive within the call itself.
    w.world.service<ui::Localization>().addListener([&] { changed = true; });
    w.manager().setLanguage("German");
    EXPECT_TRUE(changed) << "texts on screen follow at once";
    EXPECT_EQ(w.prefs().getString("PrefLanguage"), "German");
    w.manager().setGDPR(-1);
    EXPECT_EQ(w.prefs().getInt("GDPR"), -1);
    w.manager().setState("SETTINGS");
    EXPECT_EQ(w.screen(), "SETTINGS");

    // The page's address is this base followed by a fixed path, so the test sets a base of its own
    // to know the whole result.
    w.world.service<game::frontend::PolicyPages>().makerSite = "https://maker.example";
    w.manager().privacyPolicyRedirect();
    auto& app = w.world.service<app::Application>();
    EXPECT_EQ(app.openedUrls(),
              std::vector<std::string>{"https://maker.example/privacy/privacy_policy.html"});
    // Checked first, so that the request seen below can only come from applicationQuit.
    EXPECT_FALSE(app.quitRequested());
    w.manager().applicationQuit();
    EXPECT_TRUE(app.quitRequested());
}

TEST(Settings, ShowsTheStoredChoicesWithTheSelectedSprite) {
    struct Case {
        // An empty optional means the preference was never stored.
        std::optional<int> quality, vr, pad;
        std::string qualityLooks, vrLooks, padLooks;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "dddddS", "dS", "dS"}, // fresh: level 5, VR off, pad off
        {0, 1, 1, "Sddddd", "Sd", "Sd"},
        {2, 0, 0, "ddSddd", "dS", "dS"},
        {3, 2, -1, "dddSdd", "dS", "dS"}, // only 1 means on
        {6, 1, 0, "dddddd", "Sd", "dS"},  // a level with no button marks none
        {-1, 0, 1, "dddddd", "dS", "Sd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qualityLooks + " " + c.vrLooks + " " + c.padLooks);
        FlatWorld w([&](FlatWorld& f) {
            if (c.quality) f.prefs().setInt("qualityLevelPref", *c.quality);
            if (c.vr) f.prefs().setInt("VRPref", *c.vr);
            if (c.pad) f.prefs().setInt("GamepadPref", *c.pad);
        });
        // The manager has to start before the state is changed, since its start picks a screen
        // itself. After setState no further frame is run: the settings screen draws its marks as
        // it is shown.
        w.step();
        w.manager().setState("SETTINGS");
        EXPECT_EQ(w.quality(), c.qualityLooks);
        EXPECT_EQ(w.looks({"VROn", "VROff"}), c.vrLooks);
        EXPECT_EQ(w.looks({"PadOn", "PadOff"}), c.padLooks);
        // The field keeps the stored number as it is, even where no button matches: 6 stays 6 and
        // -1 stays -1. Only a missing preference becomes 5.
        EXPECT_EQ(w.settings().qualityLevelPref, c.quality.value_or(5));
    }
}

// Covers both halves of a quality change: the level is applied and stored at once, but the new
// mark is drawn only when the screen is next shown.
TEST(Settings, ChangingTheQualityClearsTheMarksUntilTheScreenIsShownAgain) {
    FlatWorld w;
    w.step();
    w.manager().setState("SETTINGS");
    // The log is compared as a whole list below, so lines from the start would make it fail.
    w.world.log().clearCaptured();
    w.settings().changeGraphicLevel(2);
    auto& app = w.world.service<app::Application>();
    EXPECT_EQ(app.qualityLevel(), 2);
    EXPECT_EQ(w.prefs().getInt("qualityLevelPref"), 2);
    EXPECT_EQ(w.settings().qualityLevelPref, 2);
    EXPECT_EQ(w.world.log().texts(), (std::vector<std::string>{"QualitySettings 2", "qualityLevelPref 2"}));
    // No button is marked here, not even the one just chosen.
    EXPECT_EQ(w.quality(), "dddddd");
    // Leaving for another state and coming back is what shows the screen again; the mark is then
    // drawn for the stored level 2.
    w.manager().setState("SETTINGS_SUMMARY");
    w.manager().setState("SETTINGS");
    EXPECT_EQ(w.quality(), "ddSddd");
}

// Unlike the quality buttons, these two pairs are redrawn within the call, so the looks are read
// without leaving the screen or running a frame.
TEST(Settings, VrAndGamepadTogglesStoreAndRedrawAtOnce) {
    FlatWorld w;
    w.step();
    w.manager().setState("SETTINGS");
    auto& s = w.settings();
    s.changeVRMode(1);
    EXPECT_EQ(w.prefs().getInt("VRPref"), 1);
    EXPECT_EQ(w.looks({"VROn", "VROff"}), "Sd");
    s.changeVRMode(0);
    EXPECT_EQ(w.prefs().getInt("VRPref"), 0);
    EXPECT_EQ(w.looks({"VROn", "VROff"}), "dS");
    s.changeGamepadMode(1);
    EXPECT_EQ(w.prefs().getInt("GamepadPref"), 1);
    EXPECT_EQ(w.looks({"PadOn", "PadOff"}), "Sd");
    // Nothing has stored a quality level in this test, so the mark is still the one for the
    // default level 5.
    EXPECT_EQ(w.quality(), "dddddS") << "the other groups stay as they were";
    // Goes through the settings component, and the result is read from the state machine on
    // "Menu", which the scene wires to it.
    s.setState("SETTINGS_SUMMARY");
    EXPECT_EQ(w.screen(), "SETTINGS_SUMMARY");
}

// The VR and gamepad rows each follow their own preference, and only the value 1 shows them. The
// gyroscope row needs two things, VR at 1 and no gyroscope: VR 1 without one shows it, VR 0
// without one does not.
TEST(SettingsSummary, ShowsTheRowsForVrTheMissingGyroscopeAndTheGamepad) {
    struct Case {
        std::optional<int> vr, pad;
        bool gyroscope;
        bool vrRow, gyroRow, padRow;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, false, false, false},
        {1, 0, false, true, true, false},  // VR on a phone without a gyroscope
        {1, 0, true, true, false, false},  // VR on a phone with one
        {0, 1, false, false, false, true}, // VR off: no gyroscope row even without one
        {1, 1, false, true, true, true},
        {2, 2, false, false, false, false},
    };
    for (const auto& c : cases) {
        // In the trace, -9 stands for a preference that is not stored; no case uses it as a value.
        SCOPED_TRACE(testing::Message() << "VR " << c.vr.value_or(-9) << " pad " << c.pad.value_or(-9)
                                        << " gyro " << c.gyroscope);
        FlatWorld w([&](FlatWorld& f) {
            if (c.vr) f.prefs().setInt("VRPref", *c.vr);
            if (c.pad) f.prefs().setInt("GamepadPref", *c.pad);
            // Set before the scene opens, like the preferences, so the summary finds it in place
            // when it is shown.
            f.world.service<input::Input>().setGyroscopePresent(c.gyroscope);
        });
        w.step();
        w.manager().setState("SETTINGS_SUMMARY");
        // The scene leaves all three rows active, so a false here means the summary has switched
        // the row off.
        EXPECT_EQ(w.object("VRRow")->activeSelf(), c.vrRow);
        EXPECT_EQ(w.object("GyroRow")->activeSelf(), c.gyroRow);
        EXPECT_EQ(w.object("PadRow")->activeSelf(), c.padRow);
    }
}
