// Instances of templates and prefab files: overrides of every kind, ids that stay unique and
// referable, prefab assets shared with the scene, and the errors an author sees through them.

#include "engine/scene/SceneLoader.hpp"
#include "tests/engine/scene/SceneTypes.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace hm;
using namespace hm::test;

namespace {

// A guard whose root points at its own eye, at a lamp's bulb, and at "@post", an id the scene
// that instances it declares.
const char* kGuard = R"({
  "prefab": "Guard",
  "assets": {"audio:Bark": {"length": 1}},
  "object": {"id": "guard", "name": "Guard", "layer": 3, "components": [
      {"type": "Everything", "fields": {"count": 1, "target": "@eye", "spy": "@eye/Spy",
                                        "group": ["@eye", "@post", "@bulb"], "sound": "audio:Bark"}}],
    "children": [
      {"id": "eye", "name": "Eye", "position": [0, 2, 0], "components": [{"type": "Spy", "fields": {"label": "eye"}}]},
      {"name": "Lamp"},
      {"name": "Lamp", "children": [{"id": "bulb", "name": "Bulb"}]}]}
})";

// A variant: a guard with changes, sharing the guard's ids.
const char* kSergeant = R"({"object": {"instance": "prefab:Guard", "name": "Sergeant",
                                       "overrides": {"Everything/count": 7}}})";

// Order matters here: the tests reach these objects by root index, 0 for the post up to 4 for the
// watcher. Override paths are spelled with object and component names ("Eye/Spy/label"), while "@"
// references use ids ("@g2/eye"). Both lamps share a name, so an override has to pick one by
// index, counted from 0.
const char* kLevel = R"({
  "assets": {"audio:Bark": {"length": 1}},
  "templates": {"Marker": {"name": "Marker", "components": [{"type": "Spy", "fields": {"label": "marker"}}]}},
  "objects": [
    {"id": "post", "name": "Post"},
    {"instance": "prefab:Guard", "id": "g1", "position": [1, 0, 0]},
    {"instance": "prefab:Guard", "id": "g2", "name": "Captain", "layer": 4, "active": false,
     "components": [{"type": "Spy", "fields": {"label": "added"}}],
     "children": [{"instance": "template:Marker", "id": "m"}],
     "overrides": {
       "Everything/count": 5,
       "Everything": {"speed": 2.5, "group": ["@post"]},
       "Eye/Spy/label": "captain's eye",
       "Eye/position": [0, 3, 0],
       "Eye/Spy/enabled": false,
       "Lamp[1]/active": false,
       "Lamp[1]/Bulb/name": "Spare",
       "Lamp[0]/children": [{"name": "Glow"}],
       "Marker/Spy/label": "marked"}},
    {"instance": "prefab:Sergeant", "id": "s"},
    {"name": "Watcher", "components": [{"type": "Everything", "fields": {
       "target": "@g2/eye", "spy": "@g2/eye/Spy", "group": ["@g1", "@m", "@s/bulb"]}}]}
  ]
})";

// Each text is filed under its bare name with a path built from it: "Guard" becomes
// "prefabs/Guard.prefab.json". The errors expected below open with that path when the fault lies
// inside a prefab, so changing the pattern here changes those expectations too.
scene::PrefabReader prefabs(std::map<std::string, std::string> texts) {
    std::map<std::string, scene::SceneText> out;
    for (auto& [name, text] : texts)
        out[name] = {text, "prefabs/" + name + ".prefab.json"};
    return scene::prefabsFromTexts(std::move(out));
}

// Both are needed even by a scene that names only the sergeant, because the sergeant's own root is
// an instance of prefab:Guard and is read through the same reader.
scene::PrefabReader guards() {
    return prefabs({{"Guard", kGuard}, {"Sergeant", kSergeant}});
}

} // namespace

// One build serves all the checks, so the overridden guard can be held against an untouched one
// from the same scene. If an override leaked into the shared template, it would show up on the
// first guard.
TEST(Instances, OverridesChangeOneInstanceAndReferencesStayInside) {
    core::World world;
    registerTestTypes(world);
    auto built = scene::buildScene(world, kLevel, "level.scene.json", guards());
    ASSERT_TRUE(built.ok()) << built.error();
    core::Scene& s = **built;
    // This has to stop the test, since the lines below index the roots directly and would
    // otherwise read past the end.
    ASSERT_EQ(s.roots().size(), 5u);
    core::SceneObject& post = *s.roots()[0];
    core::SceneObject& g1 = *s.roots()[1];
    core::SceneObject& g2 = *s.roots()[2];
    core::SceneObject& sergeant = *s.roots()[3];

    // The untouched instance is the prefab as written, pointing into its own copy.
    EXPECT_EQ(g1.name(), "Guard");
    // The layer comes from the prefab, because this instance gives none. The x of 1 in the next
    // check comes from the instance's own "position" key.
    EXPECT_EQ(g1.layer(), 3);
    EXPECT_FLOAT_EQ(g1.transform().localPosition.x, 1.0f);
    auto* e1 = g1.getComponent<Everything>();
    ASSERT_NE(e1, nullptr);
    EXPECT_EQ(e1->count, 1);
    // The prefab says "@eye", and three instances in the scene each have an eye. Comparing
    // addresses with this guard's own child proves that the reference was resolved per instance;
    // comparing names would pass for any of the three.
    EXPECT_EQ(e1->target.get(), g1.findChild("Eye"));
    EXPECT_EQ(e1->spy.get(), g1.findChild("Eye")->getComponent<Spy>());
    ASSERT_EQ(e1->group.size(), 3u);
    EXPECT_EQ(e1->group[1].get(), &post) << "an id the prefab does not declare is the scene's";
    // The prefab's children are the eye at 0, the bare lamp at 1 and the lamp with the bulb at 2,
    // so the bulb is the first child of child 2.
    EXPECT_EQ(e1->group[2].get(), &g1.child(2).child(0));
    // Both files declare the clip with a length of 1. Equal declarations merge into one asset; the
    // error case further down declares a length of 2 in the scene and is refused.
    EXPECT_EQ(e1->sound, s.asset<Sound>("audio:Bark")) << "an asset both declare is one asset";

    // The overridden one: instance keys, fields (one by one and grouped), child objects.
    EXPECT_EQ(g2.name(), "Captain");
    EXPECT_EQ(g2.layer(), 4);
    EXPECT_FALSE(g2.activeSelf());
    auto* e2 = g2.getComponent<Everything>();
    // The count was set through the path "Everything/count" and the speed through a grouped
    // "Everything" object in the same overrides. Both must hold, so neither form may reset what
    // the other one wrote.
    EXPECT_EQ(e2->count, 5);
    EXPECT_FLOAT_EQ(e2->speed, 2.5f);
    // The prefab lists three targets and the override only one. A merge by position would leave
    // "@eye" and "@bulb" behind it and give a size of 3.
    ASSERT_EQ(e2->group.size(), 1u) << "an overridden list replaces the template's, references and all";
    EXPECT_EQ(e2->group[0].get(), &post);
    core::SceneObject* eye2 = g2.findChild("Eye");
    // The target was not overridden, yet the eye it names was. The reference must still land on
    // this instance's eye, the changed object, which the next checks look at.
    EXPECT_EQ(e2->target.get(), eye2);
    EXPECT_EQ(eye2->getComponent<Spy>()->label, "captain's eye");
    EXPECT_FALSE(eye2->getComponent<Spy>()->enabled());
    EXPECT_FLOAT_EQ(eye2->transform().localPosition.y, 3.0f);
    // "Lamp[0]" is child 1 and "Lamp[1]" is child 2, because the index counts only siblings of the
    // same name and the eye comes before them. Only the second lamp was switched off.
    EXPECT_TRUE(g2.child(1).activeSelf());
    EXPECT_FALSE(g2.child(2).activeSelf());
    EXPECT_EQ(g2.child(2).child(0).name(), "Spare");
    // The first lamp has no children in the prefab, so this single child can only come from the
    // "Lamp[0]/children" override.
    ASSERT_EQ(g2.child(1).childCount(), 1u);
    EXPECT_EQ(g2.child(1).child(0).name(), "Glow");
    // A component added by the instance goes behind those of the prefab, which is why the last one
    // is looked at.
    EXPECT_EQ(g2.components().back()->typeInfo().name, "Spy");
    // Three children come from the prefab and one from the instance's own "children" key, appended
    // at index 3. The label of that added marker is then set by an override, so the paths also
    // reach objects the instance itself brought in.
    ASSERT_EQ(g2.childCount(), 4u);
    EXPECT_EQ(g2.child(3).getComponent<Spy>()->label, "marked");
    EXPECT_EQ(g1.findChild("Eye")->getComponent<Spy>()->label, "eye") << "instances are independent";

    // A variant keeps its base's ids; the scene reaches inside instances by "<id>/<inner id>",
    // and what it added to one by the ids it gave them.
    EXPECT_EQ(sergeant.name(), "Sergeant");
    // The sergeant prefab overrides the guard's count of 1 with 7, and the level adds nothing on
    // top, so the variant's value has to survive being instanced again.
    EXPECT_EQ(sergeant.getComponent<Everything>()->count, 7);
    auto* watcher = s.roots()[4]->getComponent<Everything>();
    EXPECT_EQ(watcher->target.get(), eye2);
    EXPECT_EQ(watcher->spy.get(), eye2->getComponent<Spy>());
    EXPECT_EQ(watcher->group[0].get(), &g1);
    // The marker's id was given in the scene's own text, so "@m" finds it without the "g2/" in
    // front, although it hangs below that guard.
    EXPECT_EQ(watcher->group[1].get(), &g2.child(3));
    // The bulb is declared in the guard prefab, two steps down from the level, but "@s/bulb" needs
    // just the one instance id: the variant puts no prefix of its own between them.
    EXPECT_EQ(watcher->group[2].get(), &sergeant.child(2).child(0));
}

// Each row builds a scene that must fail and compares the start of its error. The pattern is file,
// JSON path, then message; when the fault sits inside a prefab or a template, the place of the
// instance around it follows in brackets.
TEST(Instances, ErrorsNameTheFileAndPathOfTheFaultAndTheInstanceAroundIt) {
    struct Case {
        const char* what;
        std::string json;
        std::map<std::string, std::string> prefabs;
        std::string expected; // a prefix of the error
    };
    const std::string guard = kGuard;
    // The argument is pasted into the "objects" array as it is, so it may hold several objects
    // separated by commas. With the post written first, the guard becomes "/objects/1" in the
    // expected path.
    auto one = [](const std::string& instance) { return R"({"objects": [)" + instance + "]}"; };
    // Rows that instance the guard for some other fault declare the post too, as the guard refers
    // to "@post"; the dangling row leaves it out on purpose. In the cyclic rows the path is where
    // the loop closes: A holds B, B instances A, so the error names B's "instance" key and gives
    // A's child as the instance around it. The self-instancing template fails though no object
    // uses it.
    const std::vector<Case> cases = {
        {"kind",
         one(R"({"instance": "thing:X"})"),
         {},
         R"(inst.scene.json: /objects/0/instance: expected "template:Name" or "prefab:Name")"},
        {"missing template",
         one(R"({"instance": "template:Nope"})"),
         {},
         "inst.scene.json: /objects/0/instance: no template 'Nope' in inst.scene.json"},
        {"missing prefab",
         one(R"({"instance": "prefab:Nope"})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/0/instance: no prefab file prefabs/Nope.prefab.json"},
        {"prefab name with a folder",
         one(R"({"instance": "prefab:../Guard"})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/0/instance: '../Guard' is not a plain prefab name"},
        {"no such child",
         one(R"({"id": "post"}, {"instance": "prefab:Guard", "overrides": {"Ear/Spy/label": "x"}})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/1/overrides/Ear/Spy/label: 'Guard' in prefab:Guard has no child or "
         "component "
         "'Ear'"},
        {"ambiguous child",
         one(R"({"id": "post"}, {"instance": "prefab:Guard", "overrides": {"Lamp/active": false}})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/1/overrides/Lamp/active: 'Guard' in prefab:Guard has 2 children 'Lamp': "
         "write "
         "'Lamp[0]' to 'Lamp[1]'"},
        {"index past the last",
         one(R"({"id": "post"}, {"instance": "prefab:Guard", "overrides": {"Lamp[2]/active": false}})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/1/overrides/Lamp[2]/active: 'Guard' in prefab:Guard has 2 children "
         "'Lamp', not 3"},
        {"unknown field",
         one(R"({"id": "post"}, {"instance": "prefab:Guard", "overrides": {"Everything/cont": 1}})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/1/overrides/Everything/cont: 'Everything' has no field 'cont'"},
        {"wrong value",
         one(R"({"id": "post"}, {"instance": "prefab:Guard", "overrides": {"Everything": {"count": "3"}}})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/1/overrides/Everything/count: expected an integer, got a string"},
        {"override of an id",
         one(R"({"id": "post"}, {"instance": "prefab:Guard", "overrides": {"Eye/id": "x"}})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/1/overrides/Eye/id: the ids inside an instance are its"},
        {"fault inside the prefab",
         one(R"({"instance": "prefab:Broken"})"),
         {{"Broken", R"({"object": {"components": [{"type": "Nope"}]}})"}},
         "prefabs/Broken.prefab.json: /object/components/0/type: unknown component type 'Nope' (in the "
         "instance at "
         "inst.scene.json: /objects/0)"},
        {"dangling reference inside the prefab",
         one(R"({"instance": "prefab:Guard"})"),
         {{"Guard", guard}},
         "prefabs/Guard.prefab.json: /object/components/0/fields/group/1: no object with id 'post' (in the "
         "instance "
         "at inst.scene.json: /objects/0)"},
        {"asset declared differently",
         R"({"assets": {"audio:Bark": {"length": 2}}, "objects": [{"id": "post"}, {"instance": "prefab:Guard"}]})",
         {{"Guard", guard}},
         "prefabs/Guard.prefab.json: /assets/audio:Bark: 'audio:Bark' is declared differently in "
         "inst.scene.json "
         "(in the instance at inst.scene.json: /objects/1)"},
        {"template instancing itself",
         R"({"templates": {"A": {"instance": "template:A"}}})",
         {},
         "inst.scene.json: /templates/A/instance: 'template:A' is instanced inside itself"},
        {"templates instancing each other",
         R"({"templates": {"A": {"children": [{"instance": "template:B"}]}, "B": {"instance": "template:A"}}})",
         {},
         "inst.scene.json: /templates/B/instance: 'template:A' is instanced inside itself (in the instance "
         "at "
         "inst.scene.json: /templates/A/children/0)"},
        {"prefab instancing itself",
         one(R"({"instance": "prefab:Loop"})"),
         {{"Loop", R"({"object": {"children": [{"instance": "prefab:Loop"}]}})"}},
         "prefabs/Loop.prefab.json: /object/children/0/instance: 'prefab:Loop' is instanced inside itself"},
        {"prefab through its own template",
         one(R"({"instance": "prefab:Knot"})"),
         {{"Knot", R"({"templates": {"T": {"instance": "prefab:Knot"}}, "object": {}})"}},
         "prefabs/Knot.prefab.json: /templates/T/instance: 'prefab:Knot' is instanced inside itself"},
        {"duplicate instance id",
         one(R"({"id": "post"}, {"instance": "prefab:Guard", "id": "g"}, {"instance": "prefab:Guard", "id": "g"})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/2/id: duplicate id 'g'"},
        {"id with a slash",
         one(R"({"id": "a/b"})"),
         {},
         "inst.scene.json: /objects/0/id: an id may not contain"},
        {"an instance's ids are its own",
         one(R"({"id": "post"}, {"instance": "prefab:Guard", "id": "g"},
                {"components": [{"type": "Everything", "fields": {"target": "@eye"}}]})"),
         {{"Guard", guard}},
         "inst.scene.json: /objects/2/components/0/fields/target: no object with id 'eye'"},
        {"a prefab file with the wrong name",
         one(R"({"instance": "prefab:Guard"})"),
         {{"Guard", R"({"prefab": "Gaurd", "object": {}})"}},
         "prefabs/Guard.prefab.json: /prefab: expected \"Guard\", the name the file is instanced by"},
    };
    // Every row gets a fresh world, so nothing left by one failed build can affect the next. A row
    // that builds by mistake ends the whole test at the ASSERT, and the trace tells which one it
    // was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::World world;
        registerTestTypes(world);
        auto built = scene::buildScene(world, c.json, "inst.scene.json", prefabs(c.prefabs));
        ASSERT_FALSE(built.ok());
        // Only as many characters as the row expects are compared, so a row may stop before the
        // end of a message. An error shorter than that is compared whole and fails without
        // throwing.
        EXPECT_EQ(built.error().substr(0, c.expected.size()), c.expected) << "got: " << built.error();
    }

    // The last case stands outside the table because it calls buildScene without a reader at all,
    // which the table's helper cannot express. An empty reader gives a different error, "no prefab
    // file". Here the whole message is compared.
    core::World world;
    registerTestTypes(world);
    auto unreadable = scene::buildScene(world, one(R"({"instance": "prefab:Guard"})"), "inst.scene.json");
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error(), "inst.scene.json: /objects/0/instance: 'prefab:Guard' cannot be read: "
                                  "inst.scene.json comes with no prefab files");
}

// Two ways of supplying a scene are set up in one factory: a folder on disk, and a document held
// in memory with a reader of its own.
TEST(Instances, InstalledScenesReadPrefabsFromTheirFolder) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("hm_prefab_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "prefabs");
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // any scene is loaded. A named stream could still hold its text in a buffer by then.
    std::ofstream(dir / "prefabs/Guard.prefab.json") << kGuard;
    std::ofstream(dir / "Yard.scene.json")
        << R"({"objects": [{"id": "post"}, {"instance": "prefab:Guard"}]})";
    core::World world;
    registerTestTypes(world);
    auto factory = std::make_unique<scene::JsonSceneFactory>();
    factory->addSearchDir(dir);
    // The folder on disk has no sergeant file, so this scene can only load if its prefabs come
    // from the reader passed along with it.
    factory->addDocument("Gate", R"({"objects": [{"id": "post"}, {"instance": "prefab:Sergeant"}]})",
                         "bundle:Gate.scene.json", guards());
    // The folder and the document are added before this line because the move leaves the local
    // pointer empty.
    world.setSceneFactory(std::move(factory));
    auto yard = world.loadSceneNow("Yard");
    ASSERT_TRUE(yard.ok()) << yard.error();
    EXPECT_NE(world.find("Guard/Eye"), nullptr);
    auto gate = world.loadSceneNow("Gate");
    ASSERT_TRUE(gate.ok()) << gate.error();
    EXPECT_NE(world.find("Sergeant/Eye"), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(Instances, ToolsListThePrefabsAFileInstances) {
    // This works from the text alone, with no world and no reader. The level instances the guard
    // twice, the sergeant once and a template once; the result holds each prefab name once and
    // leaves the template out.
    auto names = scene::instancedPrefabs(kLevel, "level.scene.json");
    ASSERT_TRUE(names.ok()) << names.error();
    EXPECT_EQ(*names, (std::vector<std::string>{"Guard", "Sergeant"}));
    // The name is checked even though nothing is opened. The message differs from the one
    // buildScene gives: it quotes the whole "prefab:../x" and carries no JSON path.
    auto bad = scene::instancedPrefabs(R"({"objects": [{"instance": "prefab:../x"}]})", "bad.scene.json");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "bad.scene.json: 'prefab:../x' is not a plain prefab name");
}
