// The loaders that fetch packages straight from a URL (the versioned first-run screen, the twin
// scene-package loaders, the object loader) and the connectivity probe, against nginx on
// 127.0.0.1 serving the fixture bundles.

#include "engine/scene/SceneLoader.hpp"
#include "game/ads/AdMobBannerBottom.hpp"
#include "game/content/BundleWebLoader.hpp"
#include "game/content/CheckInternet.hpp"
#include "game/content/ContentSettings.hpp"
#include "game/content/InitAssetsDownload.hpp"
#include "game/content/SceneBundleLoader.hpp"
#include "game/foundation/NumberFormat.hpp"
#include "tests/game/content/ContentFixture.hpp"

namespace hm::test {
namespace {

using game::content::InitAssetsDownload;
using nlohmann::json;

// Tests components that fetch by URL, each in a small scene written as JSON and run in its own
// GameRun against the fixture server. SetUp pads and serves the bundles; start() writes the scene
// file and opens it, while bootScene and twinScene compose the documents. Runs within one test
// share a cache folder, and a prefs file too unless they name another, which is how the tests
// follow state from one start to the next. Results are read from the scenes, the log, the prefs
// and the server's count of bundle requests.
class Loaders : public ::testing::Test {
protected:
    void SetUp() override {
        content.pad("Level1", 1'500'000);
        content.build();
        content.serve();
    }
    std::string bundleUrl(const std::string& bundle) const {
        return content.url() + "/" + bundle + ".bundle";
    }
    // Built on a port picked when the fixture is made, on which the tests start no server, so a
    // request to it should fail to connect.
    std::string closedUrl() const { return "http://127.0.0.1:" + std::to_string(closedPort) + "/nothing"; }

    /// A game whose first scene is `doc`, with its own prefs and the shared caches.
    std::unique_ptr<GameRun> start(const json& doc, const std::string& prefs = "prefs.db") {
        // The counter keeps scene files apart when one test starts the same scene repeatedly: the
        // first two starts of "Boot" write Boot-1.scene.json and Boot-2.scene.json.
        const fs::path file =
            dir / (doc["scene"].get<std::string>() + "-" + std::to_string(++scenes) + ".scene.json");
        writeAll(file, doc.dump(2));
        GameOptions o;
        o.scene = file.string();
        // With the default name, a second start in the same test sees the prefs the first one
        // left. Tests that need a fresh first state pass their own file name.
        o.prefsPath = (dir / prefs).string();
        // The same folder for every start in a test, so a package cached by one run is there for
        // the next.
        o.cachePath = (dir / "cache").string();
        o.ads = "fill";
        return std::make_unique<GameRun>(o);
    }
    /// The versioned first-run screen with its rows, bar, text and bottom banner.
    json bootScene(json fields) const {
        // The value of game is an index into both url and sceneNames: 0 means level1 and Level1, 1
        // means level2 and Level2. The "@id/Component" strings refer to the ids in the document
        // below.
        json boot = {{"url", {bundleUrl("level1"), bundleUrl("level2")}},
                     {"sceneNames", {"Level1", "Level2"}},
                     {"game", 0},
                     {"LoaderImg", "@img/Image"},
                     {"LoaderText", "@txt/Text"},
                     {"RowInfo", "@rowInfo"},
                     {"RowOk", "@rowOk"},
                     {"RowLoader", "@rowLoader"},
                     {"BannerBottom", "@banner"},
                     {"debugVersion", 1}};
        // Replaces whole top-level keys, so a case that passes one url drops both defaults.
        // Calling bootScene({}) gives a null value, on which the check avoids update(), since that
        // throws for anything but an object.
        if (fields.is_object()) boot.update(fields);
        json doc = json::parse(R"({"scene": "Boot", "objects": [
            {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "AdMobManager", "components": [{"type": "AdMobManager"}]},
            {"id": "rowInfo", "name": "RowInfo", "active": false},
            {"id": "rowOk", "name": "RowOk", "active": false},
            {"id": "rowLoader", "name": "RowLoader", "active": false, "children": [
                {"id": "img", "name": "LoaderImg", "components": [{"type": "Image", "fields": {"fillAmount": 0}}]},
                {"id": "txt", "name": "LoaderText", "components": [{"type": "Text", "fields": {"text": "0%"}}]}]},
            {"id": "banner", "name": "AdMobBannerBottom", "active": false, "components": [{"type": "AdMobBannerBottom"}]},
            {"name": "Boot", "components": [{"type": "InitAssetsDownload"}]}]})");
        // Index 6 is the "Boot" object, counting top-level objects from 0 and leaving out the
        // children of RowLoader. An object inserted before it moves this index.
        doc["objects"][6]["components"][0]["fields"] = boot;
        return doc;
    }
    static InitAssetsDownload& boot(GameRun& run) { return *run.component<InitAssetsDownload>("Boot"); }

    // Must stay above content, which is built from its path and has to be destroyed first.
    TempDir dir;
    ServedContent content{dir.path};
    int closedPort = freePort();
    int scenes = 0;
};

// ---- the versioned first-run screen ---------------------------------------------------------

TEST_F(Loaders, FirstRunNoticeThenTheBannerShowsBetweenOneAndNinetyFivePercent) {
    auto run = start(bootScene({}));
    // Slows the padded level1 package to roughly half a second, so the percentage climbs in small
    // steps. At full speed it could skip the narrow range in which the banner is expected to
    // appear.
    run->world().service<web::WebService>().setMaxBytesPerSecond(3'000'000);
    run->idle(2.0);
    EXPECT_TRUE(run->active("RowInfo"));
    EXPECT_TRUE(run->active("RowOk"));
    EXPECT_FALSE(run->active("RowLoader"));
    EXPECT_EQ(content.bundleRequests(), 0) << "nothing is fetched before OK";

    ASSERT_TRUE(run->world().invoke(boot(*run), "OkButton"));
    EXPECT_FALSE(run->active("RowInfo"));
    EXPECT_FALSE(run->active("RowOk"));
    EXPECT_TRUE(run->active("RowLoader"));
    EXPECT_FALSE(run->prefs().hasKey("FirstRunPref")) << "OK alone does not end the first run";

    auto* bar = run->component<ui::Image>("LoaderImg");
    auto* text = run->component<ui::Text>("LoaderText");
    // Stays at -1 if the banner does not appear, which makes the lower bound after the loop fail.
    double activatedAt = -1;
    bool destroyedAt95 = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!run->world().findScene("Level1")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        // Read before the step, so that a banner turned on during this step is noticed together
        // with the percentage drawn in the same frame.
        const bool wasActive = run->active("AdMobBannerBottom");
        run->step();
        // Once the Boot scene is gone, its bar, text and banner must not be touched; the loop
        // condition then decides whether the load is over.
        if (!run->world().findScene("Boot")) continue;
        EXPECT_EQ(text->text, game::foundation::bundlePercentText(bar->fillAmount()));
        // Rounds the fill to two decimals first, so the limits are compared as whole percents: a
        // fill of 0.016 becomes 0.02 and r is 2, while 0.944 gives 94 and still counts as below
        // 95.
        const double r = game::foundation::roundHalfEven(bar->fillAmount(), 2) * 100.0;
        if (!wasActive && run->active("AdMobBannerBottom")) activatedAt = r;
        auto* banner = run->component<game::ads::AdMobBannerBottom>("AdMobBannerBottom");
        // Both signs are needed in the same frame: the banner itself destroyed and the screen's
        // own flag cleared.
        if (r >= 95.0 && banner->banner().isDestroyed() && !boot(*run).bottomBanerActive)
            destroyedAt95 = true;
        if (r < 95.0) {
            EXPECT_FALSE(banner->banner().isDestroyed()) << r;
        }
        run->world().service<web::WebService>().waitForActivity(5ms);
    }
    EXPECT_GE(activatedAt, 1.0);
    EXPECT_LT(activatedAt, 3.0);
    EXPECT_TRUE(destroyedAt95);
    // The default of -1 tells a missing key from a stored 0. The key was absent right after OK, so
    // it was written during the download or the opening.
    EXPECT_EQ(run->prefs().getInt("FirstRunPref", -1), 0);
    EXPECT_NE(run->world().find("Level1Marker"), nullptr);
    EXPECT_EQ(countExact(run->log(), "Level1"), 1) << "the package's scene names are logged";
}

TEST_F(Loaders, ADownloadThatJumpsPastThreePercentNeverShowsTheBanner) {
    // Game 1 fetches level2, which SetUp does not pad, and no speed limit is set, so progress can
    // leap over the range that shows the banner.
    auto run = start(bootScene({{"game", 1}}));
    // A stored 0 marks the first run as done, so the download starts without the notice or an OK
    // press. It has to be set before the first frame is pumped.
    run->prefs().setInt("FirstRunPref", 0);
    bool everActive = false;
    ASSERT_TRUE(run->pumpUntil([&] {
        // Sampled on every pass and kept once true, so even one frame with the banner active is
        // caught.
        everActive = everActive || run->active("AdMobBannerBottom");
        return run->world().findScene("Level2") != nullptr;
    }));
    EXPECT_FALSE(everActive);
    EXPECT_EQ(countLines(run->log(), "banner bottom"), 0) << "no banner was requested";
}

TEST_F(Loaders, TheVersionedCacheServesTheSameVersionAndRefetchesANewOne) {
    struct Case {
        int version;
        int newRequests;
    };
    // Run by run, with one cache: the first download, the same version again, a raised version.
    const Case runs[] = {{1, 1}, {1, 0}, {2, 1}};
    for (const Case& c : runs) {
        SCOPED_TRACE("debugVersion " + std::to_string(c.version));
        // The server's count runs on through the whole test, so each row is judged by the
        // difference: the totals after the three runs are 1, 1 and 2.
        const int before = content.bundleRequests();
        auto run = start(bootScene({{"debugVersion", c.version}}));
        run->prefs().setInt("FirstRunPref", 0);
        int frames = 0;
        ASSERT_TRUE(run->pumpUntil([&] {
            ++frames;
            return run->world().findScene("Level1") != nullptr;
        }));
        EXPECT_EQ(content.bundleRequests() - before, c.newRequests);
        if (c.newRequests == 0) {
            EXPECT_LE(frames, 10) << "a cached package opens within a few frames";
        }
    }
}

TEST_F(Loaders, DebugNoDownloadOpensTheNamedSceneWithoutAskingOrClearingTheFlag) {
    auto run = start(bootScene({{"debugNoDownload", true}, {"debugSceneLoad", "Menu"}}));
    // Registers "Menu" with the factory directly, so the scene can be opened by name without a
    // package. The cast to a reference throws if the world uses another kind of factory.
    dynamic_cast<scene::JsonSceneFactory&>(*run->world().sceneFactory())
        .addDocument("Menu", R"({"scene": "Menu", "objects": [{"name": "MenuMarker"}]})");
    run->step();
    EXPECT_TRUE(run->active("RowOk")) << "the notice still shows on a first run";
    ASSERT_TRUE(run->world().invoke(boot(*run), "OkButton"));
    ASSERT_TRUE(run->reach("Menu"));
    EXPECT_EQ(content.bundleRequests(), 0);
    // This path skips the download and leaves the key unset, so the next start would count as a
    // first run again.
    EXPECT_FALSE(run->prefs().hasKey("FirstRunPref"));
}

TEST_F(Loaders, ARefusedOrFailedRequestLeavesTheScreenAsItIs) {
    struct Case {
        const char* name;
        json fields;
        const char* logged;
    };
    // Each row replaces some Boot fields and names a text that the log must contain. The first row
    // keeps the default lists of two entries, so index 2 is just past their end.
    const Case cases[] = {
        {"game number outside the lists", {{"game", 2}}, "InitAssetsDownload: no package for game 2"},
        {"package not on the server",
         {{"url", {content.url() + "/missing.bundle"}}, {"sceneNames", {"Level1"}}},
         "404"},
        {"server unreachable", {{"url", {closedUrl()}}, {"sceneNames", {"Level1"}}}, "127.0.0.1"},
        {"a page that is no package",
         {{"url", {content.server->url() + "/page.html"}}, {"sceneNames", {"Level1"}}},
         "page.html"},
    };
    // The server can deliver this page successfully, so the row tests content that is not a
    // package rather than a failed transfer.
    writeAll(content.www / "page.html", "<html><body>not a package</body></html>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A prefs file for each case keeps the rows apart; the flag set on the next line skips the
        // notice.
        auto run = start(bootScene(c.fields), std::string(c.name) + ".db");
        run->prefs().setInt("FirstRunPref", 0);
        ASSERT_TRUE(run->pumpUntil([&] { return countLines(run->log(), c.logged) > 0; }));
        // Request count and text are taken once the failure is logged, then compared after two
        // idle seconds, so a late retry or redraw would show.
        const int requests = content.bundleRequests();
        const std::string textAfter = run->text("LoaderText");
        run->idle(2.0);
        EXPECT_EQ(content.bundleRequests(), requests) << "no retry";
        EXPECT_EQ(run->text("LoaderText"), textAfter);
        EXPECT_NE(run->world().findScene("Boot"), nullptr);
        EXPECT_EQ(run->prefs().getInt("FirstRunPref", -1), 0);
        const auto& web = run->world().service<web::WebService>();
        // The first row has no url of its own and requests nothing, so it has no cache path to
        // check. The 1 passed below is the debugVersion that bootScene sets by default.
        if (c.fields.contains("url")) {
            EXPECT_FALSE(fs::exists(web.cachedBundlePath(c.fields["url"][0].get<std::string>(), 1)))
                << "nothing is cached for a failed request";
        }
    }
}

// ---- the twin scene-package loaders ----------------------------------------------------------

json twinScene(const std::string& type, const std::vector<std::string>& urls, int game) {
    // The depth of the braces matters: a list whose entries are all pairs starting with a string
    // becomes an object, anything else an array. The extra pair around a single component
    // therefore keeps "components" an array of one object.
    return {{"scene", "Twin"},
            {"objects",
             {{{"name", "Loader"},
               {"components",
                {{{"type", type},
                  {"fields",
                   {{"url", urls},
                    {"sceneNames", {"Level1", "Level2"}},
                    {"game", game},
                    {"fg", "@bar1/Image"},
                    {"fg2", "@bar2/Image"},
                    {"percent", "@pct1/Text"},
                    {"percent2", "@pct2/Text"}}}}}}},
              {{"id", "bar1"},
               {"name", "Bar1"},
               {"components", {{{"type", "Image"}, {"fields", {{"fillAmount", 0}}}}}}},
              {{"id", "bar2"},
               {"name", "Bar2"},
               {"components", {{{"type", "Image"}, {"fields", {{"fillAmount", 0}}}}}}},
              {{"id", "pct1"}, {"name", "Pct1"}, {"components", {{{"type", "Text"}}}}},
              {{"id", "pct2"}, {"name", "Pct2"}, {"components", {{{"type", "Text"}}}}}}}};
}

// Both types get the same scene and must show the same thing, though they differ in how they use
// the cache and in whether they outlive the scene.
TEST_F(Loaders, TheTwinsDrawBothBarsAndTextsAlike) {
    for (const char* type : {"NetworkGameScript", "playGameScript"}) {
        SCOPED_TRACE(type);
        auto run = start(twinScene(type, {bundleUrl("level1")}, 0), std::string(type) + ".db");
        run->world().service<web::WebService>().setMaxBytesPerSecond(3'000'000);
        // Both passes share one cache folder. Clearing it before the first frame forces a real
        // download, without which the bars might have no midway values to count.
        run->world().service<web::WebService>().clearBundleCache();
        auto* fg = run->component<ui::Image>("Bar1");
        auto* fg2 = run->component<ui::Image>("Bar2");
        auto* p1 = run->component<ui::Text>("Pct1");
        auto* p2 = run->component<ui::Text>("Pct2");
        int midway = 0;
        ASSERT_TRUE(run->pumpUntil([&] {
            // Ends the pump before the widget pointers are used, since they belong to the Twin
            // scene.
            if (!run->world().findScene("Twin")) return true;
            EXPECT_EQ(fg->fillAmount(), fg2->fillAmount());
            EXPECT_EQ(p1->text, p2->text);
            // The texts start without content in twinScene, so the format is checked only after a
            // percentage has been drawn.
            if (!p1->text.empty()) {
                EXPECT_EQ(p1->text, game::foundation::bundlePercentText(fg->fillAmount()));
            }
            midway += fg->fillAmount() > 0.0f && fg->fillAmount() < 1.0f;
            return false;
        }));
        EXPECT_GT(midway, 5);
        // The pump also ends when Twin merely disappears; this confirms that Level1 took its
        // place.
        ASSERT_TRUE(run->reach("Level1"));
    }
}

TEST_F(Loaders, NetworkGameScriptClearsTheCacheSoEveryRunDownloads) {
    for (int runNo = 1; runNo <= 2; ++runNo) {
        SCOPED_TRACE("run " + std::to_string(runNo));
        auto run = start(twinScene("NetworkGameScript", {bundleUrl("level1")}, 0));
        ASSERT_TRUE(run->reach("Level1"));
        // The count adds up over both runs, so it must be 1 after the first and 2 after the
        // second.
        EXPECT_EQ(content.bundleRequests(), runNo);
        // Shows that the repeated download comes from clearing at the start and not from a package
        // that was never stored.
        EXPECT_TRUE(
            fs::exists(run->world().service<web::WebService>().cachedBundlePath(bundleUrl("level1"), 1)))
            << "the package was cached, and still the next start fetches it again";
        EXPECT_EQ(run->world().find("Loader"), nullptr) << "removed with its scene";
    }
}

TEST_F(Loaders, PlayGameScriptOpensACachedPackageAndOutlivesTheSceneItOpens) {
    for (int runNo = 1; runNo <= 2; ++runNo) {
        SCOPED_TRACE("run " + std::to_string(runNo));
        auto run = start(twinScene("playGameScript", {bundleUrl("level1"), bundleUrl("level2")}, 0));
        int frames = 0;
        ASSERT_TRUE(run->pumpUntil([&] {
            ++frames;
            return run->world().findScene("Level1") != nullptr;
        }));
        // Expected in both passes, because the count is for the whole test: the first run makes
        // the one request and the second adds none.
        EXPECT_EQ(content.bundleRequests(), 1) << "the second run takes version 3 from the cache";
        if (runNo == 2) {
            EXPECT_LE(frames, 10);
        }
        core::SceneObject* loader = run->world().find("Loader");
        ASSERT_NE(loader, nullptr) << "kept alive across the scene change";

        // Another game number in the same run: no request, and its scene is looked for in the
        // package already loaded (which holds only Level1), so nothing opens.
        run->world().log().clearCaptured();
        // Calls the method by name with game number 1, whose url and scene name are both in the
        // lists, so the index itself is valid.
        ASSERT_TRUE(run->world().invoke(*loader->getComponent<game::content::playGameScript>(),
                                        "playGamePressed", reflect::Value(1)));
        run->step(10);
        EXPECT_EQ(content.bundleRequests(), 1);
        // The log was cleared before the press, so this one line comes from the press: the names
        // listed are still those of the first package.
        EXPECT_EQ(countExact(run->log(), "Level1"), 1);
        EXPECT_EQ(run->world().findScene("Level2"), nullptr);
    }
}

TEST_F(Loaders, TheTwinsLogAFailedRequestAndOpenNothing) {
    struct Case {
        const char* type;
        std::string url;
        const char* logged;
    };
    // The last row has a good address but game 5, while twinScene receives two urls, so that
    // failure comes from the index and not from the network.
    const Case cases[] = {
        {"NetworkGameScript", content.url() + "/missing.bundle", "404"},
        {"playGameScript", content.url() + "/missing.bundle", "404"},
        {"NetworkGameScript", closedUrl(), "127.0.0.1"},
        {"playGameScript", closedUrl(), "127.0.0.1"},
        {"NetworkGameScript", bundleUrl("level1"), "NetworkGameScript: no package for game 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.url + " -> " + c.logged);
        // The valid address marks the row that needs the bad index; the others use game 0. The url
        // is passed twice to fill both list entries.
        auto run = start(twinScene(c.type, {c.url, c.url}, c.url == bundleUrl("level1") ? 5 : 0),
                         std::string("fail") + std::to_string(++scenes) + ".db");
        ASSERT_TRUE(run->pumpUntil([&] { return countLines(run->log(), c.logged) > 0; }));
        // Taken after the failure is logged; 30 more frames must leave the text as it was.
        const std::string text = run->text("Pct1");
        run->step(30);
        EXPECT_EQ(run->text("Pct1"), text) << "the display stops with the request";
        EXPECT_NE(run->world().findScene("Twin"), nullptr);
        EXPECT_EQ(run->world().findScene("Level1"), nullptr);
    }
}

// ---- the object loader -----------------------------------------------------------------------

TEST_F(Loaders, BundleWebLoaderSpawnsTheNamedObjectOrSaysItFailed) {
    writeAll(content.www / "index.html", "<html><body>not a bundle</body></html>");
    struct Case {
        const char* name;
        std::string url;
        bool spawns;
    };
    const Case cases[] = {
        {"a package with the object", bundleUrl("props"), true},
        {"a page that is no package", content.server->url() + "/index.html", false},
        {"a closed port", closedUrl(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = start({{"scene", "Props"},
                          {"objects",
                           {{{"name", "Fetcher"},
                             {"components",
                              {{{"type", "BundleWebLoader"},
                                {"fields", {{"bundleUrl", c.url}, {"assetName", "BundledObject"}}}}}}}}}},
                         std::string("bwl") + std::to_string(++scenes) + ".db");
        // Stops on either outcome, so a row that fails does not have to run into the timeout;
        // which outcome was right is decided below.
        ASSERT_TRUE(run->pumpUntil([&] {
            return run->world().find("BundledObject") ||
                   countLines(run->log(), "Failed to download AssetBundle!") > 0;
        }));
        // A few more frames let a second message or a late error appear before the counts are
        // taken.
        run->step(5);
        core::SceneObject* spawned = run->world().find("BundledObject");
        EXPECT_EQ(spawned != nullptr, c.spawns);
        // Counts error lines from the whole run, not only the loader's, so a successful spawn must
        // be free of errors and a failed one must log exactly one.
        const auto errors =
            std::count_if(run->world().log().lines().begin(), run->world().log().lines().end(),
                          [](const core::LogLine& l) { return l.level == core::LogLevel::Error; });
        if (c.spawns) {
            EXPECT_EQ(spawned->transform().position(), glm::vec3(1, 2, 3))
                << "at the pose stored in the package";
            EXPECT_NE(spawned->findChild("BundledChild"), nullptr);
            EXPECT_EQ(errors, 0);
        } else {
            EXPECT_EQ(countExact(run->log(), "Failed to download AssetBundle!"), 1);
            EXPECT_EQ(errors, 1);
        }
    }
}

TEST_F(Loaders, BundleWebLoaderAtItsDefaultAddressSpawnsFromTheBuiltSingleObjectPackage) {
    // hm-content packs each listed object in a package of its own where the loader looks by
    // default: the development server's AssetBundles/Android/<name>.
    ASSERT_TRUE(fs::exists(content.out() / "AssetBundles" / "Android" / "bundledobject"));
    const fs::path file = dir / "Fetch.scene.json";
    // The component gets no fields here, so its built-in address and object name are what is
    // tested.
    writeAll(file,
             json({{"scene", "Fetch"},
                   {"objects", {{{"name", "Fetcher"}, {"components", {{{"type", "BundleWebLoader"}}}}}}}})
                 .dump());
    // Sets up the run by hand because start() has no way to pass content and dev, which this test
    // needs to send the default address to the built folder.
    GameOptions o;
    o.scene = file.string();
    o.prefsPath = (dir / "fetch.db").string();
    o.cachePath = (dir / "cache").string();
    o.content = content.url(); // the built folder, as the development server's root
    o.dev = true;
    GameRun run(o);
    ASSERT_TRUE(run.pumpUntil([&] {
        return run.world().find("BundledObject") ||
               countLines(run.log(), "Failed to download AssetBundle!") > 0;
    }));
    core::SceneObject* spawned = run.world().find("BundledObject");
    // Fatal, since the lines below use the pointer; the captured log is printed to show why
    // nothing was spawned.
    ASSERT_NE(spawned, nullptr) << ::testing::PrintToString(run.log());
    EXPECT_EQ(spawned->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_NE(spawned->findChild("BundledChild"), nullptr);
}

// ---- the connectivity probe ------------------------------------------------------------------

TEST_F(Loaders, TheProbeReportsOnlyFailuresOnScreen) {
    writeAll(content.www / "probe.html", "<html>ok</html>");
    struct Case {
        const char* name;
        std::string url;
        bool withStatus;
        const char* errorHas; // "" = the probe succeeds
    };
    const Case cases[] = {
        {"a working page", content.server->url() + "/probe.html", true, ""},
        {"a closed port", closedUrl(), true, "127.0.0.1"},
        {"a missing page", content.server->url() + "/gone.html", true, "404"},
        {"a closed port, no status text", closedUrl(), false, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json probe = {{"type", "CheckInternet"}};
        // Without this field the component has no text to write to, so the last row checks that
        // the error is still logged and "Status" stays untouched.
        if (c.withStatus) probe["fields"] = {{"InternetStatus", "@status"}};
        auto run = start({{"scene", "Probe"},
                          {"objects",
                           {{{"id", "status"},
                             {"name", "Status"},
                             {"components", {{{"type", "Text"}, {"fields", {{"text", "online?"}}}}}}},
                            {{"name", "Probe"}, {"components", {probe}}}}}},
                         std::string("probe") + std::to_string(++scenes) + ".db");
        // Set after the run is built but before the first pump, so the probe asks the address of
        // this row.
        run->world().service<game::content::ContentSettings>().probeUrl = c.url;
        // Matches both results, since the success line "No Errors " contains the same text; the
        // branch below tells them apart.
        ASSERT_TRUE(run->pumpUntil([&] { return countLines(run->log(), "Errors ") > 0; }));
        const auto log = run->log();
        // True for the empty string, whose first character is the terminator, which marks the row
        // that must succeed.
        if (!*c.errorHas) {
            EXPECT_EQ(countExact(log, "No Errors "), 1);
            EXPECT_EQ(run->text("Status"), "online?");
            continue;
        }
        const auto line = std::find_if(log.begin(), log.end(),
                                       [](const std::string& l) { return l.starts_with("Errors "); });
        ASSERT_NE(line, log.end());
        // "Errors " is 7 characters long, so the rest of the line is the error text, which must
        // then appear unchanged after the fixed words on screen.
        const std::string error = line->substr(7);
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        EXPECT_EQ(run->text("Status"),
                  c.withStatus ? "PROBLEM WITH INTERNET CONNECTION " + error : "online?");
    }
}

} // namespace
} // namespace hm::test
