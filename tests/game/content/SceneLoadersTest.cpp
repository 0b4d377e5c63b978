// The two small catalogue loaders: Scene3 (loads the first production scene when asked) and
// Init (reload of "Init", and a fresh download and load of that same scene).

#include "engine/scene/SceneLoader.hpp"
#include "game/content/NetworkSettings.hpp"
#include "game/content/Scene3.hpp"
#include "tests/game/content/ContentFixture.hpp"

namespace hm::test {
namespace {

// Each test gets a new directory, with the content built and served before its body runs. Tests
// call start() to open a small scene holding both loaders, step once, then invoke a loader method
// by name and watch the scenes, the log and the server's request count.
class SceneLoaders : public ::testing::Test {
protected:
    void SetUp() override {
        content.build();
        content.serve();
    }
    // The load path is set on the finished run before its first step. Prefs and cache lie in the
    // test's own directory, so a second start() in the same test finds what the first one cached.
    std::unique_ptr<GameRun> start(const std::string& loadPath) {
        writeAll(dir / "Loaders.scene.json", R"({"scene": "Loaders", "objects": [
            {"name": "Scene3", "components": [{"type": "Text", "fields": {"text": "scene text"}}, {"type": "Scene3"}]},
            {"id": "reloader", "name": "SceneReloader", "active": false},
            {"name": "Init", "components": [{"type": "Init", "fields": {"SceneReloader": "@reloader"}}]}]})");
        GameOptions o;
        o.scene = (dir / "Loaders.scene.json").string();
        o.prefsPath = (dir / "prefs.db").string();
        o.cachePath = (dir / "cache").string();
        auto run = std::make_unique<GameRun>(o);
        game::content::NetworkSettings::setAddressablesLoadPath(run->world(), loadPath);
        return run;
    }
    // The type name doubles as the object name, because the scene in start() names both loader
    // objects after their component. The result is dereferenced, so type has to be present in that
    // scene.
    core::Component& component(GameRun& run, const char* type) {
        return *run.object(type)->findComponentByTypeName(type);
    }

    // Has to be declared before content, which is initialised from dir.path; members are built in
    // this order and destroyed in reverse.
    TempDir dir;
    ServedContent content{dir.path};
};

TEST_F(SceneLoaders, Scene3MarksItsTextAndLoadsTheFirstProductionScene) {
    auto run = start(content.url());
    run->step();
    EXPECT_EQ(run->text("Scene3"), "Text changed");
    ASSERT_TRUE(run->world().invoke(component(*run, "Scene3"), "loadScene"));
    ASSERT_TRUE(run->reach("Scene1"));
    EXPECT_EQ(run->world().findScene("Loaders"), nullptr) << "it replaces the open scenes";
    EXPECT_NE(run->world().find("Scene1Marker"), nullptr);
}

TEST_F(SceneLoaders, InitDownloadsTheSceneAfreshEachTime) {
    const auto scene1 = content.bundle("scene1");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        auto run = start(content.url());
        run->step();
        // Read after the first step, so that the difference covers the invoked download alone.
        const int before = content.bundleRequests();
        ASSERT_TRUE(run->world().invoke(component(*run, "Init"), "DownloadAssets"));
        ASSERT_TRUE(run->reach("Scene1"));
        const auto log = run->log();
        EXPECT_EQ(countExact(log, "Coroutine started ?"), 1);
        EXPECT_EQ(countExact(log, "getDownloadSize.Result " + std::to_string(scene1.size)), 1)
            << "the cached copy was cleared first, so all of it is missing again";
        EXPECT_EQ(content.bundleRequests(), before + 1);
    }
}

TEST_F(SceneLoaders, InitSaysWhenTheSizeCannotBeKnown) {
    // A free port has no server behind it, so the size query cannot be answered.
    auto run = start("http://127.0.0.1:" + std::to_string(freePort()));
    run->step();
    ASSERT_TRUE(run->world().invoke(component(*run, "Init"), "DownloadAssets"));
    ASSERT_TRUE(run->pumpUntil([&] { return countLines(run->log(), "getDownloadSize") > 0; }));
    // A further second gives a stray result line or a scene change time to show up.
    run->idle(1.0);
    const auto log = run->log();
    EXPECT_EQ(countLines(log, "getDownloadSize.Result"), 0) << "no made-up size";
    EXPECT_EQ(countLines(log, "getDownloadSize failed: "), 1);
    EXPECT_NE(run->world().findScene("Loaders"), nullptr) << "the failed load leaves the scene as it is";
}

TEST_F(SceneLoaders, InitReloadsTheSceneNamedInit) {
    auto run = start(content.url());
    // The document has to be registered before reload asks for the scene by this name.
    dynamic_cast<scene::JsonSceneFactory&>(*run->world().sceneFactory())
        .addDocument("Init", R"({"scene": "Init", "objects": [{"name": "InitMarker"}]})");
    run->step();
    ASSERT_TRUE(run->world().invoke(component(*run, "Init"), "reload"));
    run->step(2);
    EXPECT_EQ(countExact(run->log(), "reload"), 1);
    EXPECT_NE(run->world().findScene("Init"), nullptr);
    EXPECT_EQ(run->world().findScene("Loaders"), nullptr);
}

} // namespace
} // namespace hm::test
