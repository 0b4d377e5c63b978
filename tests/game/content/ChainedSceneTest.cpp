// The chained additive cycle: a catalogue scene is added, shown for ten seconds in place of the
// cycler's own camera and UI, unloaded, and five seconds after the unload request the next
// cycle starts; a failed load ends the cycle.

#include "game/content/NetworkSettings.hpp"
#include "tests/game/content/ContentFixture.hpp"

namespace hm::test {
namespace {

// Each test builds and serves its own content, then runs a scene whose cycler is wired to a
// camera, a UI and a progress text that the test can look up by name.
class ChainedScene : public ::testing::Test {
protected:
    void SetUp() override {
        content.build();
        content.serve();
    }
    // Writes a scene file around the given catalogue key and opens it under its declared name,
    // Cycle. The key is not checked here, so a test can pass one that the catalogue does not have.
    std::unique_ptr<GameRun> start(const std::string& key) {
        const nlohmann::json doc = nlohmann::json::parse(R"({"scene": "Cycle", "objects": [
            {"id": "cam", "name": "CyclerCamera", "components": [{"type": "Camera"}]},
            {"id": "ui", "name": "CyclerUi", "children": [
                {"id": "info", "name": "Info", "components": [{"type": "Text"}]},
                {"id": "info2", "name": "Info2", "components": [{"type": "Text"}]},
                {"id": "pct", "name": "Percent", "components": [{"type": "Text"}]}]},
            {"id": "pp", "name": "Progress", "components": [{"type": "DownloadProgress", "fields": {"Text": "@pct"}}]},
            {"name": "Cycler", "components": [{"type": "LoadAddressableScene", "fields": {
                "_scene": "catalogue:)" + key + R"(", "camera": "@cam", "uiGameObject": "@ui",
                "Info": "@info", "Info2": "@info2", "downloadProgressScript": "@pp/DownloadProgress"}}]}]})");
        writeAll(dir / "Cycle.scene.json", doc.dump());
        GameOptions o;
        o.scene = (dir / "Cycle.scene.json").string();
        o.prefsPath = (dir / "prefs.db").string();
        o.cachePath = (dir / "cache").string();
        auto run = std::make_unique<GameRun>(o);
        // Set after the scene is open but before any frame has been stepped, so that the first
        // download already goes to the test's own server.
        game::content::NetworkSettings::setAddressablesLoadPath(run->world(), content.url());
        return run;
    }
    TempDir dir;
    // Must stay below dir: members are built in declaration order and this one copies the scenes
    // into dir's folder as it is constructed.
    ServedContent content{dir.path};
};

TEST_F(ChainedScene, ShowsTheSceneTenSecondsThenUnloadsAndStartsAgainFiveSecondsLater) {
    auto run = start("Level2");
    std::map<std::string, std::vector<double>> at;
    // Marks how far the log has been read, so each line is stamped once, with the game time of the
    // frame in which it was first seen.
    std::size_t seen = 0;
    bool wasShown = false, hiddenWhileShown = true, backAfterUnload = false;
    ASSERT_TRUE(run->pumpUntil([&] {
        const auto& lines = run->world().log().lines();
        for (; seen < lines.size(); ++seen)
            at[lines[seen].text].push_back(run->world().time().time);
        const bool shown = run->world().findScene("Level2") != nullptr;
        if (shown && at["Successfully unloaded the scene"].empty()) {
            wasShown = true;
            // Starts true and can only turn false, so a single frame with the camera or UI visible
            // fails the test. wasShown is needed beside it, as it proves that this check ran at
            // all.
            hiddenWhileShown = hiddenWhileShown && !run->active("CyclerCamera") && !run->active("CyclerUi");
            EXPECT_NE(run->world().findScene("Cycle"), nullptr) << "added, not replacing";
        }
        if (!at["Successfully unloaded the scene"].empty() && at["Starting scene download"].size() < 2)
            backAfterUnload = run->active("CyclerCamera") && run->active("CyclerUi") && !shown;
        return at["Starting scene download"].size() >= 2;
    }));
    EXPECT_TRUE(wasShown);
    EXPECT_TRUE(hiddenWhileShown) << "the loaded scene is what the player sees";
    EXPECT_TRUE(backAfterUnload) << "the own camera and UI return once the scene is gone";

    ASSERT_EQ(at["Level2 successfully loaded."].size(), 1u);
    ASSERT_EQ(at["Successfully unloaded the scene"].size(), 1u);
    ASSERT_EQ(at["Download Complete, starting next scene"].size(), 1u);
    const double loaded = at["Level2 successfully loaded."][0];
    // The waits end on whole frames, so three frames, 0.05 s, are allowed either way.
    EXPECT_NEAR(at["Successfully unloaded the scene"][0] - loaded, 10.0, 3 * kDt);
    // Ten seconds on show plus five from the unload request make 15 after the load.
    EXPECT_NEAR(at["Starting scene download"][1] - loaded, 15.0, 3 * kDt)
        << "5 s after the unload was asked for, not after it finished";
    EXPECT_EQ(run->text("Percent"), "100%");
    // The next cycle goes through as the first did.
    ASSERT_TRUE(run->pumpUntil([&] { return countExact(run->log(), "Level2 successfully loaded.") == 2; }));
}

TEST_F(ChainedScene, AFailedLoadEndsTheCycleWithTheOwnViewShown) {
    auto run = start("Nowhere");
    ASSERT_TRUE(
        run->pumpUntil([&] { return countExact(run->log(), "Download Complete, starting next scene") > 0; }));
    // Longer than the 15 seconds between a load and the next start in a working cycle, so a
    // restart would show up as a second start line.
    run->idle(20.0);
    const auto log = run->log();
    EXPECT_EQ(countExact(log, "Starting scene download"), 1);
    // Matches part of a line, so a load reported under any scene name would be counted.
    EXPECT_EQ(countLines(log, "successfully loaded."), 0);
    EXPECT_EQ(countExact(log, "Successfully unloaded the scene"), 0);
    EXPECT_TRUE(run->active("CyclerCamera"));
    EXPECT_TRUE(run->active("CyclerUi"));
    EXPECT_EQ(run->text("Percent"), "100%") << "the percentage reads 100 also after a failed download";
}

} // namespace
} // namespace hm::test
