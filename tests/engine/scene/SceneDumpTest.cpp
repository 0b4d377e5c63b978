// The JSON snapshot of what is live (--dump): every field kind as it reads, paths and references
// that name objects the way a person finds them, only what is active, and the same bytes for
// the same state.

#include "engine/scene/SceneDump.hpp"

#include "tests/engine/scene/SceneTypes.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace hm;
using namespace hm::test;
using nlohmann::json;

namespace {

// The scene is shaped for the awkward cases: two siblings named "Gun", two Spy components on the
// first with one disabled, an inactive holster with a child, and a player turned by 90 degrees so
// that world and local poses differ. Objects have ids different from their names, which shows that
// the dump refers by name.
const char* kScene = R"({
  "scene": "Yard",
  "assets": { "audio:Step0": { "length": 0.4 }, "audio:Step1": {} },
  "templates": { "Burst": { "name": "Burst" } },
  "objects": [
    { "id": "player", "name": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [
        { "type": "Everything", "fields": {
            "flag": true, "count": 3, "speed": 2.5, "label": "hi", "offset": [1, 0, 0], "color": [1, 0.5, 0.25, 1],
            "target": "@cam", "spy": "@gun/Spy", "sound": "audio:Step0", "sounds": ["audio:Step0", "audio:Step1"],
            "group": ["@cam", "@player"], "spawnable": "template:Burst",
            "onClick": [ { "target": "@gun/Spy", "method": "go", "arg": "STORE" }, { "method": "stop" } ] } },
        { "type": "Limited", "fields": { "radius": 2.5, "level": 4 } }
      ],
      "children": [
        { "id": "gun", "name": "Gun", "position": [0, 0, 1], "scale": [2, 2, 2],
          "components": [ { "type": "Spy", "enabled": false }, { "type": "Spy" } ] },
        { "name": "Gun", "children": [ { "name": "Sight" } ] },
        { "name": "Holster", "active": false, "children": [ { "name": "Knife" } ] }
      ] },
    { "id": "cam", "name": "Main Camera", "tag": "MainCamera", "layer": 3 }
  ]
})";

// gtest makes a new fixture for each test, so a test may change the world freely. The raw pointers
// look into objects of that world and are valid only as long as those objects live.
class SceneDump : public ::testing::Test {
protected:
    // The types are registered first because the scene text names its components by type. A failed
    // ASSERT in here keeps the test body from running, so the bodies can use the pointers
    // unchecked.
    void SetUp() override {
        registerTestTypes(world);
        auto opened = scene::openSceneFromString(world, kScene, "Yard.scene.json");
        ASSERT_TRUE(opened.ok()) << opened.error();
        yard = *opened;
        player = yard->findAny("Player");
        everything = player->getComponent<Everything>();
    }
    // Parsing also proves the text is valid JSON, but this json type sorts its keys. Expectations
    // on a parsed dump are therefore written in alphabetical order, and the real key order can
    // only be checked on the raw text.
    json dumped() { return json::parse(scene::dumpWorld(world)); }
    // The dumped object at `path` in the scene named `scene`; null when it is not listed.
    static json objectAt(const json& dump, const std::string& scene, const std::string& path) {
        for (const auto& s : dump["scenes"])
            if (s["scene"] == scene)
                for (const auto& o : s["objects"])
                    if (o["path"] == path) return o;
        return nullptr;
    }
    // Looks at the first component of the type. A missing one yields a string such as "no Limited"
    // instead of null, since null is a legitimate value for a field. The field itself must be
    // present: reading a missing key from a const json is undefined.
    static json fieldOf(const json& object, const std::string& type, const std::string& field) {
        for (const auto& c : object["components"])
            if (c["type"] == type) return c["fields"][field];
        return "no " + type;
    }
    core::World world;
    core::Scene* yard = nullptr;
    core::SceneObject* player = nullptr;
    Everything* everything = nullptr;
};

} // namespace

TEST_F(SceneDump, EveryFieldKindReadsAsItsJson) {
    // This local hides the fixture's pointer of the same name; here it is the dumped JSON, not the
    // live object.
    const json player = objectAt(dumped(), "Yard", "Player");
    ASSERT_FALSE(player.is_null());
    struct Case {
        const char* type;
        const char* field;
        const char* json;
    };
    // References go in by id and come out by name path: "@cam" reads as "@Main Camera" and
    // "@gun/Spy" as "@Player/Gun/Spy". The scene gives no "size", so that row shows a field left
    // at its default is dumped too. In the same way the second click entry, written with only a
    // method, lists its "arg" and "target" as null.
    const Case cases[] = {
        {"Everything", "flag", "true"},
        {"Everything", "count", "3"},
        {"Everything", "speed", "2.5"},
        {"Everything", "label", R"("hi")"},
        {"Everything", "offset", "[1,0,0]"},
        {"Everything", "color", "[1,0.5,0.25,1]"},
        {"Everything", "target", R"("@Main Camera")"},
        {"Everything", "spy", R"("@Player/Gun/Spy")"},
        {"Everything", "sound", R"("audio:Step0")"},
        {"Everything", "sounds", R"(["audio:Step0","audio:Step1"])"},
        {"Everything", "group", R"(["@Main Camera","@Player"])"},
        {"Everything", "spawnable", R"("template:Burst")"},
        // A nested struct by its fields.
        {"Everything", "onClick",
         R"([{"arg":"STORE","method":"go","target":"@Player/Gun/Spy"},{"arg":null,"method":"stop","target":null}])"},
        // Behind a setter: read through the getter.
        {"Limited", "radius", "2.5"},
        {"Limited", "level", "4"},
        {"Limited", "size", "[1,1,1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        // Texts are compared, because as json values 1 and 1.0 are equal and a whole number
        // printed with a fraction would go unnoticed.
        EXPECT_EQ(fieldOf(player, c.type, c.field).dump(), c.json);
    }
}

TEST_F(SceneDump, ListsWhatIsActiveInTreeOrderWithWorldAndLocalPoses) {
    const json dump = dumped();
    std::vector<std::string> paths;
    // The order is depth first, each parent before its children. The second gun gets "[1]" while
    // the first stays bare, and the index carries on into the path of the sight below it.
    for (const auto& o : dump["scenes"][0]["objects"])
        paths.push_back(o["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"Player", "Player/Gun", "Player/Gun[1]", "Player/Gun[1]/Sight",
                                               "Main Camera"}))
        << "the inactive holster and the knife in it are left out";

    const json gun = objectAt(dump, "Yard", "Player/Gun");
    // The player stands at (1, 2, 3), and its 90 degree turn about y takes the gun's offset (0, 0,
    // 1) to (1, 0, 0), giving (2, 2, 3). The gun has no turn of its own, so its world rotation is
    // the player's.
    EXPECT_EQ(gun["transform"].dump(),
              R"({"localPosition":[0,0,1],"localRotation":[0,0,0],"position":[2,2,3],)"
              R"("rotation":[0,90,0],"scale":[2,2,2]})")
        << "the parent's turn carries the child's offset to +x";
    EXPECT_EQ(gun["components"].size(), 2u) << "the Transform is not repeated among the components";
    // A disabled component stays in the list and is marked, whereas an inactive object is dropped
    // altogether.
    EXPECT_EQ(gun["components"][0]["enabled"], false);
    EXPECT_EQ(gun["components"][1]["enabled"], true);
    const json cam = objectAt(dump, "Yard", "Main Camera");
    EXPECT_EQ(cam["tag"], "MainCamera");
    EXPECT_EQ(cam["layer"], 3);
}

TEST_F(SceneDump, FloatsAreFixedAndReferencesFollowTheirTargets) {
    // Kept alive: in the persistent scene from now on.
    core::SceneObject& music = yard->createObject("Music");
    world.keepAlive(music);
    // The copy goes under the player, after two children already named "Gun", so its path ends in
    // "[2]". The holster before it does not count, having another name.
    core::SceneObject* bullet = world.spawn(*player->findChild("Gun"), {0, 0, 0}, {1, 0, 0, 0}, player);
    const auto gunSpies = player->findChild("Gun")->getComponents<Spy>();
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* field;
        const char* json;
    };
    // The rows run in order on one world and build on each other. The bullet row leaves the target
    // on the bullet, the next touches only the spy, and the last destroys the bullet and takes one
    // step, after which that same target must read as null. Moving or removing a row in between
    // can break this.
    const Case cases[] = {
        {"float noise is rounded away", [&] { everything->speed = 0.1f + 0.2f; }, "speed", "0.3"},
        {"four decimals", [&] { everything->speed = 1234.56789f; }, "speed", "1234.5679"},
        {"a zero keeps no sign", [&] { everything->speed = -0.00001f; }, "speed", "0"},
        {"no number is null", [&] { everything->speed = NAN; }, "speed", "null"},
        {"a target in another scene names it", [&] { everything->target.reset(&music); }, "target",
         R"("@DontDestroyOnLoad:Music")"},
        {"a spawned copy, the third of its name", [&] { everything->target.reset(bullet); }, "target",
         R"("@Player/Gun[2]")"},
        {"the second component of its type on an object", [&] { everything->spy.reset(gunSpies[1]); }, "spy",
         R"("@Player/Gun/Spy[1]")"},
        {"a freed target", [&] { world.destroy(*bullet), world.step(1.0f / 60.0f); }, "target", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(fieldOf(objectAt(dumped(), "Yard", "Player"), "Everything", c.field).dump(), c.json);
    }
    const json dump = dumped();
    // The second scene exists because the music object was kept alive, which moved it out of the
    // yard.
    ASSERT_EQ(dump["scenes"].size(), 2u);
    EXPECT_EQ(dump["scenes"][1]["scene"], "DontDestroyOnLoad") << "the persistent scene comes last";
    // Only the last row steps the world, once by 1/60 of a second. That is 0.016666..., rounded to
    // four decimals like the fields.
    EXPECT_EQ(dump["frame"], 1);
    EXPECT_EQ(dump["time"], 0.0167);
}

TEST_F(SceneDump, TheTextIsTheSameForTheSameStateAndReadsAsWritten) {
    // A second world built from the same text has its objects at other addresses, so equal dumps
    // show that no pointer or per-world value gets into the text.
    core::World other;
    registerTestTypes(other);
    ASSERT_TRUE(scene::openSceneFromString(other, kScene, "Yard.scene.json").ok());
    const std::string text = scene::dumpWorld(world);
    EXPECT_EQ(text, scene::dumpWorld(other)) << "no addresses, nothing of the process";

    // The layout a person reads: the snapshot's own keys first, fields sorted, vectors on a line.
    const std::string cam = R"(        {
          "path": "Main Camera",
          "tag": "MainCamera",
          "layer": 3,
          "transform": {
            "position": [0, 0, 0],
            "localPosition": [0, 0, 0],
            "rotation": [0, 0, 0],
            "localRotation": [0, 0, 0],
            "scale": [1, 1, 1]
          },
          "components": []
        }
      ]
    }
  ]
}
)";
    // The sizes are unsigned: with a shorter dump the subtraction below would wrap around and
    // substr would throw instead of reporting a failed check.
    ASSERT_GE(text.size(), cam.size());
    EXPECT_EQ(text.substr(text.size() - cam.size()), cam);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. Frame and time are 0 because the world has not been stepped.
    EXPECT_EQ(text.rfind("{\n  \"frame\": 0,\n  \"time\": 0,\n  \"scenes\": [\n", 0), 0u)
        << text.substr(0, 80);
    const auto limited = text.find("\"type\": \"Limited\"");
    ASSERT_NE(limited, std::string::npos);
    // The search starts at the component found above, so another component's fields cannot match.
    // The scene writes the radius before the level, yet the level comes first here, and the
    // missing comma after the size shows it is the last field.
    EXPECT_NE(text.find("\"fields\": {\n                \"level\": 4,\n                \"radius\": 2.5,\n"
                        "                \"size\": [1, 1, 1]\n",
                        limited),
              std::string::npos);
}

TEST_F(SceneDump, AFileIsWrittenWholeOrNotAtAll) {
    const auto dir = std::filesystem::temp_directory_path() / ("hm-dump-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "yard.json";
    ASSERT_TRUE(scene::writeDump(world, file).ok());
    std::ifstream in(file);
    // Reading through stream iterators takes in every character, whitespace and the final newline
    // included, so the file must equal the dump byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), scene::dumpWorld(world));
    EXPECT_FALSE(std::filesystem::exists(dir / "yard.json.partial"));
    // The folders "no/such" were not created, so there is nowhere to put the file. The error must
    // open with the full path; what follows it is left open.
    auto refused = scene::writeDump(world, dir / "no" / "such" / "folder.json");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().rfind(
                  "cannot write the dump file '" + (dir / "no/such/folder.json").string() + "'", 0),
              0u)
        << refused.error();
    std::filesystem::remove_all(dir);
}
