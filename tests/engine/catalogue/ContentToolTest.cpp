#include "engine/catalogue/Catalogue.hpp"
#include "engine/catalogue/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/web/AssetBundle.hpp"
#include "engine/web/Sha256.hpp"
#include "engine/web/Transfer.hpp"
#include "tests/engine/web/TestServers.hpp"

#include <gtest/gtest.h>

namespace hm::catalogue {
namespace {

using namespace hm::test;

// A full path into the build tree, so the tests run the tool built there and not one found on the
// PATH.
const std::string kTool = std::string(HM_BINARY_DIR) + "/tools/hm-content/hm-content";

TEST(ContentTool, PacksLevelScenesOnlyAndServesThemWithRanges) {
    TempDir dir;
    // Start has no "content" block, so the build leaves it out: of the two scenes in the folder
    // only Level1 is counted and catalogued, hence 1/1 and a single entry below.
    writeAll(dir / "scenes/Start.scene.json", R"({"scene": "Start", "objects": [{"name": "Boot"}]})");
    // The address differs from where the file lies, which shows that the catalogue takes it from
    // the scene and not from the disk. Crate is only a template here: it is packed because
    // "content" lists it, not because the level places it.
    writeAll(dir / "scenes/Level1.scene.json", R"({"scene": "Level1",
        "content": {"labels": ["Scenes"], "address": "Assets/Scenes/Production/Level1.scene.json",
                    "objects": ["Crate"]},
        "templates": {"Crate": {"name": "Crate"}},
        "objects": [{"name": "Level1Marker"}]})");
    Process build({kTool, "build", (dir / "scenes").string(), (dir / "out").string()}, dir / "build.out");
    ASSERT_EQ(build.wait(), 0) << build.output();
    EXPECT_NE(build.output().find("1/1"), std::string::npos) << build.output(); // the progress bar

    auto text = readAll(dir / "out/catalogue.json");
    auto cat = parseCatalogue(text, "catalogue.json");
    ASSERT_TRUE(cat.ok()) << cat.error();
    ASSERT_EQ(cat->entries.size(), 1u);
    const EntryInfo& entry = cat->entries[0];
    EXPECT_EQ(entry.address, "Assets/Scenes/Production/Level1.scene.json");
    EXPECT_EQ(entry.scene, "Level1");
    EXPECT_EQ(entry.labels, std::vector<std::string>{"Scenes"});
    const BundleInfo& bundle = *cat->findBundle(entry.bundle);
    // The location keeps a placeholder where the host would be, so one build can be served from
    // anywhere; setLoadPath supplies the real start.
    EXPECT_EQ(bundle.location, std::string(kLoadPathPlaceholder) + "/" + bundle.file);
    // Hashed again from the file on disk, so the catalogue's value is known to describe the bytes
    // as written. The resumed download below relies on it too.
    EXPECT_EQ(web::sha256File(dir / "out" / bundle.file).value(), bundle.sha256);
    auto packed = web::AssetBundle::fromFile(dir / "out" / bundle.file);
    ASSERT_TRUE(packed.ok()) << packed.error();
    EXPECT_EQ(packed.value()->objectNames(), std::vector<std::string>{"Crate"});
    // An object listed by a level also gets a bundle of its own, under its name in lower case and
    // without any scene.
    auto single = web::AssetBundle::fromFile(dir / "out/AssetBundles/Android/crate");
    ASSERT_TRUE(single.ok()) << single.error();
    EXPECT_EQ(single.value()->objectNames(), std::vector<std::string>{"Crate"});
    EXPECT_TRUE(single.value()->scenePaths().empty()) << "the object alone";

    HmServe serve(dir / "out", dir / "serve");
    ASSERT_TRUE(serve.ready()) << serve.log();
    core::World world;
    registerTypes(world.types());
    world.setSceneFactory(std::make_unique<scene::JsonSceneFactory>());
    auto& c = world.service<Catalogue>();
    c.setCacheFolder(dir / "cache");
    c.setLoadPath(serve.url());
    // The load is still under way when this returns, so status and error are read only after
    // isDone() holds.
    auto load = c.loadScene(entry.address);
    ASSERT_TRUE(pumpUntil(world, [&] { return load.isDone(); }));
    ASSERT_EQ(load.status(), core::OperationStatus::Succeeded) << load.error();
    // The marker is among the level's "objects", so finding it shows that the scene was built and
    // not merely downloaded.
    EXPECT_NE(world.find("Level1Marker"), nullptr);

    // A partial download resumes against our server too.
    const std::string bytes = readAll(dir / "out" / bundle.file);
    // Bytes 0 to 99 stand for a download that broke off. The bundle has to be longer than 100
    // bytes for the counts below to hold.
    writeAll(dir / "resume/part", bytes.substr(0, 100));
    web::TransferPool pool(1);
    web::TransferRequest req;
    req.url = serve.url() + "/" + bundle.file;
    req.partialFile = dir / "resume/part";
    req.finalFile = dir / "resume/done";
    req.resume = true;
    // Size and hash are those of the whole bundle, not of the missing tail.
    req.expectedSize = bundle.size;
    req.expectedSha256 = bundle.sha256;
    auto t = pool.start(req);
    ASSERT_TRUE(waitReal([&] { return t->finished(); }));
    EXPECT_TRUE(t->ok()) << t->error();
    EXPECT_TRUE(t->resumed());
    // Only what came over the wire counts: a bundle of 1000 bytes would give 900 here.
    EXPECT_EQ(t->fetched(), bundle.size - 100);
    EXPECT_EQ(readAll(dir / "resume/done"), bytes);
    // The client asks from offset 100, the first byte it lacks, with an open end.
    EXPECT_NE(serve.log().find("range=bytes=100-"), std::string::npos) << serve.log();
}

TEST(ContentTool, ServeRefusesAPortAnotherServerHolds) {
    TempDir dir;
    fs::create_directories(dir / "www");
    HmServe first(dir / "www", dir / "first");
    ASSERT_TRUE(first.ready()) << first.log();
    // The port is what follows the last colon; searching from the front would stop at the one
    // after the URL's scheme.
    const std::string port = first.url().substr(first.url().rfind(':') + 1);
    Process second({kTool, "serve", (dir / "www").string(), "--port", port}, dir / "second.out");
    // The limit matters because a server that did get the port would keep running, and a wait
    // without end would hang the test.
    EXPECT_EQ(second.wait(10s), 1) << "a second server on a taken port would answer every other request";
    EXPECT_NE(second.output().find("can't listen on 127.0.0.1:" + port), std::string::npos)
        << second.output();
}

TEST(ContentTool, ABadSceneFailsTheBuildAndWritesNoCatalogue) {
    TempDir dir;
    // The "../up" would lead out of the output folder, so the build must refuse it as a bundle
    // name.
    writeAll(dir / "scenes/Level1.scene.json", R"({"scene": "Level1", "content": {"bundle": "../up"}})");
    Process build({kTool, "build", (dir / "scenes").string(), (dir / "out").string(), "--quiet"},
                  dir / "build.out");
    EXPECT_EQ(build.wait(), 1);
    // The error names the scene file and then the JSON pointer of the bad value, which is enough
    // to find it.
    EXPECT_NE(build.output().find("Level1.scene.json: /content/bundle"), std::string::npos) << build.output();
    EXPECT_FALSE(fs::exists(dir / "out/catalogue.json"));
}

// A level finds its prefabs in its own bundle: the tool packs the ones it instances, and the
// ones those instance, beside it.
TEST(ContentTool, PacksTheLevelsPrefabsIntoItsBundle) {
    TempDir dir;
    // No address is given, and the load further down finds the level by its scene name, "Yard".
    writeAll(dir / "scenes/Yard.scene.json", R"({"scene": "Yard", "content": {"labels": ["Scenes"]},
        "objects": [{"instance": "prefab:Crate", "name": "YardCrate"}]})");
    // Nail is reached only through Crate, so it gets packed only if the tool follows prefabs
    // inside prefabs.
    writeAll(dir / "scenes/prefabs/Crate.prefab.json",
             R"({"object": {"name": "Crate", "children": [{"instance": "prefab:Nail"}]}})");
    writeAll(dir / "scenes/prefabs/Nail.prefab.json", R"({"object": {"name": "Nail"}})");
    // The counter-check: nothing instances this one, so it must stay out although it lies in the
    // same folder.
    writeAll(dir / "scenes/prefabs/Unused.prefab.json", R"({"object": {"name": "Unused"}})");
    Process build({kTool, "build", (dir / "scenes").string(), (dir / "out").string(), "--quiet"},
                  dir / "build.out");
    ASSERT_EQ(build.wait(), 0) << build.output();
    auto cat = parseCatalogue(readAll(dir / "out/catalogue.json"), "catalogue.json");
    ASSERT_TRUE(cat.ok()) << cat.error();
    auto packed = web::AssetBundle::fromFile(dir / "out" / cat->findBundle(cat->entries[0].bundle)->file);
    ASSERT_TRUE(packed.ok()) << packed.error();
    EXPECT_NE(packed.value()->file("scenes/prefabs/Crate.prefab.json"), nullptr);
    EXPECT_NE(packed.value()->file("scenes/prefabs/Nail.prefab.json"), nullptr);
    EXPECT_EQ(packed.value()->file("scenes/prefabs/Unused.prefab.json"), nullptr);

    core::World world;
    registerTypes(world.types());
    world.setSceneFactory(std::make_unique<scene::JsonSceneFactory>());
    auto& c = world.service<Catalogue>();
    c.setCacheFolder(dir / "cache");
    c.setLoadPath("file://" + (dir / "out").string());
    auto load = c.loadScene("Yard");
    ASSERT_TRUE(pumpUntil(world, [&] { return load.isDone(); }));
    ASSERT_EQ(load.status(), core::OperationStatus::Succeeded) << load.error();
    // The path proves both steps: YardCrate is the name the instance gives in place of the
    // prefab's Crate, and Nail comes from the prefab nested in it.
    EXPECT_NE(world.find("YardCrate/Nail"), nullptr);

    // With Nail gone, Crate holds a dangling reference. The second build writes to out2, since the
    // catalogue already in out would defeat the check that none is written.
    fs::remove(dir / "scenes/prefabs/Nail.prefab.json");
    Process broken({kTool, "build", (dir / "scenes").string(), (dir / "out2").string(), "--quiet"},
                   dir / "broken.out");
    EXPECT_EQ(broken.wait(), 1);
    // The error points at the prefab that holds the reference, not at the level that led there.
    EXPECT_NE(broken.output().find("prefabs/Crate.prefab.json: 'prefab:Nail': "), std::string::npos)
        << broken.output();
    EXPECT_FALSE(fs::exists(dir / "out2/catalogue.json"));
}

// A level whose bundle passes its hash check can still hold a scene no parser accepts (a number
// beyond a double, in the level or in a prefab beside it): the load fails with the scene's
// error and the World runs on.
TEST(ContentTool, ABadSceneInsideAVerifiedBundleFailsItsLoadOnly) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> levels = {
        {"Overflow", R"({"objects": [{"position": [1e400, 0, 0]}]})"},
        {"BadPrefab", R"({"objects": [{"instance": "prefab:Crate"}]})"},
    };
    CatalogueData cat;
    for (const auto& [name, json] : levels) {
        web::BundleContents c;
        c.name = name;
        c.scenes = {{"scenes/" + name + ".scene.json", json}};
        // Both bundles carry the broken prefab, but only BadPrefab instances it; Overflow has to
        // fail on its own scene.
        c.files = {{"scenes/prefabs/Crate.prefab.json", R"({"object": {"scale": [1, 1e999, 1]}})"}};
        auto bytes = web::writeBundle(c).value();
        BundleInfo b;
        b.name = name;
        b.file = name + ".bundle";
        b.size = static_cast<std::int64_t>(bytes.size());
        // The hash is taken over the very bytes written, so the bundle passes its check and the
        // failure has to come from the parser.
        b.sha256 = web::sha256Hex(std::span<const std::uint8_t>(bytes));
        b.location = std::string(kLoadPathPlaceholder) + "/" + b.file;
        writeAll(dir / "out" / b.file, std::string(bytes.begin(), bytes.end()));
        cat.bundles.push_back(b);
        cat.entries.push_back({name, name, "scenes/" + name + ".scene.json", {"Scenes"}, name, {}});
    }
    writeAll(dir / "out/catalogue.json", cat.toJson());

    core::World world;
    registerTypes(world.types());
    world.setSceneFactory(std::make_unique<scene::JsonSceneFactory>());
    auto& c = world.service<Catalogue>();
    c.setCacheFolder(dir / "cache");
    c.setLoadPath("file://" + (dir / "out").string());
    auto overflow = c.loadScene("Overflow");
    ASSERT_TRUE(pumpUntil(world, [&] { return overflow.isDone(); }));
    EXPECT_EQ(overflow.status(), core::OperationStatus::Failed);
    EXPECT_NE(
        overflow.error().find("Overflow.bundle:scenes/Overflow.scene.json: not valid JSON: number overflow "
                              "parsing '1e400'"),
        std::string::npos)
        << overflow.error();
    // Loaded in the same World after the first failure, which also shows that a failed load
    // doesn't block the next one.
    auto badPrefab = c.loadScene("BadPrefab");
    ASSERT_TRUE(pumpUntil(world, [&] { return badPrefab.isDone(); }));
    EXPECT_EQ(badPrefab.status(), core::OperationStatus::Failed);
    // The message names the prefab at fault first, then the instance that pulled it in, here the
    // first object of the level.
    EXPECT_NE(
        badPrefab.error().find("BadPrefab.bundle:scenes/prefabs/Crate.prefab.json: /: not valid JSON: number "
                               "overflow parsing '1e999' (in the instance at "
                               "BadPrefab.bundle:scenes/BadPrefab.scene.json: /objects/0)"),
        std::string::npos)
        << badPrefab.error();
    // A few more frames show that the World still steps, and no half-built scene may be left open.
    world.run(3, 1.0f / 60.0f);
    EXPECT_TRUE(world.openScenes().empty());
}

} // namespace
} // namespace hm::catalogue
