// A level's StageManager and the naval level's Game: the level start (movement-mode override,
// the rig, VR on) and the way back to the menu (VR off, the interstitial, the menu scene from
// the catalogue), against content on disk read through a file:// catalogue.

#include "game/frontend/StageManager.hpp"

#include "engine/ads/AdsClient.hpp"
#include "engine/ads/SimulatedAdNetwork.hpp"
#include "engine/catalogue/Catalogue.hpp"
#include "engine/catalogue/CatalogueData.hpp"
#include "engine/web/AssetBundle.hpp"
#include "engine/web/Sha256.hpp"
#include "game/ads/AdMobInterstitial.hpp"
#include "game/frontend/Game.hpp"
#include "tests/engine/web/TestServers.hpp"
#include "tests/game/frontend/LevelFixture.hpp"

#include <optional>

namespace hm {
namespace {

using Lines = std::vector<std::string>;
using test::TempDir;

// The menu scene as content: one bundle and a catalogue, the way hm-content lays them out.
void writeMenuContent(const std::filesystem::path& root) {
    // The bundle is serialised first because the catalogue has to describe the exact bytes that
    // end up on disk. The size, the SHA-256 and the written file all come from the same `bytes`,
    // so changing the scene text needs no other edit here.
    web::BundleContents c;
    c.name = "b_VRMenu";
    const std::string path = "scenes/VRMenu.scene.json";
    c.scenes = {{path, R"({"scene": "VRMenu", "objects": [{"name": "MenuMarker"}]})"}};
    auto bytes = web::writeBundle(c).value();
    catalogue::BundleInfo b;
    b.name = c.name;
    b.file = "VRMenu.bundle";
    b.size = static_cast<std::int64_t>(bytes.size());
    b.sha256 = web::sha256Hex(std::span<const std::uint8_t>(bytes));
    // The location starts with the load path placeholder instead of a real folder. Level gives the
    // catalogue its own temporary folder through setLoadPath, so the same content works wherever
    // that folder lies.
    b.location = std::string(catalogue::kLoadPathPlaceholder) + "/" + b.file;
    catalogue::CatalogueData cat;
    cat.bundles.push_back(b);
    // This entry is what "catalogue:VRMenu" in levelScene refers to. It names the scene path
    // inside the bundle and the bundle itself, and both reuse the variables the bundle was built
    // from, so they can't drift apart.
    cat.entries.push_back({"VRMenu", "VRMenu", path, {"Scenes"}, c.name, {}});
    test::writeAll(root / b.file, std::string(bytes.begin(), bytes.end()));
    test::writeAll(root / "catalogue.json", cat.toJson());
}

// Builds the level's JSON by joining text. The three base objects come first, so each optional
// block can begin with a comma. The rig starts inactive, which lets a test see the level start
// switch it on, and "@rig" points to the object by its id, not by its name "Player".
std::string levelScene(const std::string& name, int debugMoveMode, bool withInterstitial = true,
                       bool withGame = false) {
    std::string objects =
        R"({"name": "StageManager", "components": [{"type": "StageManager", "fields": {
             "_scene": "catalogue:VRMenu", "FirstPersonPlayer": "@rig", "debugMoveMode": )" +
        std::to_string(debugMoveMode) + R"(}}]},
           {"id": "rig", "name": "Player", "active": false},
           {"name": "AdMobManager", "components": [{"type": "AdMobManager"}]})";
    if (withInterstitial)
        objects += R"(, {"name": "AdMobInterstitial", "components": [{"type": "AdMobInterstitial"}]})";
    // GameOver starts inactive and Controls active, the reverse of what the game-over step should
    // leave, so the swap shows on both objects.
    if (withGame)
        objects += R"(, {"id": "over", "name": "GameOver", "active": false},
                       {"id": "controls", "name": "Controls"},
                       {"name": "FPSControllerPlayer", "components": [{"type": "Game", "fields": {
                          "GameOverObj": "@over", "GameControllUI": "@controls"}}]})";
    return R"({"scene": ")" + name + R"(", "objects": [)" + objects + "]}";
}

struct Level : test::level::LevelWorld {
    TempDir dir;
    // Prepares the world but opens no level. Tests can therefore store preferences first and then
    // call open(), which matters because the level start acts on what is stored by then.
    explicit Level(bool interstitialFills = true) {
        writeMenuContent(dir.path / "content");
        world.setSceneFactory(std::make_unique<scene::JsonSceneFactory>());
        auto& cat = world.service<catalogue::Catalogue>();
        // The cache lies in this test's own folder, so no bundle cached by another test can stand
        // in for a real load.
        cat.setCacheFolder(dir.path / "cache");
        cat.setLoadPath("file://" + (dir.path / "content").string());
        ads::AdBehaviour b;
        // Decides whether the simulated network has an interstitial to give. It is set before a
        // level opens, so the first request made by the level's ad components already meets it.
        b.fill = interstitialFills;
        world.service<ads::AdsClient>().network().setBehaviour(ads::AdFormat::Interstitial, b);
    }
    game::frontend::StageManager& stage() { return comp<game::frontend::StageManager>("StageManager"); }
    bool menuOpen() const { return world.findScene("VRMenu") != nullptr; }
    // Returns the captured log lines and clears them, so each comparison covers just what was
    // logged since the previous take().
    Lines take() {
        Lines out = world.log().texts();
        world.log().clearCaptured();
        return out;
    }
    // Runs one frame with the key down and then lets go without a further frame. The caller is
    // left one frame after the press, which the checks on the delayed VR flag rely on.
    void pressEscape() {
        input().pressKey("Escape");
        step();
        input().releaseKey("Escape");
    }
    int shows() const {
        int n = 0;
        // The condition adds 1 for an interstitial that was loaded when shown and 0 for everything
        // else, so a show attempted without an ad doesn't count.
        for (const auto& s : world.findService<ads::AdsClient>()->network().shows())
            n += s.format == ads::AdFormat::Interstitial && s.loaded;
        return n;
    }
};

// ---- the level start ---------------------------------------------------------------------------

struct OverrideCase {
    const char* name;
    std::optional<int> storedBefore; // "MoveMode" as the menu left it
    int debugMoveMode;
    // Empty means the key must still be absent, which is a different result from a stored 0.
    std::optional<int> storedAfter;
};

void PrintTo(const OverrideCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveModeOverride : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(MoveModeOverride, IsStoredUnlessMinusOne) {
    const OverrideCase& c = GetParam();
    Level w;
    if (c.storedBefore) w.prefs().setInt("MoveMode", *c.storedBefore);
    w.open(levelScene("Level", c.debugMoveMode));
    w.step();
    EXPECT_EQ(w.prefs().hasKey("MoveMode"), c.storedAfter.has_value());
    if (c.storedAfter) {
        // The default of -99 matches no expected mode, so a missing key can't pass for a stored
        // value.
        EXPECT_EQ(w.prefs().getInt("MoveMode", -99), *c.storedAfter);
    }
}

// Only -1 means "leave the stored mode alone". In the last case a stored 1 becomes 0, so a field
// of 0 is an override like any other and not a sign that nothing was set.
INSTANTIATE_TEST_SUITE_P(StageManager, MoveModeOverride,
                         ::testing::Values(OverrideCase{"MinusOneKeepsGaze", 1, -1, 1},
                                           OverrideCase{"MinusOneKeepsJoystick", 2, -1, 2},
                                           OverrideCase{"MinusOneLeavesItUnset", {}, -1, {}},
                                           OverrideCase{"TwoOverwritesGaze", 1, 2, 2},
                                           OverrideCase{"UnsetFieldStoresZero", 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StageManager, AnOverrideOutlivesTheLevelThatStoredIt) {
    Level w;
    w.prefs().setInt("MoveMode", 1); // gaze, chosen in the menu
    w.open(levelScene("LevelA", 2));
    w.step(2);
    EXPECT_EQ(w.prefs().getInt("MoveMode"), 2);
    w.pressEscape();
    // The menu arrives through the catalogue some frames after the key press, so the test pumps
    // the world until the scene exists instead of counting frames.
    ASSERT_TRUE(test::pumpUntil(w.world, [&] { return w.menuOpen(); }));
    EXPECT_EQ(w.prefs().getInt("MoveMode"), 2) << "nothing in between chose a mode again";
    // The next level keeps the menu's choice (-1): the override from the last level is it.
    w.open(levelScene("LevelB", -1));
    w.step(2);
    EXPECT_EQ(w.prefs().getInt("MoveMode"), 2);
}

TEST(StageManager, LevelStartActivatesTheRigAndSwitchesVrOn) {
    Level w;
    w.open(levelScene("Level", -1));
    // Checked between open() and the first frame: loading the scene alone must not activate the
    // rig, the level start does.
    EXPECT_FALSE(w.obj("Player").activeSelf());
    w.step();
    EXPECT_TRUE(w.obj("Player").activeSelf());
    EXPECT_EQ(w.xr().requestedDeviceName(), "cardboard");
    EXPECT_FALSE(w.xr().enabled()) << "the flag follows one frame later";
    w.step();
    EXPECT_EQ(w.xr().loadedDeviceName(), "cardboard");
    EXPECT_TRUE(w.xr().enabled());
    EXPECT_TRUE(w.xr().stereoActive());
}

// ---- the way back --------------------------------------------------------------------------------

struct EscapeCase {
    const char* name;
    bool interstitialLoaded;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class Escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, VrOffTheInterstitialOnceAndTheMenuFromTheCatalogue) {
    const EscapeCase& c = GetParam();
    Level w(c.interstitialLoaded);
    w.open(levelScene("Level", -1));
    // Leaves time for VR to come up, which takes two frames, and for the ad request to be
    // answered. The two assertions below confirm this starting point before Escape is pressed.
    w.step(3);
    auto& inter = w.comp<game::ads::AdMobInterstitial>("AdMobInterstitial");
    ASSERT_EQ(inter.ad().isLoaded(), c.interstitialLoaded);
    ASSERT_TRUE(w.xr().enabled());
    w.take();

    w.pressEscape();
    EXPECT_EQ(w.xr().requestedDeviceName(), "");
    EXPECT_TRUE(w.xr().enabled()) << "VR goes off one frame after the empty device is asked for";
    // "fireInterstitial" is logged whether or not an ad is there; the second line comes only when
    // one is ready to show.
    Lines expected{"fireInterstitial"};
    if (c.interstitialLoaded) expected.push_back("TRY to show interstitial because is ready");
    EXPECT_EQ(w.take(), expected);
    ASSERT_FALSE(w.menuOpen()) << "the level stays on screen until the catalogue replaces it";

    w.step();
    EXPECT_EQ(w.xr().loadedDeviceName(), "");
    EXPECT_FALSE(w.xr().enabled());
    w.take();

    // Pressed again before the menu is there: the same three steps again (the ad is used up).
    // VR is put back on first, so the second switch shows.
    ASSERT_FALSE(w.menuOpen());
    w.xr().setEnabled(true);
    // The first load is still running here, so the count is taken before the second press and must
    // grow by exactly one.
    const std::size_t loads = w.world.service<catalogue::Catalogue>().runningOperations();
    w.pressEscape();
    // Both cases expect the same single line now: even where an ad was loaded, the first press has
    // used it and no second "TRY" line may follow.
    EXPECT_EQ(w.take(), Lines{"fireInterstitial"});
    EXPECT_EQ(w.world.service<catalogue::Catalogue>().runningOperations(), loads + 1) << "a second load";
    EXPECT_TRUE(w.xr().enabled());
    w.step();
    EXPECT_FALSE(w.xr().enabled());

    ASSERT_TRUE(test::pumpUntil(w.world, [&] { return w.menuOpen(); }));
    EXPECT_EQ(w.world.findScene("Level"), nullptr) << "the menu replaces the level";
    EXPECT_NE(w.world.find("MenuMarker"), nullptr);
    // Covers both presses together, so a loaded ad is shown once in total and not once per press.
    EXPECT_EQ(w.shows(), c.interstitialLoaded ? 1 : 0);
    EXPECT_FALSE(w.xr().enabled());
    // Leaving out the first letter makes the search match "Error" and "error", "Warning" and
    // "warning" alike.
    for (const auto& line : w.world.log().texts()) {
        EXPECT_EQ(line.find("rror"), std::string::npos) << line;
        EXPECT_EQ(line.find("arning"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(StageManager, Escape,
                         ::testing::Values(EscapeCase{"WithALoadedInterstitial", true},
                                           EscapeCase{"WithNoInterstitialLoaded", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing interstitial object is reported in the log in place of "fireInterstitial", and leaving
// goes on to the menu all the same.
TEST(StageManager, ALevelWithoutAnInterstitialStillLetsThePlayerOut) {
    Level w;
    w.open(levelScene("Level", -1, /*withInterstitial=*/false));
    w.step(2);
    w.take();
    w.pressEscape();
    EXPECT_EQ(w.take(), Lines{"StageManager: the level has no \"AdMobInterstitial\" to fire"});
    ASSERT_TRUE(test::pumpUntil(w.world, [&] { return w.menuOpen(); }));
}

// ---- Game ----------------------------------------------------------------------------------------

TEST(Game, GameOverSwapsThePanelsAndEndGameLeavesLikeEscape) {
    Level w;
    w.open(levelScene("Naval", -1, true, /*withGame=*/true));
    w.step(3);
    w.take();
    auto& game = w.comp<game::frontend::Game>("FPSControllerPlayer");
    // The method is called by its name as a string, and the assertion ends the test here if the
    // call isn't accepted, before the log and panel checks could mislead.
    ASSERT_TRUE(w.world.invoke(game, "gameOverUIShow"));
    EXPECT_EQ(w.take(), Lines{"GAME OVER"});
    EXPECT_FALSE(w.obj("Controls").activeSelf());
    EXPECT_TRUE(w.obj("GameOver").activeSelf());

    // endGame has to give the same results as Escape with a loaded ad: the same two log lines, the
    // empty device at once, VR off a frame later, then the menu.
    ASSERT_TRUE(w.world.invoke(game, "endGame"));
    EXPECT_EQ(w.take(), (Lines{"fireInterstitial", "TRY to show interstitial because is ready"}));
    EXPECT_EQ(w.xr().requestedDeviceName(), "");
    w.step();
    EXPECT_FALSE(w.xr().enabled());
    ASSERT_TRUE(test::pumpUntil(w.world, [&] { return w.menuOpen(); }));
    EXPECT_EQ(w.shows(), 1);
}

} // namespace
} // namespace hm
