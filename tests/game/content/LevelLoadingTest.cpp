// The level loading screen in front of a catalogue scene: what it does with the ad placements,
// when it loads at all, the progress it draws and logs, and a load that fails.

#include "game/ads/AdMobBannerBottom.hpp"
#include "game/ads/AdMobBannerTop.hpp"
#include "game/ads/AdMobInterstitial.hpp"
#include "game/content/LEVEL_LOADING.hpp"
#include "game/content/NetworkSettings.hpp"
#include "game/foundation/NumberFormat.hpp"
#include "tests/game/content/ContentFixture.hpp"

namespace hm::test {
namespace {

using game::content::LEVEL_LOADING;

// Runs the loading screen inside a real GameRun against a served catalogue and judges it by the
// scenes present, the widgets drawn and the captured log. SetUp builds and serves the content,
// start() gives a run whose ads are already filled, and the tests set the screen's fields before
// they activate "Loading". The static helpers then read banner state and progress from the run.
// The tests cover when a load starts, a slowed load, a cached load and a failing one.
class LevelLoading : public ::testing::Test {
protected:
    void SetUp() override {
        content.build();
        content.serve();
    }
    // Waits for the top banner and the interstitial, so a test that clears ads really has
    // something to clear. The wait uses EXPECT_TRUE because the fatal ASSERT macros need a
    // function that returns void; a timeout is recorded here but the run is still handed back.
    std::unique_ptr<GameRun> start() {
        GameOptions o;
        o.scene = (fs::path(HM_SOURCE_DIR) / "tests/fixtures/content/LevelLoading.scene.json").string();
        o.prefsPath = (dir / "prefs.db").string();
        o.cachePath = (dir / "cache").string();
        o.ads = "fill";
        auto run = std::make_unique<GameRun>(o);
        // Must come before the first pump, so that no frame runs with another load path.
        game::content::NetworkSettings::setAddressablesLoadPath(run->world(), content.url());
        // The placements have their ads before the screen is used, as in a scene that ran a while.
        EXPECT_TRUE(run->pumpUntil([&] {
            return run->component<game::ads::AdMobBannerTop>("AdMobBannerTop")->banner().isVisible() &&
                   run->component<game::ads::AdMobInterstitial>("AdMobInterstitial")->ad().isLoaded();
        }));
        // Drops what was logged while the ads filled. The tests count exact lines and read
        // progress from the log, so they need it to start at this point.
        run->world().log().clearCaptured();
        return run;
    }
    static LEVEL_LOADING& screen(GameRun& run) { return *run.component<LEVEL_LOADING>("Loading"); }
    // The two banners are different component types, so the name picks the type to ask for. Any
    // name other than "AdMobBannerTop" is looked up as a bottom banner.
    static bool bannerDestroyed(GameRun& run, std::string_view name) {
        if (name == "AdMobBannerTop")
            return run.component<game::ads::AdMobBannerTop>(name)->banner().isDestroyed();
        return run.component<game::ads::AdMobBannerBottom>(name)->banner().isDestroyed();
    }
    /// "Loading progress: N%" values logged so far.
    static std::vector<double> loggedProgress(GameRun& run) {
        std::vector<double> out;
        // The prefix is 18 characters long, so substr(18) starts at the number, and stod stops at
        // the percent sign: "Loading progress: 42.5%" gives 42.5.
        for (const auto& l : run.log())
            if (l.starts_with("Loading progress: ")) out.push_back(std::stod(l.substr(18)));
        return out;
    }

    // Declared before content, which is constructed from dir.path. Members are destroyed in
    // reverse order, so content also goes before the directory it uses.
    TempDir dir;
    ServedContent content{dir.path};
};

TEST_F(LevelLoading, LoadsOnlyWithALevelNameAndClearsTheAdsWhenAsked) {
    struct Case {
        const char* levelToLoad;
        bool fireInterstitial;
        bool loads;
    };
    // The rows that must not load come first. All rows share one server, and the check for
    // "catalogue.json" searches its access log, where a row that loads could leave a request.
    const Case cases[] = {
        {"", true, false},
        {"", false, false},
        {"SomewhereElse", false, true}, // the name only has to be there; _scene says what loads
        {"Level1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("levelToLoad '") + c.levelToLoad + "', fireInterstitial " +
                     (c.fireInterstitial ? "on" : "off"));
        auto run = start();
        screen(*run).levelToLoad = c.levelToLoad;
        screen(*run).fireInterstitial = c.fireInterstitial;

        // The fields are set before this call, so the screen already has them when it becomes
        // active.
        run->object("Loading")->setActive(true);
        run->step();
        // Compared with the flag in both directions: with fireInterstitial off the banners have to
        // survive, whether or not a level is loaded.
        EXPECT_EQ(bannerDestroyed(*run, "AdMobBannerTop"), c.fireInterstitial);
        EXPECT_EQ(bannerDestroyed(*run, "AdMobBannerBottom"), c.fireInterstitial);
        EXPECT_EQ(countExact(run->log(), "fireInterstitial"), c.fireInterstitial ? 1 : 0);
        EXPECT_EQ(countExact(run->log(), "TRY to show interstitial because is ready"),
                  c.fireInterstitial ? 1 : 0);
        if (c.loads) {
            ASSERT_TRUE(run->reach("Level1"));
            EXPECT_EQ(run->world().findScene("LevelLoading"), nullptr);
        } else {
            // Gives an unwanted load two seconds to show itself; checked at once, the absences
            // below would prove little.
            run->idle(2.0);
            EXPECT_NE(run->world().findScene("LevelLoading"), nullptr);
            EXPECT_EQ(run->world().findScene("Level1"), nullptr);
            EXPECT_TRUE(loggedProgress(*run).empty());
            EXPECT_EQ(content.server->accessLog().find("catalogue.json"), std::string::npos)
                << "no catalogue operation at all";
        }
    }
}

TEST_F(LevelLoading, TheBarTheTextAndTheLogFollowTheLoad) {
    // At 3,000,000 bytes per second a padding of 1,500,000 stretches the load to about half a
    // second, enough for many frames with partial progress. SetUp has already built the content
    // without it, hence the second build.
    content.pad("Level1", 1'500'000);
    content.build();
    auto run = start();
    run->catalogue().setMaxBytesPerSecond(3'000'000);
    screen(*run).fireInterstitial = false;
    auto* bar = run->component<ui::Image>("LoadingBar");
    auto* text = run->component<ui::Text>("LoadingPercent");
    run->object("Loading")->setActive(true);

    struct Frame {
        float fill;
        std::string text;
    };
    std::vector<Frame> frames;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The deadline turns a load that hangs into a failure instead of an endless loop.
    while (!run->world().findScene("Level1")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        run->step();
        // The bar and the text belong to the old scene, so they are read only while it exists. The
        // step that brings in Level1 may already have removed them.
        if (run->world().findScene("LevelLoading")) frames.push_back({bar->fillAmount(), text->text});
        run->world().service<web::WebService>().waitForActivity(5ms);
    }
    int midway = 0;
    for (const Frame& f : frames) {
        EXPECT_EQ(f.text, game::foundation::formatGeneral(f.fill * 100.0f) + "%");
        // Adds 1 for a frame strictly between empty and 0.9: a fill of 0.45 counts, 0 and 0.95 do
        // not.
        midway += f.fill > 0.0f && f.fill < 0.9f;
    }
    EXPECT_GT(midway, 5) << "the load spans frames";
    const auto logged = loggedProgress(*run);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(logged.empty());
    EXPECT_TRUE(std::is_sorted(logged.begin(), logged.end()));
    EXPECT_LT(logged.back(), 100.0) << "a finished load is not drawn: the new scene replaces the screen";
    // The log and the text must end on the same value. The logged number goes back to float so
    // that it is formatted like the bar's fill.
    EXPECT_EQ(game::foundation::formatGeneral(static_cast<float>(logged.back())) + "%", frames.back().text);
    EXPECT_EQ(run->world().find("Loading"), nullptr);
}

TEST_F(LevelLoading, ACachedSceneReplacesTheScreenWithinAFewFrames) {
    auto run = start();
    auto download = run->catalogue().downloadDependencies("Scenes");
    ASSERT_TRUE(run->pumpUntil([&] { return download.isDone(); }));
    ASSERT_EQ(download.status(), core::OperationStatus::Succeeded) << download.error();
    // Taken after the download, so the equality further down shows that opening the scene fetched
    // no bundle again.
    const int requests = content.bundleRequests();

    screen(*run).fireInterstitial = false;
    run->object("Loading")->setActive(true);
    int frames = 0;
    // The cap of 30 frames ends the loop when the scene does not open; the checks below then fail.
    while (!run->world().findScene("Level1") && frames < 30) {
        run->step();
        ++frames;
    }
    EXPECT_LE(frames, 6);
    EXPECT_NE(run->world().findScene("Level1"), nullptr);
    EXPECT_EQ(content.bundleRequests(), requests);
    const auto logged = loggedProgress(*run);
    // An empty list also counts as sorted, so a cached load may finish without logging any
    // progress.
    EXPECT_TRUE(std::is_sorted(logged.begin(), logged.end()));
    EXPECT_EQ(countLines(run->log(), "Scene load failed"), 0);
}

TEST_F(LevelLoading, AFailedLoadIsReportedOnceAndTheScreenStops) {
    auto run = start();
    screen(*run).fireInterstitial = false;
    screen(*run)._scene = std::make_shared<catalogue::CatalogueReference>("Nowhere");
    run->object("Loading")->setActive(true);
    ASSERT_TRUE(run->pumpUntil([&] { return countLines(run->log(), "Scene load failed: ") > 0; }));
    // The whole log size is kept, not just the number of failure lines, so that during the next
    // 120 steps any further line shows up, progress included.
    const std::size_t linesAtFailure = run->log().size();
    run->step(120);
    const auto log = run->log();
    EXPECT_EQ(countLines(log, "Scene load failed: "), 1);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) {
                               return l.starts_with("Scene load failed: ") &&
                                      l.find("Nowhere") != std::string::npos;
                           }),
              log.end());
    EXPECT_EQ(log.size(), linesAtFailure) << "nothing more is drawn or logged";
    EXPECT_NE(run->world().findScene("LevelLoading"), nullptr);
}

} // namespace
} // namespace hm::test
