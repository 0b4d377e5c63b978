#pragma once
// Shared set-up for the start-up flow tests: the fixture level scenes copied to a work folder
// (so a test can change them), built with the real hm-content into a folder that a real nginx
// serves on 127.0.0.1, and games set up from the subsystems the start-up flow runs on, as the
// app sets them up (the app's own wiring is tested end to end in tests/app).

#include "engine/ads/AdsClient.hpp"
#include "engine/ads/NetworkScript.hpp"
#include "engine/ads/Register.hpp"
#include "engine/app/Application.hpp"
#include "engine/app/Register.hpp"
#include "engine/catalogue/Catalogue.hpp"
#include "engine/catalogue/CatalogueData.hpp"
#include "engine/catalogue/Register.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/prefs/Register.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Register.hpp"
#include "engine/web/Register.hpp"
#include "engine/web/Sha256.hpp"
#include "engine/web/WebService.hpp"
#include "game/ads/RegisterGameAds.hpp"
#include "game/content/ContentSettings.hpp"
#include "game/content/DownloadAddressableDependiences.hpp"
#include "game/content/Register.hpp"
#include "game/foundation/Register.hpp"
#include "tests/engine/web/TestServers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace hm::test {

inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr const char* kContentPath = "/production/hollowmere/11";

inline fs::path fixtureScenes() {
    return fs::path(HM_SOURCE_DIR) / "tests/fixtures/content/scenes";
}
inline std::string contentTool() {
    return std::string(HM_BINARY_DIR) + "/tools/hm-content/hm-content";
}

/// Runs a command to its end (bounded); its exit code, with its output in `output`.
inline int runCommand(std::vector<std::string> args, const fs::path& outputFile,
                      std::string* output = nullptr) {
    Process p(std::move(args), outputFile);
    const int rc = p.wait(60s);
    if (output) *output = p.output();
    return rc;
}

/// Counts the lines of `text` that contain `what`.
inline int countLines(const std::vector<std::string>& lines, std::string_view what) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
}

/// Counts the lines that are exactly `what`.
inline int countExact(const std::vector<std::string>& lines, std::string_view what) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), what));
}

/// The fixture scenes, editable, built into `www` + kContentPath and served by nginx.
class ServedContent {
    fs::path dir_;

public:
    explicit ServedContent(const fs::path& dir) : dir_(dir), scenes(dir / "scenes"), www(dir / "www") {
        fs::create_directories(scenes);
        for (const auto& f : fs::directory_iterator(fixtureScenes()))
            fs::copy_file(f.path(), scenes / f.path().filename());
    }

    fs::path scenes;
    fs::path www;
    std::unique_ptr<Nginx> server;

    fs::path out() const { return www / fs::path(kContentPath).relative_path(); }
    /// The production base URL of the served content.
    std::string url() const { return server->url() + kContentPath; }

    /// Builds the scenes with hm-content; an assertion names the tool's complaint.
    void build() {
        std::string output;
        const int rc = runCommand({contentTool(), "build", scenes.string(), out().string(), "--quiet"},
                                  dir_ / "build.out", &output);
        ASSERT_EQ(rc, 0) << output;
    }
    void serve(int port = 0) {
        server = std::make_unique<Nginx>(www, dir_ / ("nginx" + std::to_string(++servers_)), port);
        ASSERT_TRUE(server->ready());
    }

    /// Rewrites a fixture scene's JSON.
    template <class F> void editScene(const std::string& scene, F edit) {
        const fs::path file = scenes / (scene + ".scene.json");
        auto doc = nlohmann::json::parse(readAll(file));
        edit(doc);
        writeAll(file, doc.dump(2));
    }
    /// Packs `bytes` of incompressible padding into a scene's bundle (an extra file).
    void pad(const std::string& scene, std::size_t bytes, unsigned seed = 7) {
        const std::string name = "pad_" + scene + ".bin";
        writeAll(scenes / name, noise(bytes, seed));
        editScene(scene,
                  [&](nlohmann::json& doc) { doc["content"]["files"] = nlohmann::json::array({name}); });
    }

    catalogue::CatalogueData catalogue() const {
        auto parsed = catalogue::parseCatalogue(readAll(out() / "catalogue.json"), "catalogue.json");
        EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
        return parsed.ok() ? std::move(parsed).value() : catalogue::CatalogueData{};
    }
    catalogue::BundleInfo bundle(const std::string& name) const {
        const auto cat = catalogue();
        const auto* b = cat.findBundle(name);
        EXPECT_NE(b, nullptr) << name;
        return b ? *b : catalogue::BundleInfo{};
    }
    /// GET requests of bundle files that the server has logged.
    int bundleRequests() const {
        if (!server) return 0;
        const std::string log = server->accessLog();
        int n = 0;
        for (std::size_t at = 0; (at = log.find(".bundle ", at)) != std::string::npos; ++at)
            ++n;
        return n;
    }

private:
    int servers_ = 0;
};

/// What a test's game starts with, as the command line would give it.
struct GameOptions {
    /// A scene name (installed or content) or the path of a scene file.
    std::string scene = "Start";
    /// Content base URL; empty = the embedded default.
    std::string content;
    bool dev = false;
    std::string prefsPath;
    std::string cachePath;
    /// Simulated ad network: "fill", "nofill" or a script file; empty = the default network.
    std::string ads;
    std::string appVersion;
};

/// A World set up the way the app sets one up for the start-up flow — the types of the scenes
/// these tests open, the prefs store, the content settings and caches, the ad network, the
/// installed scenes — with its first scene open.
inline core::Result<std::unique_ptr<core::World>> makeGameWorld(const GameOptions& o) {
    auto world = std::make_unique<core::World>();
    auto& types = world->types();
    prefs::registerTypes(types);
    app::registerTypes(types);
    ui::registerTypes(types);
    render::registerTypes(types);
    web::registerTypes(types);
    catalogue::registerTypes(types);
    ads::registerTypes(types);
    game::foundation::registerTypes(types);
    game::content::registerTypes(types);
    game::ads::registerTypes(types);

    std::error_code ec;
    fs::create_directories(fs::path(o.prefsPath).parent_path(), ec);
    if (auto opened = world->service<prefs::Prefs>().open(o.prefsPath); !opened)
        return core::fail(opened.error());
    auto& application = world->service<app::Application>();
    if (!o.appVersion.empty()) application.setVersion(o.appVersion);
    (void)application.setDataDirectory(fs::path(o.prefsPath).parent_path().string());
    auto& content = world->service<game::content::ContentSettings>();
    if (!o.content.empty()) (o.dev ? content.developmentUrl : content.productionUrl) = o.content;
    world->service<catalogue::Catalogue>().setCacheFolder(fs::path(o.cachePath) / "content");
    world->service<web::WebService>().setBundleCacheFolder(fs::path(o.cachePath) / "bundles");
    if (!o.ads.empty())
        if (auto configured = ads::configureSimulatedNetwork(world->service<ads::AdsClient>(), o.ads);
            !configured)
            return core::fail(configured.error());

    auto factory = std::make_unique<scene::JsonSceneFactory>();
    factory->addSearchDir(fs::path(HM_SOURCE_DIR) / "scenes");
    std::string first = o.scene;
    if (first.ends_with(".json")) {
        // A scene file opens under the name it declares.
        auto text = scene::readTextFile(first);
        if (!text) return core::fail(text.error());
        const std::string label = fs::path(first).filename().string();
        auto probe = scene::buildScene(*world, *text, label);
        if (!probe) return core::fail(probe.error());
        first = (*probe)->name();
        factory->addDocument(first, std::move(text).value(), label);
    }
    world->setSceneFactory(std::move(factory));
    if (auto loaded = world->loadSceneNow(first); !loaded) return core::fail(loaded.error());
    return world;
}

/// A game as makeGameWorld sets it up, with its log captured.
struct GameRun {
    std::unique_ptr<core::World> game;

    GameRun(const GameOptions& options) {
        auto made = makeGameWorld(options);
        EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error());
        if (made.ok()) game = std::move(made).value();
        if (game) world().log().capture();
    }
    core::World& world() { return *game; }
    prefs::Prefs& prefs() { return world().service<prefs::Prefs>(); }
    catalogue::Catalogue& catalogue() { return world().service<catalogue::Catalogue>(); }
    std::vector<std::string> log() { return world().log().texts(); }
    /// An object of the open scenes by name, active or not.
    core::SceneObject* object(std::string_view name) {
        for (core::Scene* s : world().openScenes())
            if (core::SceneObject* o = s->findAny(name)) return o;
        return nullptr;
    }
    template <class T> T* component(std::string_view objectName) {
        core::SceneObject* o = object(objectName);
        return o ? o->getComponent<T>() : nullptr;
    }
    std::string text(std::string_view objectName) {
        auto* t = component<ui::Text>(objectName);
        return t ? t->text : "<no text on " + std::string(objectName) + ">";
    }
    bool active(std::string_view objectName) {
        core::SceneObject* o = object(objectName);
        return o && o->activeInHierarchy();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world().step(kDt);
    }
    /// Steps frames until `done()`, bounded by wall time. Between frames it waits (briefly) for
    /// the download workers only while a transfer is running, so idle game time passes fast.
    template <class F> bool pumpUntil(F done, std::chrono::milliseconds limit = 20s) {
        auto& transfers = world().service<web::WebService>().transfers();
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world().step(kDt);
            if (transfers.pending() > 0) transfers.waitForActivity(20ms);
        }
        return true;
    }
    /// Lets `seconds` of game time pass (downloads still get their time to run).
    void idle(double seconds) {
        const double until = world().time().time + seconds;
        pumpUntil([&] { return world().time().time >= until; });
    }
    /// Steps until the scene `name` is open (downloads given time to run).
    bool reach(std::string_view name, std::chrono::milliseconds limit = 20s) {
        return pumpUntil([&] { return world().findScene(name) != nullptr; }, limit);
    }
};

/// The start scene's download component (on the object "Starter").
inline game::content::DownloadAddressableDependiences& starter(GameRun& run) {
    auto* c = run.component<game::content::DownloadAddressableDependiences>("Starter");
    EXPECT_NE(c, nullptr);
    return *c;
}

/// Every file in a content cache's bundle folder is a bundle of `cat` whose bytes hash to its
/// name, and nothing in the partial folder is as long as its bundle (a full-length part would
/// be a download that failed its check and was kept).
inline void expectCacheHoldsOnlyVerifiedBundles(const fs::path& contentCache,
                                                const catalogue::CatalogueData& cat) {
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(contentCache / "bundles", ec)) {
        const std::string name = f.path().filename().string();
        const auto b =
            std::find_if(cat.bundles.begin(), cat.bundles.end(),
                         [&](const catalogue::BundleInfo& x) { return name == x.sha256 + "_" + x.file; });
        EXPECT_NE(b, cat.bundles.end()) << "unknown file in the cache: " << name;
        auto hash = web::sha256File(f.path());
        ASSERT_TRUE(hash.ok());
        EXPECT_EQ(name.substr(0, 64), *hash) << "cached bundle does not match its hash: " << name;
    }
    for (const auto& f : fs::directory_iterator(contentCache / "partial", ec)) {
        const std::string name = f.path().filename().string();
        for (const auto& b : cat.bundles)
            if (name == b.sha256 + "_" + b.file + ".part") {
                EXPECT_LT(static_cast<std::int64_t>(fs::file_size(f.path())), b.size) << name;
            }
    }
}

inline std::size_t filesIn(const fs::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (const auto& f : fs::directory_iterator(folder, ec))
        n += f.is_regular_file();
    return n;
}

} // namespace hm::test
