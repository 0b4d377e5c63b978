/*
 * Builds real bundles and a catalogue.json on disk, serves them from a local nginx and drives the
 * catalogue service against them through a pumped world. Content writes the server side, the
 * fixture owns the server, the cache folder and a first world, and further worlds made on the same
 * cache stand for later runs of the game. Operations advance while their world is pumped, so a
 * test starts one, pumps until it is done and then checks its status, the cache folder and the
 * server's access log. Two tests at the start need no fixture and check parsing and location
 * resolving directly.
 */
#include "engine/catalogue/Catalogue.hpp"

#include "engine/catalogue/Register.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/web/AssetBundle.hpp"
#include "engine/web/Files.hpp"
#include "engine/web/Sha256.hpp"
#include "tests/engine/web/TestServers.hpp"

#include <gtest/gtest.h>

namespace hm::catalogue {
namespace {

using namespace hm::test;

// A scene-file component holding a catalogue reference, as the game's loaders do.
class LevelLink : public core::Behaviour {
    HM_COMPONENT(LevelLink)
public:
    // Stays null until the scene loader fills it from a field written as "catalogue:<key>".
    std::shared_ptr<CatalogueReference> _scene;
};

const reflect::TypeInfo& LevelLink::staticType() {
    // A function-local static is built on the first call and shared by later ones, so the
    // reference handed out stays valid.
    static const auto info =
        reflect::TypeBuilder<LevelLink>("LevelLink").field("_scene", &LevelLink::_scene).build();
    return info;
}

// Content on disk the way hm-content lays it out: bundles plus catalogue.json.
struct Content {
    fs::path root;
    // Mirrors what was last written to catalogue.json; tests take expected sizes and hashes from
    // here.
    CatalogueData cat;

    // Adds a scene or replaces one of the same name. The variant ends up in the name of the
    // scene's single object, so "Level1" with "v2" holds "Level1Markerv2" and a test can tell
    // which version was opened.
    void addScene(const std::string& scene, std::vector<std::string> labels, std::size_t padding = 0,
                  std::string variant = {}) {
        web::BundleContents c;
        c.name = "b_" + scene;
        const std::string path = "scenes/" + scene + ".scene.json";
        c.scenes = {{path, R"({"scene": ")" + scene + R"(", "objects": [{"name": ")" + scene + "Marker" +
                               variant + R"("}]})"}};
        // The padding file makes a bundle large enough to be caught halfway, cut or damaged in the
        // middle; with 0 the bundle holds the scene file alone.
        if (padding) c.files = {{"data/padding.bin", noise(padding, static_cast<unsigned>(scene.size()))}};
        auto bytes = web::writeBundle(c).value();
        BundleInfo b;
        b.name = c.name;
        b.file = scene + ".bundle";
        b.size = static_cast<std::int64_t>(bytes.size());
        // Size and hash come from the finished bytes, the same ones written to disk below, so the
        // catalogue's promise is true until a test damages the file.
        b.sha256 = web::sha256Hex(std::span<const std::uint8_t>(bytes));
        b.location = std::string(kLoadPathPlaceholder) + "/" + b.file;
        writeAll(root / b.file, std::string(bytes.begin(), bytes.end()));
        // Old records are dropped before the new ones go in; otherwise a second call for the same
        // scene would leave two entries with one address, which the parser rejects as a duplicate.
        std::erase_if(cat.bundles, [&](const BundleInfo& x) { return x.name == b.name; });
        std::erase_if(cat.entries, [&](const EntryInfo& x) { return x.address == scene; });
        cat.bundles.push_back(b);
        // The scene's name serves as its address too. The labels are moved out here, so the
        // parameter must not be read after this.
        cat.entries.push_back({scene, scene, path, std::move(labels), c.name, {}});
        // Written last and on each call, so the catalogue on disk lists the bundles added so far.
        writeAll(root / "catalogue.json", cat.toJson());
    }
    // Dereferences the lookup without a check: the scene must have been added first. The reference
    // points into cat.bundles, so copy the result if it has to outlive another addScene.
    const BundleInfo& bundle(const std::string& scene) const { return *cat.findBundle("b_" + scene); }
    std::string bytesOf(const std::string& scene) const { return readAll(root / bundle(scene).file); }
};

class CatalogueTest : public ::testing::Test {
protected:
    // The order matters: the content is there before the server starts, and the world comes last
    // because makeWorld asks the server for its address.
    void SetUp() override {
        content.root = dir / "content";
        content.addScene("Level1", {"Scenes"});
        // 1 << 20 adds 1 MiB of padding, so this bundle's transfer is spread over several pumps
        // when the rate is capped.
        content.addScene("Level2", {"Scenes"}, 1 << 20);
        // With no label it stays out of what "Scenes" selects, and can be reached by its address.
        content.addScene("Lobby", {});
        server = std::make_unique<Nginx>(content.root, dir / "nginx");
        ASSERT_TRUE(server->ready()) << readAll(dir / "nginx" / "error.log");
        world = makeWorld();
    }

    // Worlds made here share one cache folder but no memory, so a second one behaves like the next
    // start of the game. An empty url means the fixture's server.
    std::unique_ptr<core::World> makeWorld(const std::string& url = {}) {
        auto w = std::make_unique<core::World>();
        registerTypes(w->types());
        w->types().add<LevelLink>();
        w->setSceneFactory(std::make_unique<scene::JsonSceneFactory>());
        auto& c = w->service<Catalogue>();
        c.setCacheFolder(cache());
        c.setLoadPath(url.empty() ? server->url() : url);
        return w;
    }
    Catalogue& cat() { return world->service<Catalogue>(); }
    fs::path cache() const { return dir / "cache"; }

    // Pumps the world that owns the operation; for one started in another world, pass that world
    // or nothing moves it on. A failed ASSERT leaves this helper and not the test, so callers
    // still check the status themselves.
    template <class H> void finish(const H& h, core::World* w = nullptr) {
        ASSERT_TRUE(pumpUntil(w ? *w : *world, [&] { return h.isDone(); }));
    }
    // Counts bundle requests in the access log, whatever their outcome. The space after ".bundle"
    // ends the path in a log line such as "GET /Level2.bundle 200 ...", so requests for
    // catalogue.json don't count.
    int bundleRequests() const {
        const std::string log = server->accessLog();
        int n = 0;
        // The increment steps past the last hit; without it find would return the same position
        // for ever.
        for (std::size_t at = 0; (at = log.find(".bundle ", at)) != std::string::npos; ++at)
            ++n;
        return n;
    }
    // Every file in the cache's bundle folder is one of the catalogue's bundles, byte for byte.
    void expectCacheHoldsOnlyVerifiedBundles() {
        // With an error code the iterator doesn't throw on a missing folder but starts at its end,
        // so a cache that was never created passes as empty.
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(cache() / "bundles", ec)) {
            auto hash = web::sha256File(f.path());
            ASSERT_TRUE(hash.ok());
            bool known = false;
            for (const auto& b : content.cat.bundles)
                known = known || f.path().filename() == b.sha256 + "_" + b.file;
            EXPECT_TRUE(known) << f.path();
            // The first 64 characters of the name are the promised hash. Comparing them with the
            // hash of the bytes catches damaged content under a correct name.
            EXPECT_EQ(f.path().filename().string().substr(0, 64), *hash) << f.path();
        }
    }
    // Regular files count as one each and a missing folder gives 0. Partial downloads would show
    // up here if they were kept in the same folder.
    std::size_t cachedBundleCount() const {
        std::error_code ec;
        std::size_t n = 0;
        for (const auto& f : fs::directory_iterator(cache() / "bundles", ec))
            n += f.is_regular_file();
        return n;
    }

    // Members are destroyed in reverse order: the world goes first, then the server, and the
    // directory both of them use goes last. Keep it declared first.
    TempDir dir;
    Content content;
    std::unique_ptr<Nginx> server;
    std::unique_ptr<core::World> world;
};

TEST(CatalogueData, RejectsInvalidCataloguesNamingFilePathAndReason) {
    // Has the shape of a valid hash, so that a case fails for the field it is about and not for
    // this one.
    const std::string sha(64, 'a');
    // Wraps one bundle and, unless given, a valid entry "A" that refers to bundle "b". Each case
    // thus departs from a valid document in one place.
    auto doc = [&](const std::string& bundle,
                   const std::string& entry = R"({"address": "A", "bundle": "b"})") {
        return R"({"format": 1, "bundles": [)" + bundle + R"(], "entries": [)" + entry + "]}";
    };
    // The extra text is inserted after the last key, so it has to bring its own leading comma.
    auto bundle = [&](const std::string& file, const std::string& extra = "") {
        return R"({"name": "b", "file": ")" + file + R"(", "size": 10, "sha256": ")" + sha + "\"" + extra +
               "}";
    };
    struct Case {
        std::string json;
        std::string where;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"{", "/", "not valid JSON"},
        {R"({"format": 2, "bundles": [], "entries": []})", "/format", "must be 1"},
        {doc(bundle("../evil.bundle")), "/bundles/0/file", "not a plain file name"},
        {doc(bundle("/etc/passwd")), "/bundles/0/file", "not a plain file name"},
        {doc(bundle("sub/x.bundle")), "/bundles/0/file", "not a plain file name"},
        {doc(bundle("x\\u0000.bundle")), "/bundles/0/file", "not a plain file name"},
        {doc(R"({"name": "b", "file": "x", "size": -1, "sha256": ")" + sha + "\"}"), "/bundles/0/size",
         ">= 0"},
        {doc(R"({"name": "b", "file": "x", "size": 1, "sha256": "abc"})"), "/bundles/0/sha256",
         "64 lowercase hex"},
        {doc(bundle("x", R"(, "location": "ftp://h/x")")), "/bundles/0/location", "http, https or file"},
        {doc(bundle("x"), R"({"address": "A", "bundle": "nope"})"), "/entries/0/bundle",
         "no bundle named 'nope'"},
        {doc(bundle("x"), R"({"address": "A", "bundle": "b", "dependencies": ["zz"]})"),
         "/entries/0/dependencies/0", "no bundle named 'zz'"},
        {doc(bundle("x"), R"({"address": "A", "bundle": "b", "scene": "S", "path": "../S.scene.json"})"),
         "/entries/0/path", "inside the bundle"},
        {doc(bundle("x"), R"({"address": "A", "bundle": "b"}, {"address": "A", "bundle": "b"})"),
         "/entries/1/address", "duplicate"},
        {doc(bundle("x"), R"({"address": "A", "bundle": "b", "colour": 1})"), "/entries/0/colour",
         "unknown key"},
        {doc(bundle("x"), R"({"bundle": "b"})"), "/entries/0/address", "missing"},
    };
    for (const auto& c : cases) {
        auto r = parseCatalogue(c.json, "catalogue.json");
        ASSERT_FALSE(r.ok()) << c.json;
        // The message must begin with file, path and a colon, as in "catalogue.json:
        // /bundles/0/size: "; the reason may stand anywhere after that.
        EXPECT_EQ(r.error().rfind("catalogue.json: " + c.where + ": ", 0), 0u) << r.error();
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
    }
}

TEST(CatalogueData, LocationsResolveAgainstTheCurrentLoadPath) {
    const std::string p(kLoadPathPlaceholder);
    struct Case {
        std::string location, loadPath, expected;
    };
    // The second case has a load path ending in a slash and must not yield a double one. The last
    // has no placeholder, so its location is used as it stands and an empty load path is no error.
    const std::vector<Case> cases = {
        {p + "/a.bundle", "http://127.0.0.1:8000/production/hollowmere/11",
         "http://127.0.0.1:8000/production/hollowmere/11/a.bundle"},
        {p + "/a.bundle", "http://127.0.0.1:8000/", "http://127.0.0.1:8000/a.bundle"},
        {p + "/a.bundle", "file:///opt/content", "file:///opt/content/a.bundle"},
        {"http://cdn.local/x.bundle", "", "http://cdn.local/x.bundle"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveLocation(c.location, c.loadPath).value(), c.expected);
    // The same empty load path fails once the location needs it, and the message names the setting
    // to fill in.
    auto unset = resolveLocation(p + "/a.bundle", "");
    ASSERT_FALSE(unset.ok());
    EXPECT_NE(unset.error().find("NetworkSettings.AddressablesLoadPath is not set"), std::string::npos);
}

TEST_F(CatalogueTest, DownloadsTheLabelWithProgressThenServesItFromTheCache) {
    // Lobby isn't labelled, so its size doesn't belong in the sum.
    const std::int64_t expected = content.bundle("Level1").size + content.bundle("Level2").size;
    auto size = cat().getDownloadSize("Scenes");
    finish(size);
    ASSERT_EQ(size.status(), core::OperationStatus::Succeeded) << size.error();
    EXPECT_EQ(size.result(), expected);

    // 4 MiB per second stretches the transfer of a little over 1 MiB to about a quarter of a
    // second, so the loop below gets to see values between 0 and 1.
    cat().setMaxBytesPerSecond(4 << 20);
    auto download = cat().downloadDependencies("Scenes");
    int completions = 0;
    download.onCompleted([&](const DownloadHandle& h) {
        ++completions;
        EXPECT_TRUE(h.isDone());
    });
    std::vector<float> seen;
    // The sample is taken before the check for the end, so the value at completion is recorded as
    // well.
    ASSERT_TRUE(pumpUntil(*world, [&] {
        seen.push_back(download.downloadPercent());
        return download.isDone();
    }));
    ASSERT_EQ(download.status(), core::OperationStatus::Succeeded) << download.error();
    EXPECT_EQ(completions, 1);
    // Equal neighbours are allowed, a step back is not: progress has to hold across the change
    // from one bundle to the next.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 1.0f; }));
    EXPECT_EQ(download.downloadStatus().totalBytes, expected);
    EXPECT_EQ(download.downloadStatus().downloadedBytes, expected);
    EXPECT_EQ(download.percentComplete(), 1.0f);
    // A callback registered after completion runs at once.
    bool late = false;
    download.onCompleted([&](const DownloadHandle&) { late = true; });
    EXPECT_TRUE(late);
    EXPECT_EQ(cachedBundleCount(), 2u);
    expectCacheHoldsOnlyVerifiedBundles();
    // One request for each of the two bundles; the count is kept to compare with after the second
    // run.
    const int requests = bundleRequests();
    EXPECT_EQ(requests, 2);

    // The next run: nothing to download, no bundle request at all.
    auto next = makeWorld();
    auto size2 = next->service<Catalogue>().getDownloadSize("Scenes");
    finish(size2, next.get());
    EXPECT_EQ(size2.result(), 0);
    auto download2 = next->service<Catalogue>().downloadDependencies("Scenes");
    finish(download2, next.get());
    EXPECT_EQ(download2.status(), core::OperationStatus::Succeeded);
    EXPECT_EQ(download2.downloadPercent(), 1.0f);
    // The same total as before shows that the second world took both bundles from the cache.
    EXPECT_EQ(bundleRequests(), requests);

    // Clearing a key's content makes it missing again.
    auto cleared = next->service<Catalogue>().clearDependencyCache("Level1");
    finish(cleared, next.get());
    EXPECT_TRUE(cleared.result());
    auto size3 = next->service<Catalogue>().getDownloadSize("Scenes");
    finish(size3, next.get());
    EXPECT_EQ(size3.result(), content.bundle("Level1").size);
}

TEST_F(CatalogueTest, ContentChangedOnTheServerIsDownloadedAgain) {
    auto first = cat().downloadDependencies("Level1");
    finish(first);
    ASSERT_EQ(first.status(), core::OperationStatus::Succeeded) << first.error();
    // Copied before addScene replaces the record, since it is needed to name the old cached file.
    const std::string oldSha = content.bundle("Level1").sha256;

    content.addScene("Level1", {"Scenes"}, 0, "v2"); // new bytes, new hash, new catalogue
    // A new world starts without the catalogue the first one already read.
    auto next = makeWorld();
    auto size = next->service<Catalogue>().getDownloadSize("Level1");
    finish(size, next.get());
    // The old copy in the cache doesn't count: the file is still called Level1.bundle, but the
    // cached name starts with the hash, which has changed.
    EXPECT_EQ(size.result(), content.bundle("Level1").size);
    auto load = next->service<Catalogue>().loadScene("Level1");
    finish(load, next.get());
    ASSERT_EQ(load.status(), core::OperationStatus::Succeeded) << load.error();
    EXPECT_NE(next->find("Level1Markerv2"), nullptr);
    // The outdated copy has to be gone by the time the load is done, or each content update would
    // leave a bundle behind.
    EXPECT_FALSE(fs::exists(cache() / "bundles" / (oldSha + "_Level1.bundle")));
    expectCacheHoldsOnlyVerifiedBundles();
}

TEST_F(CatalogueTest, LoadsScenesSingleAdditiveAndOnActivation) {
    // An open scene to begin with, so that additive mode, which keeps it, can be told from single
    // mode, which closes it.
    world->openScene(std::make_unique<core::Scene>("Start"));
    auto lobby = cat().loadScene("Lobby", core::LoadMode::Additive);
    finish(lobby);
    ASSERT_EQ(lobby.status(), core::OperationStatus::Succeeded) << lobby.error();
    EXPECT_EQ(lobby.result().name, "Lobby");
    EXPECT_NE(lobby.result().scene(), nullptr);
    EXPECT_NE(world->findScene("Start"), nullptr);
    EXPECT_NE(world->find("LobbyMarker"), nullptr);

    // Loaded but not activated: the scene opens only when asked.
    auto held = cat().loadScene("Level2", core::LoadMode::Single, false);
    finish(held);
    ASSERT_EQ(held.status(), core::OperationStatus::Succeeded) << held.error();
    EXPECT_EQ(world->findScene("Level2"), nullptr);
    core::AsyncOperation activation = held.result().activateAsync();
    ASSERT_TRUE(pumpUntil(*world, [&] { return activation.isDone(); }));
    EXPECT_EQ(activation.status(), core::OperationStatus::Succeeded);
    EXPECT_NE(world->findScene("Level2"), nullptr);
    EXPECT_EQ(world->findScene("Start"), nullptr); // single mode replaced everything
    EXPECT_EQ(world->findScene("Lobby"), nullptr);

    // An additive scene unloads through its handle.
    auto level1 = cat().loadScene("Level1", core::LoadMode::Additive);
    finish(level1);
    // Takes the handle from the load, not a name, and releases it once the scene is closed.
    auto unload = cat().unloadScene(level1);
    finish(unload);
    EXPECT_EQ(unload.status(), core::OperationStatus::Succeeded) << unload.error();
    EXPECT_TRUE(unload.isReleased());
    EXPECT_EQ(world->findScene("Level1"), nullptr);
    EXPECT_NE(world->findScene("Level2"), nullptr);

    // The handle is already released, so this fails at once, with no pump in between.
    auto again = cat().unloadScene(level1);
    EXPECT_TRUE(again.isDone());
    EXPECT_EQ(again.status(), core::OperationStatus::Failed);
    auto unknown = cat().loadScene("NoSuchLevel");
    finish(unknown);
    EXPECT_EQ(unknown.status(), core::OperationStatus::Failed);
    // The error has to name the key that was asked for.
    EXPECT_NE(unknown.error().find("NoSuchLevel"), std::string::npos);
}

// Waits for a catalogue scene load from a routine, as the loading screens do.
class Loader : public core::Behaviour {
    HM_COMPONENT(Loader)
public:
    // Must be set before onStart runs, because the routine dereferences it right away. The test
    // sets it after addComponent and before the first pump.
    std::shared_ptr<CatalogueReference> target;
    // Stays at -1 until the routine has got past its wait, which is what the test pumps for.
    int resumedInFrame = -1;
    // Kept in the component so that the test can read status and error after the routine has
    // ended.
    SceneHandle handle;
    void onStart() override { startRoutine(run()); }
    // Starts the load and suspends; the world resumes it in a later update once the handle is
    // done. A failed load would have to resume it too, so the test checks the handle's status
    // separately.
    core::Routine run() {
        handle = world().service<Catalogue>().loadScene(*target, core::LoadMode::Additive);
        co_await core::waitFor(handle);
        resumedInFrame = static_cast<int>(world().time().frameCount);
    }
};
const reflect::TypeInfo& Loader::staticType() {
    static const auto info = reflect::TypeBuilder<Loader>("Loader").build();
    return info;
}

TEST_F(CatalogueTest, SceneFileReferencesLoadFromARoutine) {
    auto opened = scene::openSceneFromString(*world, R"({"scene": "Start", "objects": [
        {"name": "Link", "components": [{"type": "LevelLink", "fields": {"_scene": "catalogue:Level1"}}]}]})",
                                             "start.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto* link = world->find("Link")->getComponent<LevelLink>();
    ASSERT_TRUE(link->_scene);
    // The prefix "catalogue:" marks the kind of reference and isn't part of the key.
    EXPECT_EQ(link->_scene->key(), "Level1");

    core::SceneObject& holder = opened.value()->createObject("Holder");
    auto& loader = holder.addComponent<Loader>();
    loader.target = link->_scene;
    ASSERT_TRUE(pumpUntil(*world, [&] { return loader.resumedInFrame >= 0; }));
    EXPECT_EQ(loader.handle.status(), core::OperationStatus::Succeeded) << loader.handle.error();
    EXPECT_NE(world->find("Level1Marker"), nullptr);
}

TEST_F(CatalogueTest, AFileLoadPathWorksWithNoServer) {
    // The fixture's server is still running; that it sees no bundle request shows the content came
    // from the disk.
    auto w = makeWorld("file://" + content.root.string());
    auto load = w->service<Catalogue>().loadScene("Level2");
    finish(load, w.get());
    ASSERT_EQ(load.status(), core::OperationStatus::Succeeded) << load.error();
    EXPECT_NE(w->find("Level2Marker"), nullptr);
    EXPECT_EQ(bundleRequests(), 0);
    expectCacheHoldsOnlyVerifiedBundles();
}

TEST_F(CatalogueTest, FailedDownloadsLeaveNoBundleInTheCache) {
    struct Case {
        const char* what;
        std::function<void(Content&)> breakIt;
        const char* error;
        // True for the truncated file alone: what arrived is a correct beginning that a later
        // attempt can build on. In the other cases the partial file must be gone.
        bool partialMayStay;
    };
    const std::vector<Case> cases = {
        {"missing on the server", [](Content& c) { fs::remove(c.root / c.bundle("Level2").file); }, "404",
         false},
        {"flipped byte",
         [](Content& c) {
             std::string b = c.bytesOf("Level2");
             // Flips the lowest bit of one byte. The size stays right, so the hash is what gives
             // it away.
             b[b.size() / 3] ^= 1;
             writeAll(c.root / c.bundle("Level2").file, b);
         },
         "SHA-256 mismatch", false},
        {"truncated",
         [](Content& c) {
             std::string b = c.bytesOf("Level2");
             writeAll(c.root / c.bundle("Level2").file, b.substr(0, b.size() / 2));
         },
         "incomplete", true},
        {"longer than promised",
         [](Content& c) {
             writeAll(c.root / c.bundle("Level2").file, c.bytesOf("Level2") + "trailing junk");
         },
         "more than the expected", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved before the damage, because the first case deletes the file altogether.
        const std::string good = content.bytesOf("Level2");
        c.breakIt(content);
        auto w = makeWorld();
        auto download = w->service<Catalogue>().downloadDependencies("Level2");
        finish(download, w.get());
        EXPECT_EQ(download.status(), core::OperationStatus::Failed);
        EXPECT_NE(download.error().find(c.error), std::string::npos) << download.error();
        // Failure must not put anything under a final name, where a later run would take it for a
        // finished bundle.
        EXPECT_EQ(cachedBundleCount(), 0u);
        if (!c.partialMayStay) {
            EXPECT_FALSE(fs::exists(w->service<Catalogue>().partialPath(content.bundle("Level2"))));
        }
        // Repaired on the server: the next attempt succeeds and stores a verified bundle.
        writeAll(content.root / content.bundle("Level2").file, good);
        auto retry = w->service<Catalogue>().downloadDependencies("Level2");
        finish(retry, w.get());
        EXPECT_EQ(retry.status(), core::OperationStatus::Succeeded) << retry.error();
        expectCacheHoldsOnlyVerifiedBundles();
        // The cache has to be empty again for the next case; with the bundle still stored, its
        // download would succeed without asking the damaged server file.
        auto cleared = w->service<Catalogue>().clearDependencyCache("Level2");
        finish(cleared, w.get());
    }
}

// The store doesn't fsync, so after a power loss a bundle under its final name may be short or
// hold blocks that never reached the disk. Neither may load: each is fetched again first.
TEST_F(CatalogueTest, ATornCachedBundleIsFetchedAgainBeforeItLoads) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> tear;
    };
    const std::vector<Case> cases = {
        {"blocks never written (zeros, right size)",
         [](const std::string& b) { return std::string(b.size(), '\0'); }},
        {"tail lost", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
        {"one stale block",
         [](const std::string& b) {
             std::string t = b;
             // Overwrites up to 4096 bytes from the middle on; the min keeps the loop inside a
             // shorter bundle.
             for (std::size_t i = t.size() / 2; i < std::min(t.size(), t.size() / 2 + 4096); ++i)
                 t[i] = 'x';
             return t;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = makeWorld();
        auto download = first->service<Catalogue>().downloadDependencies("Level2");
        finish(download, first.get());
        ASSERT_EQ(download.status(), core::OperationStatus::Succeeded) << download.error();
        const fs::path stored = first->service<Catalogue>().cachedPath(content.bundle("Level2"));
        // Goes back under the final name, which still carries the correct hash: the name alone now
        // promises content the file doesn't have.
        writeAll(stored, c.tear(readAll(stored)));
        // The first world ends here, so the second has nothing but the files on disk to go by.
        first.reset();

        const int before = bundleRequests();
        auto w = makeWorld(); // the game after the restart
        w->log().capture();
        auto load = w->service<Catalogue>().loadScene("Level2");
        finish(load, w.get());
        ASSERT_EQ(load.status(), core::OperationStatus::Succeeded) << load.error();
        EXPECT_NE(w->find("Level2Marker"), nullptr);
        // Exactly one more request: the damaged copy is noticed and replaced once, without a retry
        // loop.
        EXPECT_EQ(bundleRequests(), before + 1);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bundles, over a megabyte
        // each, on failure.
        EXPECT_TRUE(readAll(stored) == content.bytesOf("Level2"));
        expectCacheHoldsOnlyVerifiedBundles();
        auto cleared = w->service<Catalogue>().clearDependencyCache("Level2");
        finish(cleared, w.get());
    }
}

// The part an interrupted download left behind is no more durable than the store: a bad one
// costs a second request for the whole file, never a failed download or a bad bundle.
TEST_F(CatalogueTest, ABadPartialDownloadIsFetchedWholeOnceMore) {
    const BundleInfo level2 = content.bundle("Level2");
    struct Case {
        const char* what;
        std::string partial;
        // Null where no particular first request is expected: a partial of full length leaves no
        // bytes to ask for.
        const char* firstRequest; // what the access log shows before the whole file is sent
    };
    const std::vector<Case> cases = {
        {"stale bytes, half the file", std::string(static_cast<std::size_t>(level2.size / 2), 'x'),
         "206 range=bytes="},
        {"zeros, the whole length", std::string(static_cast<std::size_t>(level2.size), '\0'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = makeWorld();
        writeAll(w->service<Catalogue>().partialPath(level2), c.partial);
        // The log keeps growing across the cases. Cutting off the part seen so far leaves the
        // requests of this case.
        const std::string before = server->accessLog();
        auto download = w->service<Catalogue>().downloadDependencies("Level2");
        finish(download, w.get());
        ASSERT_EQ(download.status(), core::OperationStatus::Succeeded) << download.error();
        const std::string log = server->accessLog().substr(before.size());
        if (c.firstRequest) {
            EXPECT_NE(log.find(c.firstRequest), std::string::npos) << log;
        }
        // "range=-" is a request without a range, and the sent size equals the whole bundle: the
        // second attempt doesn't build on the bad bytes.
        EXPECT_NE(log.find("GET /Level2.bundle 200 range=- sent=" + std::to_string(level2.size)),
                  std::string::npos)
            << log;
        EXPECT_FALSE(fs::exists(w->service<Catalogue>().partialPath(level2)));
        EXPECT_TRUE(readAll(w->service<Catalogue>().cachedPath(level2)) == content.bytesOf("Level2"));
        expectCacheHoldsOnlyVerifiedBundles();
        auto cleared = w->service<Catalogue>().clearDependencyCache("Level2");
        finish(cleared, w.get());
    }
}

TEST_F(CatalogueTest, UnreachableServerFailsEveryOperation) {
    auto w = makeWorld("http://127.0.0.1:" + std::to_string(freePort()));
    // All three start before the first pump, so they wait for the same catalogue. Pumping for the
    // last one has to end the others too, which is checked below.
    auto size = w->service<Catalogue>().getDownloadSize("Scenes");
    auto download = w->service<Catalogue>().downloadDependencies("Scenes");
    auto load = w->service<Catalogue>().loadScene("Level1");
    finish(load, w.get());
    for (const std::string* error : {&size.error(), &download.error(), &load.error()})
        EXPECT_NE(error->find("couldn't be loaded"), std::string::npos) << *error;
    EXPECT_TRUE(size.isDone() && download.isDone());
    EXPECT_EQ(size.status(), core::OperationStatus::Failed);
    EXPECT_EQ(cachedBundleCount(), 0u);
}

TEST_F(CatalogueTest, AnInterruptedDownloadResumesWithTheMissingBytesOnly) {
    // 24 MiB at the 8 MiB per second set below takes about three seconds, so stopping after 2 MiB
    // falls well inside the transfer.
    content.addScene("Big", {"Big"}, 24 << 20);
    const BundleInfo big = content.bundle("Big");
    auto w = makeWorld();
    auto& c = w->service<Catalogue>();
    c.setMaxBytesPerSecond(8 << 20);
    auto download = c.downloadDependencies("Big");
    ASSERT_TRUE(pumpUntil(*w, [&] { return download.downloadStatus().downloadedBytes >= (2 << 20); }));
    // Without this check a transfer that had already finished would make the rest of the test
    // meaningless.
    ASSERT_FALSE(download.isDone());
    server->kill(); // the server dies mid-download
    finish(download, w.get());
    EXPECT_EQ(download.status(), core::OperationStatus::Failed);
    EXPECT_EQ(cachedBundleCount(), 0u);
    // Taken from the file and not from the progress, since the resumed request has to start at
    // what is really on disk.
    const std::int64_t have = static_cast<std::int64_t>(fs::file_size(c.partialPath(big)));
    ASSERT_GT(have, 0);
    ASSERT_LT(have, big.size);

    // The size query counts only what is missing.
    Nginx restarted(content.root, dir / "nginx2");
    ASSERT_TRUE(restarted.ready());
    // The same service goes on with the new address; what it has stored isn't tied to the server
    // it came from.
    c.setLoadPath(restarted.url());
    c.setMaxBytesPerSecond(0);
    auto size = c.getDownloadSize("Big");
    finish(size, w.get());
    EXPECT_EQ(size.result(), big.size - have);

    auto resumed = c.downloadDependencies("Big");
    finish(resumed, w.get());
    ASSERT_EQ(resumed.status(), core::OperationStatus::Succeeded) << resumed.error();
    // With 3 MiB of 24 on disk the total would be 21 MiB, so progress starts at 0 for the resumed
    // part.
    EXPECT_EQ(resumed.downloadStatus().totalBytes, big.size - have);
    const std::string log = restarted.accessLog();
    // With 3000000 bytes on disk the log must show "range=bytes=3000000-", answered by a 206 that
    // sent the remainder and no more.
    EXPECT_NE(log.find("GET /Big.bundle 206 range=bytes=" + std::to_string(have) +
                       "- sent=" + std::to_string(big.size - have)),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(c.partialPath(big)));
    expectCacheHoldsOnlyVerifiedBundles();
}

TEST_F(CatalogueTest, ACatalogueThatPointsOutsideTheCacheIsRejected) {
    // Edits the valid catalogue's text, so the file name is the one thing wrong with it. If the
    // searched text weren't found, replace would throw and the test would fail.
    std::string text = content.cat.toJson();
    const std::string from = "\"file\": \"Level1.bundle\"";
    text.replace(text.find(from), from.size(), "\"file\": \"../../escape.bundle\"");
    writeAll(content.root / "catalogue.json", text);
    // What a naive client would fetch and write to <cache>/bundles/<sha>_../../escape.bundle.
    writeAll(content.root / "escape.bundle", content.bytesOf("Level1"));
    auto download = cat().downloadDependencies("Scenes");
    finish(download);
    EXPECT_EQ(download.status(), core::OperationStatus::Failed);
    // Level1 was added first, hence index 0.
    EXPECT_NE(download.error().find(
                  "catalogue.json: /bundles/0/file: '../../escape.bundle' is not a plain file name"),
              std::string::npos)
        << download.error();
    // From <dir>/cache/bundles two steps up lead to <dir>, and one step leads to the cache folder;
    // the .part name covers an unfinished download.
    for (const fs::path& p :
         {dir.path / "escape.bundle", dir.path / "escape.bundle.part", cache() / "escape.bundle"})
        EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_EQ(cachedBundleCount(), 0u);
}

} // namespace
} // namespace hm::catalogue
