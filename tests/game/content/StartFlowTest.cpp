// The start scene's first-run flow, run on the start-up subsystems with the shipped start scene
// against the fixture levels built with hm-content and served by nginx on 127.0.0.1: the three
// ways a start goes, the size line, the progress texts, the development server, the debug reset,
// and what a broken network or server leaves behind.

#include "engine/app/Application.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/foundation/NumberFormat.hpp"
#include "tests/game/content/ContentFixture.hpp"

namespace hm::test {
namespace {

using game::content::DownloadAddressableDependiences;

// Builds and serves the content before each test and hands out options that point at it. A test
// usually makes a GameRun, adjusts prefs or fields of the start screen before the first step, and
// then waits with handOver() or reach().
class StartFlow : public ::testing::Test {
public:
    // Public because the fault cases further down are plain lambdas that receive a StartFlow& and
    // cannot reach the protected content.
    ServedContent& served() { return content; }

protected:
    void SetUp() override {
        content.build();
        content.serve();
    }

    // Two runs made from these options in one test share prefs and cache, so the second behaves
    // like a later start on the same device. Tests that need a clean device replace both paths.
    GameOptions options() const {
        GameOptions o;
        o.scene = "Start";
        o.content = content.url();
        o.prefsPath = (dir / "prefs.db").string();
        o.cachePath = (dir / "cache").string();
        return o;
    }
    fs::path contentCache() const { return dir / "cache" / "content"; }
    // The key carries the app version, for example "NOTICE1.5", so accepting the notice of one
    // version does not count for the next.
    std::string notice(GameRun& run) { return "NOTICE" + run.world().service<app::Application>().version(); }

    /// A whole start with the notice already accepted: the content ends up cached.
    void runToLevel() {
        GameRun run(options());
        // Set before the first step, so the start screen finds the notice accepted and does not
        // wait for OK.
        run.prefs().setInt(notice(run), 1);
        // A failed ASSERT here leaves this helper only; the calling test carries on.
        ASSERT_TRUE(run.reach("Level1"));
    }
    /// Steps until the start screen hands over (LEVEL_LOADING active), keeping the Start scene.
    bool handOver(GameRun& run, std::chrono::milliseconds limit = 20s) {
        // Stopping at this moment matters: the Start scene is still loaded, so its texts and rows
        // can be checked. After reach("VRMenu") it is gone.
        return run.pumpUntil([&] { return run.active("LEVEL_LOADING"); }, limit);
    }

    // Declared before content, which needs dir.path when it is built and is destroyed before the
    // directory.
    TempDir dir;
    ServedContent content{dir.path};
};

TEST_F(StartFlow, AFreshInstallShowsTheNoticeAndDownloadsOnlyAfterOk) {
    GameRun run(options());
    run.step(3);
    const std::string version = run.world().service<app::Application>().version();
    auto log = run.log();
    EXPECT_EQ(countLines(log, "NetworkSettings.AddressablesLoadPath " + content.url()), 1);
    EXPECT_EQ(countExact(log, "FIRST RUN !!!!!!!!!!!"), 1);
    EXPECT_EQ(run.text("LoadPath"), "App version " + version);
    EXPECT_TRUE(run.prefs().hasKey("DEV"));
    // The default of -1 keeps a stored 0 apart from a missing key.
    EXPECT_EQ(run.prefs().getInt("DEV", -1), 0);
    EXPECT_TRUE(run.active("RowInfo"));
    EXPECT_TRUE(run.active("RowOk"));
    EXPECT_FALSE(run.active("RowLoader"));

    // The notice waits for the player: nothing is asked of the server meanwhile.
    run.idle(2.0);
    EXPECT_EQ(content.bundleRequests(), 0);
    EXPECT_FALSE(run.active("LEVEL_LOADING"));
    EXPECT_FALSE(run.prefs().hasKey(notice(run)));

    // OK, pressed the way a finger does it: through the UI event system.
    run.world().service<ui::EventSystem>().click(*run.world().find("OK Button"));
    EXPECT_FALSE(run.active("RowOk"));
    EXPECT_TRUE(run.active("RowLoader"));
    EXPECT_TRUE(run.active("RowInfo")) << "the notice text stays up during the download";
    // The flag is written by the press itself, before the download has finished.
    EXPECT_EQ(run.prefs().getInt(notice(run)), 1);

    ASSERT_TRUE(handOver(run));
    // Bytes are missing here, but fewer than 1,000,000 of them, so the whole-megabyte figure is 0.
    EXPECT_EQ(run.text("Info"), "Assets to download 0 MB");
    EXPECT_EQ(run.prefs().getInt("FirstRunPref", -1), 0);
    // Fetched again because the earlier variable is a copy that ends before the click.
    log = run.log();
    const auto removed = std::find(log.begin(), log.end(), "REMOVE FIRST RUN !!!!!!!!!!!");
    ASSERT_NE(removed, log.end());
    // Guards the dereference below. The two lines have to be direct neighbours: the first-run mark
    // is removed, then the download is reported as done.
    ASSERT_NE(removed + 1, log.end());
    EXPECT_EQ(*(removed + 1), "Dependiences downloades");
    EXPECT_EQ(countLines(log, "Dependiences downloades"), 1);

    // The start screen hands over to the menu scene, which (in the fixture content) passes on to
    // the first level at once.
    ASSERT_TRUE(run.reach("VRMenu"));
    EXPECT_EQ(run.world().findScene("Start"), nullptr);
    ASSERT_TRUE(run.reach("Level1"));
    EXPECT_NE(run.world().find("Level1Marker"), nullptr);
    // The menu and both levels under "Scenes" are on the device, and nothing else.
    EXPECT_EQ(filesIn(contentCache() / "bundles"), 3u);
    expectCacheHoldsOnlyVerifiedBundles(contentCache(), content.catalogue());
}

TEST_F(StartFlow, ALaterStartWithEverythingCachedGoesStraightToTheLevel) {
    runToLevel();
    // Counted after the first run has ended, so a later difference can only come from the second
    // run.
    const int requests = content.bundleRequests();

    GameRun run(options());
    int frames = 0;
    // Frames are counted by hand because the number itself is under test. The cap of 30 ends the
    // loop when the level loading screen does not appear, and the ASSERT after it then fails.
    while (!run.active("LEVEL_LOADING") && frames < 30) {
        run.step();
        ++frames;
        // Generous: the wait ends as soon as the catalogue's transfer moves, so a slow machine
        // does not turn into extra frames.
        run.world().service<web::WebService>().waitForActivity(100ms);
    }
    ASSERT_TRUE(run.active("LEVEL_LOADING"));
    EXPECT_LE(frames, 10) << "the level loading screen starts in the first frames";
    EXPECT_EQ(run.text("Info2"), "Data loaded from storage");
    EXPECT_EQ(run.text("Info"), "Checking content") << "the size line keeps its scene text";
    EXPECT_TRUE(run.active("RowLoader"));
    EXPECT_FALSE(run.active("RowOk"));
    EXPECT_FALSE(run.active("RowInfo"));
    const auto log = run.log();
    EXPECT_EQ(countLines(log, "FIRST RUN"), 0);
    EXPECT_EQ(countLines(log, "Dependiences downloades"), 0);
    ASSERT_TRUE(run.reach("Level1"));
    // Covers the level load as well as the start screen: neither asked the server for a bundle.
    EXPECT_EQ(content.bundleRequests(), requests);
}

TEST_F(StartFlow, ContentChangedOnTheServerIsDownloadedAgain) {
    runToLevel();
    // A copy taken before the rebuild; the new catalogue no longer lists the old level1 hash.
    const auto before = content.catalogue();
    const int requests = content.bundleRequests();

    content.editScene("Level1", [](nlohmann::json& doc) {
        doc["objects"].push_back({{"name", "Level1MarkerV2"}});
    });
    // The padding puts the changed bundle between 1,000,000 and 1,999,999 bytes, which the size
    // line below shows as 1 MB.
    content.pad("Level1", 1'200'000);
    content.build();
    const auto after = content.catalogue();
    // Checks the setup first: level1 has to differ and level2 has to be the same, or the count of
    // one extra request would prove nothing.
    ASSERT_NE(before.findBundle("level1")->sha256, after.findBundle("level1")->sha256);
    ASSERT_EQ(before.findBundle("level2")->sha256, after.findBundle("level2")->sha256);

    GameRun run(options());
    ASSERT_TRUE(handOver(run));
    EXPECT_EQ(countExact(run.log(), "FIRST RUN !!!!!!!!!!!"), 0);
    EXPECT_EQ(run.text("Info"), "Assets to download 1 MB");
    EXPECT_EQ(countLines(run.log(), "Dependiences downloades"), 1);
    EXPECT_EQ(content.bundleRequests(), requests + 1) << "only the changed level is fetched";
    ASSERT_TRUE(run.reach("Level1"));
    EXPECT_NE(run.world().find("Level1MarkerV2"), nullptr);

    // The cache may still hold the old level1 beside the new one. Both are intact bundles, so the
    // check gets the entries of both catalogues; unchanged bundles are simply listed twice.
    auto both = after;
    both.bundles.insert(both.bundles.end(), before.bundles.begin(), before.bundles.end());
    expectCacheHoldsOnlyVerifiedBundles(contentCache(), both);
}

TEST_F(StartFlow, ANewAppVersionAsksForItsNoticeAgainButKeepsTheCachedContent) {
    {
        // The inner block ends the older run before the next one opens the same prefs and cache.
        auto older = options();
        older.appVersion = "1.4";
        GameRun first(older);
        // An unrelated preference, set to a value other than the usual default so that its
        // survival can be seen at the end.
        first.prefs().setInt("GDPR", -1);
        ASSERT_TRUE(first.pumpUntil([&] { return first.active("RowOk"); }));
        ASSERT_TRUE(first.world().invoke(starter(first), "OkButton"));
        ASSERT_TRUE(first.reach("Level1"));
    }
    const int requests = content.bundleRequests();

    auto o = options();
    o.appVersion = "1.5";
    GameRun run(o);
    run.step();
    EXPECT_EQ(run.text("LoadPath"), "App version 1.5");
    EXPECT_EQ(countExact(run.log(), "FIRST RUN !!!!!!!!!!!"), 1);
    EXPECT_TRUE(run.active("RowOk"));
    ASSERT_TRUE(run.world().invoke(starter(run), "OkButton"));
    ASSERT_TRUE(handOver(run));
    // The notice depends on the version but the cached content does not, so after OK nothing has
    // to be fetched.
    EXPECT_EQ(run.text("Info2"), "Data loaded from storage");
    EXPECT_EQ(run.prefs().getInt("NOTICE1.5"), 1);
    EXPECT_EQ(run.prefs().getInt("NOTICE1.4"), 1) << "the older version's flag stays";
    EXPECT_EQ(run.prefs().getInt("FirstRunPref", -1), 0);
    EXPECT_EQ(run.prefs().getInt("GDPR"), -1);
    EXPECT_EQ(content.bundleRequests(), requests);
}

// The size line divides the missing bytes by 1,000,000 toward zero. The missing byte counts are
// made exact with a part of the level's bundle already on the device, as an earlier interrupted
// download leaves it; the download then resumes from there and still runs to the end.
struct SizeCase {
    // Bytes left to fetch over level1, level2 and vrmenu together, not of level1 alone.
    std::int64_t missing;
    // The expected figure as text; 1,999,999 missing bytes give "1", since nothing is rounded up.
    const char* megabytes;
};

class StartFlowSizeLine : public StartFlow, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(StartFlowSizeLine, ShowsWholeMegabytesAndStillDownloads) {
    content.pad("Level1", 2'000'000);
    content.build();
    const auto level1 = content.bundle("level1");
    const auto level2 = content.bundle("level2");
    const auto menu = content.bundle("vrmenu");
    // Everything to be fetched minus what shall be missing is the length of the part to plant. If
    // the bundles had 2,000,400, 500 and 300 bytes and 500,000 were to be missing, have would be
    // 1,501,200: level1 then lacks 499,200 bytes and the other two add their 800.
    const std::int64_t have = level1.size + level2.size + menu.size - GetParam().missing;
    ASSERT_GT(have, 0);
    // The planted part must stay shorter than level1, or there would be no unfinished download to
    // resume. The padding of 2,000,000 bytes leaves room for the largest case, 1,999,999 missing.
    ASSERT_LT(have, level1.size);

    GameRun run(options());
    run.prefs().setInt(notice(run), 1);
    // The part is a true prefix of the served file, so the resumed download still ends with the
    // right hash. It has to be in place before the first step looks at the cache.
    writeAll(run.catalogue().partialPath(level1),
             readAll(content.out() / level1.file).substr(0, static_cast<std::size_t>(have)));

    ASSERT_TRUE(handOver(run));
    EXPECT_EQ(run.text("Info"), std::string("Assets to download ") + GetParam().megabytes + " MB");
    EXPECT_EQ(countLines(run.log(), "Dependiences downloades"), 1);
    // Status 206 with a range starting at have shows that the transfer continued from the planted
    // part. A restart from zero would also reach the level, so the later checks could not tell the
    // two apart.
    EXPECT_NE(
        content.server->accessLog().find(
            "GET /production/hollowmere/11/level1.bundle 206 range=bytes=" + std::to_string(have) + "-"),
        std::string::npos)
        << content.server->accessLog();
    ASSERT_TRUE(run.reach("Level1"));
    expectCacheHoldsOnlyVerifiedBundles(contentCache(), content.catalogue());
    EXPECT_EQ(filesIn(contentCache() / "bundles"), 3u);
}

// The values sit where rounding and truncation part: exactly one million, a half, and one byte
// short of two million, which rounding would show as 2.
INSTANTIATE_TEST_SUITE_P(Bytes, StartFlowSizeLine,
                         ::testing::Values(SizeCase{1'000'000, "1"}, SizeCase{500'000, "0"},
                                           SizeCase{1'999'999, "1"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // plain byte count is used, as in 500000BytesMissing.
                             return std::to_string(info.param.missing) + "BytesMissing";
                         });

TEST_F(StartFlow, TheBarAndTheTextsFollowTheDownload) {
    // At the limit of 3,000,000 bytes per second set below, this padding alone takes about half a
    // second, enough to sample many frames.
    content.pad("Level1", 1'500'000);
    content.build();
    GameRun run(options());
    run.prefs().setInt(notice(run), 1);
    run.catalogue().setMaxBytesPerSecond(3'000'000); // the download spans many frames

    struct Frame {
        std::string info2, percent;
        float fill;
    };
    std::vector<Frame> frames;
    auto* bar = run.component<ui::Image>("LoaderImg");
    ASSERT_NE(bar, nullptr);
    // The loop steps by hand instead of using handOver(), since every frame has to be recorded;
    // the deadline keeps it from running forever.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!run.active("LEVEL_LOADING")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        run.step();
        // Text, percentage and bar are read after the same step, so one entry describes one drawn
        // frame.
        frames.push_back({run.text("Info2"), run.text("Percent"), bar->fillAmount()});
        run.world().service<web::WebService>().waitForActivity(5ms);
    }

    int drawing = 0, midway = 0;
    float lastFill = 0.0f;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // Frames from before and after the download show other texts and say nothing about
        // progress.
        if (!f.info2.starts_with("progress ")) continue;
        ++drawing;
        // The text and the bar show the same fraction in the same frame.
        EXPECT_EQ(f.info2, "progress " + game::foundation::formatGeneral(f.fill * 100.0f)) << "frame " << i;
        EXPECT_GE(f.fill, lastFill) << "frame " << i;
        lastFill = f.fill;
        // The comparison adds 1 for each frame with the bar strictly between empty and full, which
        // shows that it moved gradually and did not jump to the end.
        midway += f.fill > 0.0f && f.fill < 1.0f;
        // The percentage component draws, one frame later, the whole part of the percentage.
        if (i > 0 && frames[i - 1].info2.starts_with("progress ")) {
            // The cast cuts the fraction off: a fill of 0.437 in the previous frame has to read
            // "43%" in this one.
            EXPECT_EQ(f.percent, std::to_string(static_cast<int>(frames[i - 1].fill * 100.0f)) + "%")
                << "frame " << i;
        }
    }
    EXPECT_GT(drawing, 10);
    EXPECT_GT(midway, 5);

    // Each new percentage is logged once, rising.
    std::vector<int> logged;
    // The prefix "downloadProgressInput " is 22 characters long, so substr(22) starts at the
    // number.
    for (const auto& line : run.log())
        if (line.starts_with("downloadProgressInput ")) logged.push_back(std::stoi(line.substr(22)));
    ASSERT_GT(logged.size(), 3u);
    // With greater_equal the search stops at the first pair whose left value is not smaller.
    // Finding none means strictly rising, so 12 followed by 12 would fail as well as 12 followed
    // by 11.
    EXPECT_TRUE(std::adjacent_find(logged.begin(), logged.end(), std::greater_equal<>()) == logged.end());
    EXPECT_GE(logged.front(), 0);
    EXPECT_LE(logged.back(), 100);
}

TEST_F(StartFlow, TheDevelopmentServerIsTheRootOfItsHost) {
    // The development server keeps its content at the root, not below the production path.
    std::string output;
    // This build writes straight into the server's root directory, beside the copy that SetUp
    // placed under the production path. Both can be served, so the access log has to tell which
    // one was used.
    ASSERT_EQ(runCommand({contentTool(), "build", content.scenes.string(), content.www.string(), "--quiet"},
                         dir / "dev-build.out", &output),
              0)
        << output;
    auto o = options();
    o.content = content.server->url();
    o.dev = true;
    GameRun run(o);
    // The component's own flag is set in addition to the run's option, and before the first step.
    starter(run).isDev = true;
    run.prefs().setInt(notice(run), 1);
    ASSERT_TRUE(run.reach("Level1"));
    const auto log = run.log();
    EXPECT_EQ(countLines(log, "NetworkSettings.AddressablesLoadPath " + content.server->url()), 1);
    EXPECT_EQ(run.prefs().getInt("DEV"), 1);
    const std::string access = content.server->accessLog();
    EXPECT_NE(access.find("GET /catalogue.json 200"), std::string::npos) << access;
    EXPECT_NE(access.find("GET /level1.bundle 200"), std::string::npos) << access;
    EXPECT_EQ(access.find("/production/"), std::string::npos) << access;
}

TEST_F(StartFlow, TheVersionLineNamesTheServerInUse) {
    struct Case {
        bool isDev;
        std::string prefix;
        int devPref;
    };
    for (const Case& c : {Case{false, "App version ", 0}, Case{true, "DEV ", 1}}) {
        // Fresh prefs for each case, so that a DEV value written by the first cannot satisfy the
        // second.
        TempDir prefs;
        auto o = options();
        o.prefsPath = (prefs.path / "prefs.db").string();
        GameRun run(o);
        starter(run).isDev = c.isDev;
        run.step();
        EXPECT_EQ(run.text("LoadPath"), c.prefix + run.world().service<app::Application>().version())
            << c.isDev;
        EXPECT_EQ(run.prefs().getInt("DEV", -1), c.devPref) << c.isDev;
    }
}

TEST_F(StartFlow, TheDebugResetWipesThePrefsAndSkipsTheNoticeOnce) {
    struct Case {
        const char* name;
        bool cachedBefore;
        bool firstRunWritten; // "FirstRunPref" comes back only when something was downloaded
    };
    for (const Case& c : {Case{"content missing", false, true}, Case{"content cached", true, false}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own prefs and cache; with a shared cache the first case would leave
        // content behind for later ones.
        TempDir other;
        auto o = options();
        o.prefsPath = (other.path / "prefs.db").string();
        o.cachePath = (other.path / "cache").string();
        if (c.cachedBefore) {
            // This earlier run leaves the content cached and the notice accepted. The reset below
            // has to drop the acceptance while the content stays usable.
            GameRun first(o);
            first.prefs().setInt(notice(first), 1);
            ASSERT_TRUE(first.reach("Level1"));
        }
        GameRun run(o);
        run.prefs().setInt("GDPR", 1);
        run.prefs().setFloat("PrefMoney", 400.0f);
        // Seeded with 1 so that both outcomes are visible: the key is either gone after the wipe
        // or written again as 0.
        run.prefs().setInt("FirstRunPref", 1);
        // Has to be set before the first step, in which the reset takes place.
        starter(run).debugFirstTime = true;
        run.step();
        EXPECT_EQ(countLines(run.log(), "SET FIRST RUN"), 1);
        EXPECT_EQ(countExact(run.log(), "FIRST RUN !!!!!!!!!!!"), 0);
        EXPECT_FALSE(run.active("RowOk"));
        EXPECT_TRUE(run.active("RowLoader"));
        ASSERT_TRUE(handOver(run));
        for (const char* key : {"GDPR", "PrefMoney", "DEV"})
            EXPECT_FALSE(run.prefs().hasKey(key)) << key;
        EXPECT_FALSE(run.prefs().hasKey(notice(run))) << "the skipped notice is not recorded";
        EXPECT_EQ(run.prefs().hasKey("FirstRunPref"), c.firstRunWritten);
        if (c.firstRunWritten) {
            EXPECT_EQ(run.prefs().getInt("FirstRunPref", -1), 0);
        }
        ASSERT_TRUE(run.reach("Level1"));
    }
}

// A broken network or server: the start screen says what went wrong, stays where it is, leaves
// only verified bundles in the cache, and tries again after retryDelay; once the fault is gone
// the next try goes through.
struct FaultCase {
    const char* name;
    // Gets the options too, because a fault may change the content address, which has to happen
    // before the GameRun is built from them.
    std::function<void(StartFlow&, GameOptions&)> breakIt;
    bool midDownload; // breakIt runs once the download has started
    std::function<void(StartFlow&)> mend;
    // Start of the expected log line. The test takes whatever follows it as the error detail and
    // checks that this does not appear on screen.
    const char* logPrefix;
    const char* onScreen;
    // A piece of text the log line must contain, to show that the intended fault was hit and not
    // some other one.
    const char* errorHas;
};

class StartFlowFault : public StartFlow, public ::testing::WithParamInterface<FaultCase> {
public:
    // The port is read before the kill and kept by the caller, since the server has to come back
    // under the address the run already uses.
    void breakServer(int& p) {
        p = content.server->port();
        content.server->kill();
    }
    void serveAgain(int p) { content.serve(p); }
    // Carries the port from breakIt to mend, which are separate lambdas that capture nothing.
    int port = 0;
};

TEST_P(StartFlowFault, SaysWhatWentWrongKeepsTheCacheCleanAndTriesAgain) {
    const FaultCase& c = GetParam();
    if (c.midDownload) {
        // Large enough that the socket buffers can't hold the rest when the server dies.
        content.pad("Level1", 24'000'000);
        content.build();
    }
    auto o = options();
    // Faults that exist from the start come before the GameRun, which takes its options when
    // built; the mid-download fault has to wait until bytes are flowing.
    if (!c.midDownload) c.breakIt(*this, o);
    GameRun run(o);
    run.prefs().setInt(notice(run), 1);
    auto& screen = starter(run);
    if (c.midDownload) {
        // 24,000,000 bytes at this rate take about 3 seconds, which leaves time to break the
        // server in between.
        run.catalogue().setMaxBytesPerSecond(8'000'000);
        auto* bar = run.component<ui::Image>("LoaderImg");
        // Waits until some of the content has arrived, so that there is a partial file to resume
        // from. A fill of 0.04 is roughly 960,000 bytes here.
        ASSERT_TRUE(run.pumpUntil([&] { return bar->fillAmount() > 0.04f; }));
        c.breakIt(*this, o);
    }
    ASSERT_TRUE(run.pumpUntil([&] { return countLines(run.log(), c.logPrefix) > 0; }, 10s))
        << ::testing::PrintToString(run.log());
    // World time just after the failure appeared; the retry delay is measured from here.
    const double failedAt = run.world().time().time;
    const auto log = run.log();
    const auto line = std::find_if(log.begin(), log.end(),
                                   [&](const std::string& l) { return l.starts_with(c.logPrefix); });
    ASSERT_NE(line, log.end());
    EXPECT_NE(line->find(c.errorHas), std::string::npos) << *line;
    const std::string error = line->substr(std::string_view(c.logPrefix).size());
    // The screen says it in words; the details are for the log.
    EXPECT_EQ(run.text("Info2"), c.onScreen);
    EXPECT_EQ(run.text("Info2").find(error), std::string::npos);
    EXPECT_EQ(run.text("Info2").find("://"), std::string::npos);
    EXPECT_EQ(countLines(log, "Dependiences downloades"), 0);
    EXPECT_EQ(countLines(log, "REMOVE FIRST RUN"), 0);
    // A failed try must not count as a finished first run, so the key may not exist yet.
    EXPECT_FALSE(run.prefs().hasKey("FirstRunPref"));
    EXPECT_FALSE(run.active("LEVEL_LOADING"));
    expectCacheHoldsOnlyVerifiedBundles(contentCache(), content.catalogue());
    // A partial or damaged level1 must not pass for a cached one, or the next try would skip it.
    EXPECT_FALSE(run.catalogue().isCached(content.bundle("level1")));

    // Mended at once; the screen still waits out its retry delay before it asks again.
    c.mend(*this);
    // Lifts the limit set for the mid-download case, so the retry runs at full speed.
    run.catalogue().setMaxBytesPerSecond(0);
    // Looks a quarter of a second before the delay is over: with a delay of 5 seconds the screen
    // must still be waiting at 4.75. The check after handOver() covers the other side, that no
    // hand-over came before the full 5.
    ASSERT_TRUE(
        run.pumpUntil([&] { return run.world().time().time - failedAt >= screen.retryDelay - 0.25f; }));
    EXPECT_FALSE(run.active("LEVEL_LOADING"));
    ASSERT_TRUE(handOver(run));
    EXPECT_GE(run.world().time().time - failedAt, screen.retryDelay);
    // Still a single failure line, so there was no further failed try between the fault and the
    // success.
    EXPECT_EQ(countLines(run.log(), c.logPrefix), 1);
    EXPECT_EQ(countLines(run.log(), "Dependiences downloades"), 1);
    EXPECT_EQ(run.prefs().getInt("FirstRunPref", -1), 0);
    ASSERT_TRUE(run.reach("Level1"));
    expectCacheHoldsOnlyVerifiedBundles(contentCache(), content.catalogue());
    EXPECT_EQ(filesIn(contentCache() / "bundles"), 3u);
    if (c.midDownload) {
        EXPECT_NE(content.server->accessLog().find("level1.bundle 206 range=bytes="), std::string::npos)
            << "the interrupted download resumes where it stopped";
    }
}

// GoogleTest finds this overload through the argument's namespace and prints the case name;
// without it the struct would be shown as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// XOR with a nonzero value always changes the byte, for example 0x00 to 0x5a, while the file keeps
// its length. Only a check of the content can notice the difference. The file must not be empty.
void flipByte(const fs::path& file) {
    std::string bytes = readAll(file);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
    writeAll(file, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartFlowFault,
    ::testing::Values(
        FaultCase{"ServerKilledMidDownload",
                  [](StartFlow& f, GameOptions&) {
                      // The cast holds because these cases are instantiated for StartFlowFault
                      // alone, so the object passed in is one.
                      auto& self = static_cast<StartFlowFault&>(f);
                      self.breakServer(self.port);
                  },
                  true,
                  [](StartFlow& f) {
                      auto& self = static_cast<StartFlowFault&>(f);
                      self.serveAgain(self.port);
                  },
                  "Dependiences download failed: ", "The download did not finish. Trying again in 5 seconds.",
                  "level1.bundle"},
        FaultCase{
            "BundleMissing404",
            [](StartFlow& f, GameOptions&) { fs::remove(f.served().out() / "level1.bundle"); },
            false, [](StartFlow& f) { f.served().build(); }, "Dependiences download failed: ",
            "The download did not finish. Trying again in 5 seconds.", "404"},
        FaultCase{"UnreachableHost",
                  [](StartFlow& f, GameOptions& o) {
                      auto& self = static_cast<StartFlowFault&>(f);
                      self.breakServer(self.port);
                      // The address names the port that was just freed. It is unreachable until
                      // mend starts the server there again, so the run needs no new address to
                      // recover.
                      o.content = "http://127.0.0.1:" + std::to_string(self.port) + kContentPath;
                  },
                  false,
                  [](StartFlow& f) {
                      auto& self = static_cast<StartFlowFault&>(f);
                      self.serveAgain(self.port);
                  },
                  "Content size check failed: ", "Can't reach the content server. Trying again in 5 seconds.",
                  "catalogue"},
        FaultCase{"HashMismatch",
                  [](StartFlow& f, GameOptions&) { flipByte(f.served().out() / "level1.bundle"); },
                  false, [](StartFlow& f) { f.served().build(); }, "Dependiences download failed: ",
                  "The download did not finish. Trying again in 5 seconds.", "SHA-256 mismatch"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace hm::test
