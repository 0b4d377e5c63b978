/*
 * Checks how the VR display is switched on and off, and how preference keys and their defaults
 * behave. A switch has two halves: the device name is requested at once and loaded when the next
 * frame begins, while a routine on the calling component sets the enabled flag afterwards. The
 * VrSwitch tests step a small world frame by frame and compare the requested name, the loaded name
 * and the flag, including two switches in one frame and an owner that is destroyed midway. The
 * PrefKeys tests read an empty store, where a read returns the default its caller passes, and then
 * one with stored values.
 */
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/xr/XrDevice.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/foundation/VrSwitch.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace hm {
namespace {

// A scene-entry component that switches the display mode the way the game's components do.
class Switcher : public game::foundation::VrSwitchBehaviour {
    HM_COMPONENT(Switcher)
public:
    void enable() { EnableVR(); }
    void disable() { DisableVR(); }
    // The routine is started on this component and so depends on it: if the owner is destroyed,
    // the rest of the switch does not run.
    void load(const std::string& device, bool on) { startRoutine(LoadDevice(device, on)); }

    // Set by a test: run once in the next per-frame update, i.e. inside a frame as game code does.
    std::function<void(Switcher&)> inNextUpdate;
    void onUpdate() override {
        // The slot is emptied before the call, so the function runs once, and it lives in a local
        // while it runs, even if it destroys this component's object.
        if (auto f = std::exchange(inNextUpdate, nullptr)) f(*this);
    }
};

// Records the VR flag at the end of every frame (late update runs after routines).
class FlagProbe : public core::Behaviour {
    HM_COMPONENT(FlagProbe)
public:
    std::vector<bool> seen;
    void onLateUpdate() override { seen.push_back(world().service<xr::XrDevice>().enabled()); }
};

// The info is built on the first call and kept in a function-local static, so the returned
// reference stays valid for later callers.
const reflect::TypeInfo& FlagProbe::staticType() {
    static const auto info = reflect::TypeBuilder<FlagProbe>("FlagProbe").build();
    return info;
}

const reflect::TypeInfo& Switcher::staticType() {
    static const auto info = reflect::TypeBuilder<Switcher>("Switcher").build();
    return info;
}

constexpr float kDt = 1.0f / 60.0f;

// The world must stay the first member: the references below are initialised from it in
// declaration order. The step in the constructor gets the components past their first frame before
// a test uses them.
struct Fixture {
    core::World world;
    xr::XrDevice& xr = world.service<xr::XrDevice>();
    core::Scene& scene = world.openScene(std::make_unique<core::Scene>("Level"));
    Switcher& a = scene.createObject("A").addComponent<Switcher>();
    Switcher& b = scene.createObject("B").addComponent<Switcher>();
    Fixture() { world.step(kDt); }
    // Start with "cardboard" loaded and VR on, as inside a level.
    void enterVr() {
        a.enable();
        world.step(kDt);
        world.step(kDt);
        ASSERT_EQ(xr.loadedDeviceName(), "cardboard");
        ASSERT_TRUE(xr.enabled());
    }
};

TEST(VrSwitch, DisableFlipsTheFlagInTheNextFrameNotThisOne) {
    Fixture f;
    f.enterVr();
    auto& probe = f.scene.createObject("Probe").addComponent<FlagProbe>();
    f.world.step(kDt);
    // Drops what the probe saw while settling in, so the list ends up with exactly the two frames
    // under test.
    probe.seen.clear();
    // Runs inside the frame's update, after the device layer has had its turn at the frame's
    // beginning. A direct call between two steps would be picked up by the very next step and hide
    // the one-frame delay.
    f.a.inNextUpdate = [](Switcher& s) { s.disable(); };
    f.world.step(kDt);
    EXPECT_EQ(f.xr.requestedDeviceName(), "");
    EXPECT_EQ(f.xr.loadedDeviceName(), "cardboard") << "the device layer loads at the next frame begin";
    f.world.step(kDt);
    EXPECT_EQ(f.xr.loadedDeviceName(), "");
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, false})) << "same frame: flag untouched; next frame: off";
    EXPECT_EQ(f.a.runningRoutines(), 0u) << "the switch ends after setting the flag";
}

TEST(VrSwitch, EnableWhenAlreadyEnabledChangesNothingVisible) {
    Fixture f;
    f.enterVr();
    // Capturing starts only after VR is on, so the empty log speaks for the second enable alone.
    f.world.log().capture();
    f.a.enable();
    EXPECT_EQ(f.xr.requestedDeviceName(), "cardboard");
    f.world.step(kDt);
    EXPECT_EQ(f.xr.loadedDeviceName(), "cardboard");
    EXPECT_TRUE(f.xr.enabled());
    EXPECT_TRUE(f.world.log().lines().empty());
}

// Switches started in one frame resolve in start order: the last one decides both values.
struct SameFrameCase {
    const char* name;
    bool firstEnables, secondEnables;
    const char* device;
    bool enabled;
};

class VrSwitchSameFrame : public ::testing::TestWithParam<SameFrameCase> {};

// Both switches are requested between frames by different components, so one step settles both. In
// the second case the disable overwrites the requested "cardboard" with an empty name, and its
// routine also sets the flag last.
TEST_P(VrSwitchSameFrame, LastStartedWins) {
    const auto& c = GetParam();
    Fixture f;
    c.firstEnables ? f.a.enable() : f.a.disable();
    c.secondEnables ? f.b.enable() : f.b.disable();
    f.world.step(kDt);
    EXPECT_EQ(f.xr.loadedDeviceName(), c.device);
    EXPECT_EQ(f.xr.enabled(), c.enabled);
}

// The generator takes each case's own name, giving test names such as
// Order/VrSwitchSameFrame.LastStartedWins/DisableThenEnable.
INSTANTIATE_TEST_SUITE_P(Order, VrSwitchSameFrame,
                         ::testing::Values(SameFrameCase{"DisableThenEnable", false, true, "cardboard", true},
                                           SameFrameCase{"EnableThenDisable", true, false, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VrSwitch, OwnerDestroyedInTheStartingFrameChangesTheDeviceButNotTheFlag) {
    Fixture f;
    f.enterVr();
    // The order matters: the device request is already made when the object goes, but the routine
    // that would clear the flag goes with it. VR therefore stays enabled with no device loaded.
    f.b.inNextUpdate = [](Switcher& s) {
        s.disable();
        s.world().destroy(s.object()); // e.g. its scene replaced in the same frame
    };
    // A normal switch needs two steps from here, so a flag still set after three is not merely
    // late.
    f.world.step(kDt);
    f.world.step(kDt);
    f.world.step(kDt);
    EXPECT_EQ(f.xr.loadedDeviceName(), "");
    EXPECT_TRUE(f.xr.enabled());
}

TEST(VrSwitch, AnyDeviceNameAndFlagPairGoesThroughUnchecked) {
    Fixture f;
    // Pairs a real device with a cleared flag, which neither EnableVR nor DisableVR does.
    f.a.load("cardboard", false);
    f.world.step(kDt);
    EXPECT_EQ(f.xr.loadedDeviceName(), "cardboard");
    EXPECT_FALSE(f.xr.enabled());
}

TEST(PrefKeys, NoticeKeyIsPrefixAndVersionWithNoSeparator) {
    EXPECT_EQ(game::foundation::prefkeys::noticeKey("1.4"), "NOTICE1.4");
    EXPECT_EQ(game::foundation::prefkeys::noticeKey(""), "NOTICE");
}

TEST(PrefKeys, SchemaNamesAreUniqueAndFreshInstallReadsTheDocumentedDefaults) {
    std::set<std::string_view> names;
    // insert reports false for a name that is already in the set, so a repeated key fails and is
    // printed.
    for (const auto& k : game::foundation::prefkeys::kSchema)
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    // The key constants are string views, while the store is read with std::string.
    auto key = [](std::string_view k) { return std::string(k); };
    // The settings screen shows VR off while the first-person movement walks with gaze on.
    EXPECT_EQ(
        prefs.getInt(key(game::foundation::prefkeys::kVrPref), game::foundation::prefkeys::kVrPrefDefault),
        0);
    // The same key as above with another default. Nothing is stored, so the two readers get 0 and
    // 1; once a value is stored, both would see that one.
    EXPECT_EQ(prefs.getInt(key(game::foundation::prefkeys::kVrPref),
                           game::foundation::prefkeys::kVrPrefMovementDefault),
              1);
    // The default level is a factor: 1 x 300 gives 300.
    EXPECT_EQ(prefs.getInt(key(game::foundation::prefkeys::kHealthLevel),
                           game::foundation::prefkeys::kHealthLevelDefault) *
                  300,
              300);
    EXPECT_EQ(prefs.getInt(key(game::foundation::prefkeys::kQualityLevel),
                           game::foundation::prefkeys::kQualityLevelDefault),
              5);
    EXPECT_EQ(prefs.getInt(key(game::foundation::prefkeys::kFirstRun),
                           game::foundation::prefkeys::kFirstRunDefault),
              1);
    EXPECT_EQ(
        prefs.getFloat(key(game::foundation::prefkeys::kSpeed), game::foundation::prefkeys::kSpeedDefault),
        1.0f);
}

TEST(PrefKeys, ANewVersionShowsItsNoticeAgainWhileOtherKeysCarryOver) {
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    prefs.setInt(game::foundation::prefkeys::noticeKey("1.4"), 1);
    prefs.setInt(std::string(game::foundation::prefkeys::kFirstRun), 0);
    prefs.setFloat(std::string(game::foundation::prefkeys::kMoney), 200.0f);
    // The version is part of the key, so the 1 stored under NOTICE1.4 is not found under NOTICE1.5
    // and the default 0 comes back. The keys below carry no version and keep their values.
    EXPECT_EQ(prefs.getInt(game::foundation::prefkeys::noticeKey("1.5"),
                           game::foundation::prefkeys::kNoticeDefault),
              0);
    EXPECT_EQ(prefs.getInt(std::string(game::foundation::prefkeys::kFirstRun),
                           game::foundation::prefkeys::kFirstRunDefault),
              0);
    EXPECT_EQ(prefs.getFloat(std::string(game::foundation::prefkeys::kMoney)), 200.0f);
}

} // namespace
} // namespace hm
