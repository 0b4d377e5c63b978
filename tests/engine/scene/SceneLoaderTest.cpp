// Scene files: every field kind, references, templates, and the errors a content author sees.

#include "engine/scene/SceneLoader.hpp"

#include "tests/engine/scene/SceneTypes.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace hm;
using namespace hm::test;

namespace {

// "player" comes before "cam", so "@cam" and "@cam/Spy" are forward references that cannot resolve
// until the later object has been built, and "@player" inside "group" refers to the object that
// holds the field. "@id" yields the object, "@id/Type" one component on it, and "kind:name" an
// entry declared under "assets" or "templates".
const char* kGood = R"({
  "scene": "Level1",
  "assets": { "audio:Step0": { "length": 0.4 }, "audio:Step1": {} },
  "templates": {
    "Burst": { "id": "burst", "name": "Burst", "components": [ { "type": "Spy", "fields": { "label": "burst" } } ],
               "children": [ { "id": "burstChild", "name": "Spark" } ] }
  },
  "objects": [
    { "id": "player", "name": "Player", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [
        { "type": "Everything", "fields": {
            "flag": true, "count": 3, "speed": 2.5, "label": "hi", "offset": [1, 0, 0], "color": [1, 0.5, 0.25, 1],
            "target": "@cam", "spy": "@cam/Spy", "sound": "audio:Step0", "sounds": ["audio:Step0", "audio:Step1"],
            "group": ["@cam", "@player"], "spawnable": "template:Burst",
            "onClick": [ { "target": "@cam/Spy", "method": "go", "arg": "STORE" } ] } }
      ] },
    { "id": "cam", "name": "Main Camera", "active": false,
      "components": [ { "type": "Spy", "enabled": false } ],
      "children": [ { "name": "Gun", "scale": [2, 2, 2] } ] }
  ]
})";

} // namespace

// Opens the good scene in a fresh world, then checks object settings, component fields and finally
// a spawned copy of the template. The lookups use findAny because "cam" is declared inactive and
// still has to be found.
TEST(SceneLoader, BuildsEveryFieldKindAndForwardReference) {
    core::World world;
    registerTestTypes(world);
    auto scene = scene::openSceneFromString(world, kGood, "Level1.scene.json");
    ASSERT_TRUE(scene.ok()) << scene.error();
    // The first star unwraps the result and the second the scene it holds, which is why ok() has
    // to be asserted beforehand.
    core::Scene& s = **scene;
    EXPECT_EQ(s.name(), "Level1");
    core::SceneObject* player = s.findAny("Player");
    core::SceneObject* cam = s.findAny("Main Camera");
    ASSERT_TRUE(player && cam);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->layer(), 8);
    EXPECT_FLOAT_EQ(player->transform().position().z, 3.0f);
    // A yaw of 90 degrees turns the forward axis from +Z to +X, so forward is (1, 0, 0). The
    // tolerance absorbs the rounding of the rotation maths.
    EXPECT_NEAR(player->transform().forward().x, 1.0f, 1e-5);
    EXPECT_FALSE(cam->activeSelf());
    EXPECT_FALSE(cam->getComponent<Spy>()->enabled());
    // "Gun" has no id in the scene file. An id is needed only by objects that something refers to.
    EXPECT_FLOAT_EQ(cam->findChild("Gun")->transform().localScale.x, 2.0f);

    auto* e = player->getComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, 3);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_EQ(e->label, "hi");
    EXPECT_FLOAT_EQ(e->color.y, 0.5f);
    // Both fields start from "@cam" but end at different things: a plain id gives the object
    // itself, while the "/Spy" suffix gives its component. Comparing pointers proves they are the
    // live instances and not copies.
    EXPECT_EQ(e->target.get(), cam);
    EXPECT_EQ(e->spy.get(), cam->getComponent<Spy>());
    ASSERT_TRUE(e->sound);
    EXPECT_EQ(e->sound->name, "Step0");
    EXPECT_FLOAT_EQ(e->sound->length, 0.4f);
    // "Step1" is declared with empty settings and still yields an asset, named by the part of its
    // key after "audio:".
    ASSERT_EQ(e->sounds.size(), 2u);
    EXPECT_EQ(e->sounds[1]->name, "Step1");
    EXPECT_EQ(e->group[1].get(), player);
    ASSERT_EQ(e->onClick.size(), 1u);
    EXPECT_EQ(e->onClick[0].target.get(), cam->getComponent<Spy>());
    // std::get throws if the argument was stored as another kind, so this line checks the kind as
    // well as the text.
    EXPECT_EQ(std::get<std::string>(e->onClick[0].arg), "STORE");

    ASSERT_TRUE(e->spawnable && e->spawnable->root);
    // glm::quat takes w first, so (1, 0, 0, 0) is the identity rotation. The spawned copy is live
    // and active, while the template root it came from must remain inert, as the last check
    // confirms.
    auto& burst = *world.spawn(*e->spawnable, {0, 5, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(burst.getComponent<Spy>()->isActiveAndEnabled());
    EXPECT_EQ(burst.findChild("Spark")->name(), "Spark");
    EXPECT_FALSE(e->spawnable->root->isLive()) << "a template stays inert";
}

// Checks that a template reference resolves by key even when the target has not been reached yet,
// so authors need not sort their templates by dependency.
TEST(SceneLoader, TemplatesMayReferToEachOtherInAnyOrder) {
    core::World world;
    registerTestTypes(world);
    // "Alpha" sorts first and refers to "Zulu", declared after it.
    const char* json = R"({"templates": {
        "Alpha": {"components": [{"type": "Everything", "fields": {"spawnable": "template:Zulu"}}]},
        "Zulu": {"name": "Shard"}}})";
    auto built = scene::buildScene(world, json, "t.scene.json");
    ASSERT_TRUE(built.ok()) << built.error();
    // Templates are fetched from the built scene under the same "template:" key that a field would
    // use.
    auto alpha = (*built)->asset<core::Template>("template:Alpha");
    ASSERT_TRUE(alpha && alpha->root);
    auto* e = alpha->root->getComponent<Everything>();
    ASSERT_TRUE(e->spawnable && e->spawnable->root);
    // The key is "Zulu" but the root object is named "Shard". Finding "Shard" shows that the
    // reference followed the key and reached the finished object rather than an empty placeholder.
    EXPECT_EQ(e->spawnable->root->name(), "Shard");
}

// Each case holds one mistake and the start of the message it must produce: file name,
// slash-separated path to the offending value, then the reason. Array positions in the path count
// from zero.
TEST(SceneLoader, ErrorsNameFileJsonPathAndReason) {
    struct Case {
        const char* what;
        std::string json;
        std::string expected;
    };
    // The paths point at the exact culprit. In the duplicate id case the second "a" is child 0 of
    // object 1, giving /objects/1/children/0/id, which also shows that ids are unique across the
    // whole tree and not just among siblings. Misspelled keys are errors, not ignored extras.
    const std::vector<Case> cases = {
        {"not json", "{ \"objects\": [ }", "bad.scene.json: not valid JSON"},
        {"unknown top key", R"({"objets": []})", "bad.scene.json: /objets: unknown key 'objets'"},
        {"unknown type", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "bad.scene.json: /objects/0/components/0/type: unknown component type 'Nope'"},
        {"unknown field", R"({"objects": [{"components": [{"type": "Everything", "fields": {"sped": 1}}]}]})",
         "bad.scene.json: /objects/0/components/0/fields/sped: 'Everything' has no field 'sped'"},
        {"wrong value type",
         R"({"objects": [{"components": [{"type": "Everything", "fields": {"count": "3"}}]}]})",
         "bad.scene.json: /objects/0/components/0/fields/count: expected an integer, got a string"},
        {"fraction for int",
         R"({"objects": [{"components": [{"type": "Everything", "fields": {"count": 1.5}}]}]})",
         "bad.scene.json: /objects/0/components/0/fields/count: expected an integer, got a number"},
        {"dangling reference",
         R"({"objects": [{"components": [{"type": "Everything", "fields": {"target": "@ghost"}}]}]})",
         "bad.scene.json: /objects/0/components/0/fields/target: no object with id 'ghost'"},
        {"missing component on target",
         R"({"objects": [{"id": "a", "components": [{"type": "Everything", "fields": {"spy": "@a"}}]}]})",
         "bad.scene.json: /objects/0/components/0/fields/spy: object 'a' has no Spy"},
        {"component of another type",
         R"({"objects": [{"id": "a", "components": [{"type": "Everything", "fields": {"spy": "@a/Everything"}}]}]})",
         "bad.scene.json: /objects/0/components/0/fields/spy: 'Everything' is not a Spy"},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "b", "children": [{"id": "a"}]}]})",
         "bad.scene.json: /objects/1/children/0/id: duplicate id 'a'"},
        {"undeclared asset",
         R"({"objects": [{"components": [{"type": "Everything", "fields": {"sound": "audio:Missing"}}]}]})",
         "bad.scene.json: /objects/0/components/0/fields/sound: undeclared asset 'audio:Missing'"},
        {"unknown asset kind", R"({"assets": {"noise:X": {}}})",
         "bad.scene.json: /assets/noise:X: unknown asset kind 'noise'"},
        {"vector size", R"({"objects": [{"position": [1, 2]}]})",
         "bad.scene.json: /objects/0/position: expected an array of 3 numbers"},
        {"layer range", R"({"objects": [{"layer": 40}]})",
         "bad.scene.json: /objects/0/layer: expected an integer layer 0..31"},
    };
    // A new world for each case keeps one failure from influencing the next.
    for (const auto& c : cases) {
        core::World world;
        registerTestTypes(world);
        std::vector<std::string> journal;
        auto built = scene::buildScene(world, c.json, "bad.scene.json");
        // Fatal on purpose: the lines below read error(), which has meaning only after a failure.
        ASSERT_FALSE(built.ok()) << c.what;
        // Only the first expected.size() characters are compared, so a message may carry more
        // detail after the expected text, such as what the JSON parser reported. A message shorter
        // than expected simply compares unequal.
        EXPECT_EQ(built.error().substr(0, c.expected.size()), c.expected)
            << c.what << "\n  got: " << built.error();
        EXPECT_TRUE(world.openScenes().empty()) << c.what;
    }
}

// "Early" is valid on its own and the dangling reference sits in the second object, so this checks
// that one bad object keeps the whole scene out of the world, including the parts already read.
TEST(SceneLoader, FailedSceneRunsNoHooks) {
    core::World world;
    registerTestTypes(world);
    world.log().capture();
    // The Spy would log nothing, but an opened object would show up in lookups: nothing may.
    const char* json = R"({"objects": [{"name": "Early", "components": [{"type": "Spy"}]},
                                       {"components": [{"type": "Everything", "fields": {"target": "@nope"}}]}]})";
    auto built = scene::openSceneFromString(world, json, "half.scene.json");
    EXPECT_FALSE(built.ok());
    EXPECT_EQ(world.find("Early"), nullptr);
    EXPECT_TRUE(world.openScenes().empty());
}

// Covers both sources of the factory, files in a search directory and documents added from memory,
// and the names it has to refuse.
TEST(SceneFactory, LoadsInstalledScenesByPlainNameOnly) {
    // The process id in the directory name keeps test runs going on at the same time from sharing
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("hm_scene_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the factory reads it.
    std::ofstream(dir / "Menu.scene.json") << R"({"objects": [{"name": "MenuRoot"}]})";
    core::World world;
    registerTestTypes(world);
    auto factory = std::make_unique<scene::JsonSceneFactory>();
    factory->addSearchDir(dir);
    factory->addDocument("FromContent", R"({"objects": [{"name": "Downloaded"}]})",
                         "bundle/FromContent.scene.json");
    // Ownership moves to the world here, so search directories and documents have to be added
    // before this line; afterwards the local pointer is null.
    world.setSceneFactory(std::move(factory));

    // These names climb out of the directory, contain a separator or are empty. A plain file name
    // is all that may be joined to a search directory.
    for (const char* bad : {"../Menu", "a/b", "..", ""}) {
        auto r = world.loadSceneNow(bad);
        EXPECT_FALSE(r.ok()) << bad;
    }
    auto menu = world.loadSceneNow("Menu");
    ASSERT_TRUE(menu.ok()) << menu.error();
    EXPECT_EQ((*menu)->name(), "Menu");
    EXPECT_NE(world.find("MenuRoot"), nullptr);
    // loadSceneNow hands back the scene at once, whereas here the result is checked after a step.
    // A step of zero seconds is enough for the change, and it replaces the menu scene, so
    // "MenuRoot" is gone.
    world.loadScene("FromContent");
    world.step(0.0f);
    EXPECT_EQ(world.find("MenuRoot"), nullptr);
    EXPECT_NE(world.find("Downloaded"), nullptr);
    EXPECT_NE(world.findScene("FromContent"), nullptr);
    std::filesystem::remove_all(dir);
}

// Checks numeric limits while loading. Each case supplies the "fields" object of a single Limited
// component, and a rejected value must be reported with its own path.
TEST(SceneLoader, RefusesValuesOutsideAFieldsRangeWithTheirPath) {
    struct Case {
        const char* fields;
        std::string expected; // "" = loads
    };
    const std::string at = "limits.scene.json: /objects/0/components/0/fields/";
    // Both ends of a range are allowed, which the first case shows with 10, 1, 0.001 and 100. The
    // huge values need checking before they are narrowed: 4294967297 is 2^32 + 1 and would wrap to
    // 1 in 32 bits, a legal level. A vector is checked per element, so "size/1" names the y value.
    const Case cases[] = {
        {R"({"radius": 10, "level": 1, "size": [0.001, 50, 100]})", ""},
        {R"({"radius": -3})", at + "radius: -3 is out of range: Limited.radius takes [0, 10] m"},
        {R"({"radius": 10.5})", at + "radius: 10.5 is out of range: Limited.radius takes [0, 10] m"},
        {R"({"radius": 1e300})", at + "radius: 1e+300 is out of range"},
        {R"({"level": 0})", at + "level: 0 is out of range: Limited.level takes [1, 10]"},
        {R"({"level": 4294967297})", at + "level: 4294967297 is out of range"},
        {R"({"size": [1, 0, 1]})", at + "size/1: 0 is out of range: Limited.size takes [0.001, 100] m"},
        {R"({"radius": "big"})", at + "radius: expected a number, got a string"},
    };
    for (const Case& c : cases) {
        // Attaches the field text to any failure in this round, since the assertions alone would
        // not tell which case failed.
        SCOPED_TRACE(c.fields);
        core::World world;
        registerTestTypes(world);
        // The closing text ends, in order, the component, its array, the object, the objects array
        // and the document.
        const std::string json =
            std::string(R"({"objects": [{"name": "L", "components": [{"type": "Limited", "fields": )") +
            c.fields + "}]}]}";
        auto built = scene::buildScene(world, json, "limits.scene.json");
        if (c.expected.empty()) {
            ASSERT_TRUE(built.ok()) << built.error();
            continue;
        }
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(built.error().substr(0, c.expected.size()), c.expected) << "got: " << built.error();
    }
}

// Follows one setter through both of its callers: the loader, and code that changes the value at
// run time.
TEST(SceneLoader, SetterFieldsAreSetThroughTheirSetterAndGuardRunTimeValues) {
    core::World world;
    registerTestTypes(world);
    auto opened = scene::openSceneFromString(
        world,
        R"({"objects": [{"name": "L", "components": [{"type": "Limited", "fields": {"radius": 2}}]}]})",
        "limits.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto* l = world.find("L")->getComponent<Limited>();
    EXPECT_EQ(l->radius(), 2.0f);
    // 3 * 2 * 2 = 12. Had the loader written the member directly, area would still be 3 and sets
    // would be 0.
    EXPECT_EQ(l->area, 12.0f) << "the setter kept its derived value in step";
    EXPECT_EQ(l->sets, 1);

    world.log().capture(true);
    // The setter returns before it changes anything, so the radius stays at 2. The log is compared
    // as a complete list, so an additional message would fail the test too.
    l->setRadius(-1.0f);
    EXPECT_EQ(l->radius(), 2.0f);
    EXPECT_EQ(
        world.log().texts(),
        std::vector<std::string>{"Limited.radius on 'L': -1 is out of range [0, 10] m; kept the old value"});
}
