// Scene files as a hostile content server could send them: each one fails to load with a clear
// error, through the same path a downloaded level takes (a document handed to the scene
// factory, loaded asynchronously), and the World goes on running the scene it had. Templates
// that spawn themselves meet the World's object budget; template cycles are freed.

#include "engine/scene/SceneLoader.hpp"
#include "tests/engine/scene/SceneTypes.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hm;
using namespace hm::test;

namespace {

// Spawns its template every frame: content that grows without end.
class Breeder : public core::Behaviour {
    HM_COMPONENT(Breeder)
public:
    // Shared ownership lets a template refer to itself or to one that refers back, which makes a
    // cycle that reference counting alone can't free. The last test in this file depends on this.
    std::shared_ptr<core::Template> spawnable;
    int refused = 0;
    void onUpdate() override {
        // A refused spawn returns null and is counted; the component then tries again in the next
        // frame. With no template set, the first test skips the spawn and nothing is counted.
        if (spawnable && !world().spawn(*spawnable, {0, 0, 0}, glm::quat(1, 0, 0, 0))) ++refused;
    }
};
const reflect::TypeInfo& Breeder::staticType() {
    // The static is built on the first call and shared by later ones. "spawnable" is the key a
    // scene file uses under "fields" to set the member.
    static const auto info =
        reflect::TypeBuilder<Breeder>("Breeder").field("spawnable", &Breeder::spawnable).build();
    return info;
}

// Gives an empty string for n of 0 or less.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// `levels` objects, each the only child of the one before.
std::string nestedChildren(int levels) {
    // With 2 levels this gives {"objects": [{"children": [{"children": [{}]}]}]}: the innermost {}
    // is an object too, so the chain holds levels + 1 objects. Opening and closing parts are
    // repeated equally often to keep the JSON balanced.
    return R"({"objects": [)" + repeat(R"({"children": [)", levels) + "{}" + repeat("]}", levels) + "]}";
}

// Templates T0..T<n-1>, each holding `fanOut` instances of the next: fanOut^n objects in all.
std::string instanceBomb(int levels, int fanOut, const std::string& leaf) {
    // The text grows with levels x fanOut while the objects multiply: 6 levels of 10 take 60 short
    // instance entries but ask for 10^6 copies of the leaf, besides the objects in between.
    std::string json = R"({"templates": {)";
    for (int i = 0; i < levels; ++i) {
        std::string kids;
        for (int k = 0; k < fanOut; ++k)
            kids +=
                std::string(k ? ", " : "") + R"({"instance": "template:T)" + std::to_string(i + 1) + "\"}";
        json += "\"T" + std::to_string(i) + R"(": {"children": [)" + kids + "]}, ";
    }
    // The last template, T<levels>, is the leaf that the level above refers to; without it the
    // chain would end in an unknown name. The only object in the scene is one instance of T0,
    // which sets off the whole expansion.
    json +=
        "\"T" + std::to_string(levels) + "\": " + leaf + R"(}, "objects": [{"instance": "template:T0"}]})";
    return json;
}

std::string withField(const std::string& fields) {
    // Puts the component first in the first object, which is what the `field` prefix in the test
    // below counts on.
    return R"({"objects": [{"components": [{"type": "Everything", "fields": )" + fields + "}]}]}";
}

// A World with a small healthy scene already open, whose Spy records its updates. A test adds a
// bad document and then checks through beats() that this scene still gets its frames.
struct Running {
    std::vector<std::string> journal; // outlives the world: its Spy writes to it until the end
    core::World world;
    // Doesn't own the factory: the World does, once it is moved in. The pointer stays valid as
    // long as `world` lives and lets a test add documents after the move.
    scene::JsonSceneFactory* factory = nullptr;

    Running() {
        // Types have to be registered before "Home" is loaded, as that scene names the Spy
        // component.
        registerTestTypes(world);
        world.types().add<Breeder>();
        world.log().capture();
        auto f = std::make_unique<scene::JsonSceneFactory>();
        // The raw pointer must be taken before the move below, which leaves `f` empty.
        factory = f.get();
        f->addDocument("Home", R"({"objects": [{"name": "Heart", "components": [{"type": "Spy"}]}]})");
        world.setSceneFactory(std::move(f));
        // EXPECT is used because googletest's ASSERT macros return from the function and can't be
        // used in a constructor.
        EXPECT_TRUE(world.loadSceneNow("Home").ok());
        // The Spy has no journal until this line, so counting starts only after the load.
        world.find("Heart")->getComponent<Spy>()->journal = &journal;
    }
    std::size_t beats() const { return std::count(journal.begin(), journal.end(), "spy.update"); }
};

} // namespace

TEST(HostileScenes, EachFailsWithAClearErrorAndTheWorldKeepsRunning) {
    struct Case {
        const char* what;
        // A function and not a string, so a text of several megabytes exists only while its own
        // row runs and not for the whole table.
        std::function<std::string()> json;
        std::map<std::string, std::string> prefabs;
        std::string expected; // a prefix of the error
    };
    const std::string at = "hostile.scene.json: ";
    const std::string field = at + "/objects/0/components/0/fields/";
    // Several numbers sit just past a limit. 4294967297 is 2^32 + 1, which would become 1 if cut
    // to 32 bits, a valid layer; 3.5e38 is just above the largest float, about 3.4e38. The 9 MB
    // text is 9 x 1048576 = 9437184 characters plus 13 for the JSON around them, hence 9437197.
    // The big prefab's name alone fills the 8388608 allowed, so what surrounds it goes over.
    const std::vector<Case> cases = {
        {"a number beyond a double",
         [] { return std::string(R"({"objects": [{"position": [1e400, 0, 0]}]})"); },
         {},
         at + "not valid JSON: number overflow parsing '1e400'"},
        {"the same inside a prefab",
         [] { return std::string(R"({"objects": [{"instance": "prefab:P"}]})"); },
         {{"P", R"({"object": {"position": [0, -1e400, 0]}})"}},
         "prefabs/P.prefab.json: /: not valid JSON: number overflow parsing '-1e400' (in the instance at " +
             at + "/objects/0)"},
        {"cut short",
         [] { return std::string(R"({"objects": [{"name": "A")"); },
         {},
         at + "not valid JSON: parse error at line 1, column 26"},
        {"not text",
         [] { return std::string("\xff\xfe\x00\x01", 4); },
         {},
         at + "not valid JSON: parse error"},
        {"not an object",
         [] { return std::string("[1, 2]"); },
         {},
         at + "/: a scene file must be a JSON object"},
        {"a layer that wraps to 1",
         [] { return std::string(R"({"objects": [{"layer": 4294967297}]})"); },
         {},
         at + "/objects/0/layer: expected an integer layer 0..31"},
        {"an int that wraps",
         [] { return withField(R"({"count": 4294967297})"); },
         {},
         field + "count: 4294967297 does not fit an integer field (-2147483648 to 2147483647)"},
        {"an int past 64 bits",
         [] { return withField(R"({"count": 18446744073709551615})"); },
         {},
         field + "count: 18446744073709551615 does not fit an integer field"},
        {"an int given 1e10",
         [] { return withField(R"({"count": 1e10})"); },
         {},
         field + "count: expected an integer, got a number"},
        {"a float past a float's range",
         [] { return withField(R"({"speed": 1e300})"); },
         {},
         field + "speed: 1e+300 is beyond the range of a number field"},
        {"a vector past a float's range",
         [] { return std::string(R"({"objects": [{"scale": [1, 3.5e38, 1]}]})"); },
         {},
         at + "/objects/0/scale/1: 3.5e+38 is beyond the range of a number field"},
        {"an operation argument that wraps",
         [] { return withField(R"({"onClick": [{"method": "go", "arg": 4294967297}]})"); },
         {},
         field + "onClick/0/arg: 4294967297 does not fit an integer field"},
        {"20,000 levels of children",
         [] { return nestedChildren(20000); },
         {},
         at + "/objects/0" + repeat("/children/0", 129) + ": objects nest more than 128 deep"},
        {"200 templates each instancing the next",
         [] {
             // T0 counts as depth 0, so T129 is the first one deeper than 128. Nesting through
             // instances meets the same limit as nesting through children, where the path also has
             // 129 steps below the first object.
             std::string json = R"({"templates": {)";
             for (int i = 0; i < 200; ++i)
                 json += "\"T" + std::to_string(i) + R"(": {"instance": "template:T)" +
                         std::to_string(i + 1) + "\"}, ";
             // T200 is empty and ends the chain, so the depth is the only thing wrong with it.
             return json + R"("T200": {}}})";
         },
         {},
         at + "/templates/T129: objects nest more than 128 deep"},
        {"a field nested 20,000 arrays deep",
         [] { return withField(R"({"count": )" + repeat("[", 20000) + repeat("]", 20000) + "}"); },
         {},
         field + "count: expected an integer, got an array"},
        {"an unknown key nested 20,000 deep",
         [] { return R"({"objects": [{"junk": )" + repeat("[", 20000) + repeat("]", 20000) + "}]}"; },
         {},
         at + "/objects/0/junk: unknown key 'junk'"},
        {"one declaration in the scene and a prefab, 300,000 arrays deep",
         [] {
             // The scene and the prefab both declare a template Z with the same very deep value,
             // so the two declarations meet when the prefab is brought in. The load must end with
             // the plain unknown-key error and not run out of stack on the nesting.
             return R"({"templates": {"A": {"instance": "prefab:P"}, "Z": {"junk": )" + repeat("[", 300000) +
                    repeat("]", 300000) + "}}}";
         },
         {{"P", R"({"templates": {"Z": {"junk": )" + repeat("[", 300000) + repeat("]", 300000) +
                    R"(}}, "object": {}})"}},
         at + "/templates/Z/junk: unknown key 'junk'"},
        {"9 MB of text",
         [] { return R"({"scene": ")" + std::string(9u << 20, 'x') + "\"}"; },
         {},
         at + "/: the file is 9437197 bytes; a scene may hold 8388608"},
        {"prefabs past the size limit",
         [] { return std::string(R"({"objects": [{"instance": "prefab:Big"}]})"); },
         {{"Big", R"({"object": {"name": ")" + std::string(8u << 20, 'x') + "\"}}"}},
         at + "/objects/0/instance: with prefabs/Big.prefab.json the scene's files come to"},
        {"a million objects from six templates",
         [] { return instanceBomb(6, 10, "{}"); },
         {},
         "more than 50000 objects (an instance counts every object it copies)"},
        {"components multiplied",
         [] {
             // Gives 10^3 = 1000 leaves of 500 components, 500000 in all against a limit of
             // 100000. The objects number only 1111, far below 50000, so it is the component limit
             // that is met.
             return instanceBomb(
                 3, 10, R"({"components": [)" + repeat(R"({"type": "Spy"}, )", 499) + R"({"type": "Spy"}]})");
         },
         {},
         "more than 100000 components"},
        {"list items multiplied",
         [] {
             // Gives 10^4 leaves with one component of 1000 list items, ten million values against
             // a limit of one million. The 11111 objects and 10000 components stay within their
             // own limits.
             return instanceBomb(4, 10,
                                 R"({"components": [{"type": "Everything", "fields": {"group": [)" +
                                     repeat("null, ", 999) + "null]}}]}");
         },
         {},
         "more than 1000000 values set"},
        {"templates instancing each other",
         [] {
             return std::string(
                 R"({"templates": {"A": {"instance": "template:B"}, "B": {"instance": "template:A"}}})");
         },
         {},
         at + "/templates/B/instance: 'template:A' is instanced inside itself"},
        {"prefabs instancing each other",
         [] { return std::string(R"({"objects": [{"instance": "prefab:P"}]})"); },
         {{"P", R"({"object": {"instance": "prefab:Q"}})"}, {"Q", R"({"object": {"instance": "prefab:P"}})"}},
         "prefabs/Q.prefab.json: /object/instance: 'prefab:P' is instanced inside itself"},
        {"a prefab name that leaves the folder",
         [] { return std::string(R"({"objects": [{"instance": "prefab:../../etc/passwd"}]})"); },
         {},
         at + "/objects/0/instance: '../../etc/passwd' is not a plain prefab name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own World and journal, so the counts of beats and open scenes below
        // belong to this row alone.
        Running r;
        std::map<std::string, scene::SceneText> prefabs;
        // The second member is the file name that errors show for the prefab, which is why some
        // expectations start with "prefabs/".
        for (const auto& [name, text] : c.prefabs)
            prefabs[name] = {text, "prefabs/" + name + ".prefab.json"};
        r.factory->addDocument("Hostile", c.json(), "hostile.scene.json", scene::prefabsFromTexts(prefabs));
        // Additive keeps "Home" open during the load, so the checks at the end can tell whether
        // the failed load disturbed it.
        auto op = r.world.loadSceneAsync("Hostile", core::LoadMode::Additive);
        // The load advances as the World steps. The limit of 5 frames turns a load that never
        // finishes into a failed assertion instead of an endless loop.
        for (int i = 0; i < 5 && !op.isDone(); ++i)
            r.world.step(1.0f / 60.0f);
        ASSERT_TRUE(op.isDone());
        EXPECT_EQ(op.status(), core::OperationStatus::Failed);
        const std::string error = op.error();
        // Found anywhere in the text, as the rows for the totals of objects, components and values
        // give only the message and no path. The output is cut to 400 characters because some
        // errors carry very long paths.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error.substr(0, 400);
        // rfind(x, 0) == 0 means "starts with x". Rows that spell out the file name are held to
        // the stricter check that the error begins with it.
        if (c.expected.rfind(at, 0) == 0 || c.expected.rfind("prefabs/", 0) == 0) {
            EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error.substr(0, 400);
        }

        const std::size_t before = r.beats();
        r.world.run(3, 1.0f / 60.0f);
        // The Spy writes one entry per frame, so exactly three more show that no frame was lost or
        // run twice after the failure.
        EXPECT_EQ(r.beats(), before + 3) << "the scene that was open runs on";
        // Only "Home" may be left: a failed additive load must not leave a half-built scene in the
        // list.
        EXPECT_EQ(r.world.openScenes().size(), 1u);
    }
}

TEST(HostileScenes, InstalledScenesAreRegularFilesOnly) {
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / ("hm_hostile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "prefabs");
    ASSERT_EQ(::mkfifo((dir / "Pipe.scene.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "prefabs/Pipe.prefab.json").c_str(), 0600), 0);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the load reads it.
    std::ofstream(dir / "Yard.scene.json") << R"({"objects": [{"instance": "prefab:Pipe"}]})";
    core::World world;
    registerTestTypes(world);
    auto factory = std::make_unique<scene::JsonSceneFactory>();
    factory->addSearchDir(dir);
    world.setSceneFactory(std::move(factory));
    // Opening either pipe for reading would wait for a writer for good.
    auto pipe = world.loadSceneNow("Pipe");
    ASSERT_FALSE(pipe.ok());
    EXPECT_EQ(pipe.error(), "Pipe.scene.json: not a regular file");
    // Yard is a regular file itself, but the prefab it names is a pipe. The check must cover the
    // files a scene pulls in, and the error names both the instance and the prefab file.
    auto yard = world.loadSceneNow("Yard");
    ASSERT_FALSE(yard.ok());
    EXPECT_EQ(yard.error(),
              "Yard.scene.json: /objects/0/instance: prefabs/Pipe.prefab.json: not a regular file");
    std::filesystem::remove_all(dir);
}

TEST(HostileScenes, ATemplateThatSpawnsItselfMeetsTheWorldsBudget) {
    core::World::Settings settings;
    // Both limits are set low, and before the World is constructed from them, so that a few dozen
    // frames are enough to reach them.
    settings.maxObjects = 1000;
    settings.maxSpawnedObjectsPerFrame = 100;
    core::World world(settings);
    registerTestTypes(world);
    world.types().add<Breeder>();
    world.log().capture();
    auto opened = scene::openSceneFromString(world, R"({
        "templates": {"Breeder": {"name": "Breeder", "components": [{"type": "Breeder", "fields": {"spawnable": "template:Breeder"}}]}},
        "objects": [{"instance": "template:Breeder"}]})",
                                             "breeder.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    std::size_t last = world.countObjects();
    // Going from 1 object to 1000 with at most 100 new ones a frame takes at least ten frames; 40
    // leave time to reach the total and then stay there.
    for (int frame = 0; frame < 40; ++frame) {
        world.step(1.0f / 60.0f);
        const std::size_t now = world.countObjects();
        // The counts are unsigned, so a drop would wrap to a huge difference and fail this check
        // as well.
        EXPECT_LE(now - last, 100u) << "frame " << frame;
        last = now;
    }
    EXPECT_EQ(world.countObjects(), 1000u);
    const auto log = world.log().texts();
    // Spawns are refused many times over in these frames, yet only the first refusal of each kind
    // is logged. The per-frame limit comes first, while the total is still far from 1000.
    ASSERT_EQ(log.size(), 2u) << "each budget logs once";
    EXPECT_EQ(log[0].rfind("spawn refused: ", 0), 0u);
    EXPECT_NE(log[0].find("budget per frame is 100"), std::string::npos) << log[0];
    EXPECT_EQ(log[1],
              "spawn refused: the World holds 1000 objects, its budget is 1000 (further refusals are not "
              "logged)");

    // Destroying makes room again: the count is taken afresh, not trusted from before.
    for (const auto& root : (*opened)->roots())
        world.destroy(*root);
    world.run(2, 1.0f / 60.0f); // the count is taken again at most once a frame
    EXPECT_EQ(world.countObjects(), 0u);
    // A plain reference, which owns nothing: the template belongs to the opened scene and outlives
    // the objects destroyed above, so it can still be spawned from.
    const auto& tmpl = *(*opened)->asset<core::Template>("template:Breeder");
    EXPECT_NE(world.spawn(tmpl, {0, 0, 0}, glm::quat(1, 0, 0, 0)), nullptr);
}

TEST(HostileScenes, TemplateCyclesAreFreedWithTheirScene) {
    core::World world;
    registerTestTypes(world);
    world.types().add<Breeder>();
    // Self refers to itself, and A and B refer to each other through two different component
    // types. Held refers to Plain without a cycle, and Keeper is an ordinary object that points
    // into the Self cycle.
    const char* json = R"({"templates": {
        "Self": {"components": [{"type": "Breeder", "fields": {"spawnable": "template:Self"}}]},
        "A": {"components": [{"type": "Everything", "fields": {"spawnable": "template:B"}}]},
        "B": {"components": [{"type": "Breeder", "fields": {"spawnable": "template:A"}}]},
        "Held": {"components": [{"type": "Breeder", "fields": {"spawnable": "template:Plain"}}]},
        "Plain": {"name": "Plain"}},
      "objects": [{"name": "Keeper", "components": [{"type": "Everything", "fields": {"spawnable": "template:Self"}}]}]})";
    auto built = scene::buildScene(world, json, "cycles.scene.json");
    ASSERT_TRUE(built.ok()) << built.error();
    // Weak pointers watch the templates without keeping them alive; a shared_ptr here would make
    // the expiry checks below fail.
    std::weak_ptr<core::Template> self = (*built)->asset<core::Template>("template:Self");
    std::weak_ptr<core::Template> a = (*built)->asset<core::Template>("template:A");
    std::weak_ptr<core::Template> b = (*built)->asset<core::Template>("template:B");
    // Something outside the scene (a loader, a copy in another scene) still holds this one.
    std::shared_ptr<core::Template> held = (*built)->asset<core::Template>("template:Held");
    // Lets go of the scene, the owner outside the cycles. Since the templates in a cycle hold each
    // other, they expire only if their links are broken as the scene goes.
    built.value().reset();
    EXPECT_TRUE(self.expired());
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(b.expired());
    // Breaking the links must spare a template that still has an owner: it keeps its root object,
    // and through `spawnable` the Plain template, which nothing in the test holds directly.
    ASSERT_TRUE(held->root) << "a template still held keeps its objects";
    auto* breeder = held->root->getComponent<Breeder>();
    ASSERT_TRUE(breeder->spawnable && breeder->spawnable->root) << "and what they refer to";
    EXPECT_EQ(breeder->spawnable->root->name(), "Plain");
}
