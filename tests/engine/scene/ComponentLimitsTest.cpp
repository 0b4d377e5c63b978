// The limits the engine's components declare on their scene-set fields, as a scene file meets
// them: an out-of-range value (or one that breaks a rule between fields) is refused with its
// JSON path, the value at the edge of a range loads, and a setter given a bad value at run time
// logs and keeps the old one. Spawned copies take the settings and none of the runtime state.

#include "engine/anim/Register.hpp"
#include "engine/core/World.hpp"
#include "engine/kit/Register.hpp"
#include "engine/nav/NavAgent.hpp"
#include "engine/nav/Register.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Joystick.hpp"
#include "engine/ui/Register.hpp"
#include "engine/ui/Selectable.hpp"

#include <gtest/gtest.h>

using namespace hm;

namespace {

// Scene files name components by strings such as "Slider", which are looked up in the type
// registry of the World that builds the scene. Registration is per World, so a test that makes a
// new one calls this before it builds or opens a scene there.
void registerEngineTypes(core::World& world) {
    physics::registerTypes(world.types());
    nav::registerTypes(world.types());
    anim::registerTypes(world.types());
    ui::registerTypes(world.types());
    kit::registerTypes(world.types());
}

// One object carrying one component of `type` with `fields`; `assets` is the scene's assets block.
std::string sceneWith(const std::string& type, const std::string& fields, const std::string& assets = "{}") {
    // The component is the first one of the first object, so a fault in one of its fields is
    // reported under /objects/0/components/0/fields/. `fields` and `assets` are pasted in as raw
    // JSON, braces included, and must be valid JSON themselves for a row to reach the limit it is
    // about.
    return R"({"assets": )" + assets + R"(, "objects": [{"name": "O", "components": [{"type": ")" + type +
           R"(", "fields": )" + fields + "}]}]}";
}

} // namespace

// Rows sit on both sides of an edge where the kind of edge matters: NavAgent.radius refuses 0 but
// loads 0.001, as its range is open at 0, while a speed of 0 loads because that range includes it.
TEST(ComponentLimits, ScenesWithValuesOutsideAComponentsLimitsAreRefusedWithTheirPath) {
    struct Case {
        const char* type;
        const char* fields;
        std::string expected; // "" = loads; otherwise the start of the error
        // Rows that need no assets can leave this out. The clip and controller rows replace it,
        // since their bad value lies in an asset; their expected path therefore starts with
        // /assets/ and can't be built from `f`.
        const char* assets = "{}";
    };
    // The name at the front has to match the one passed to buildScene below, because the error
    // text opens with it.
    const std::string f = "limits.scene.json: /objects/0/components/0/fields/";
    // A rule between fields is reported at the field the scene wrote, with the defaults filling in
    // the rest. For CharacterController, height 0.8 fails against radius 0.5 because 2 x 0.5 = 1
    // is more than 0.8; radius 2 fails because 4 is more than the height of 2; stepOffset 2 fails
    // because it must be strictly less than that height. CapsuleCollider has no such rule: radius
    // 0.3 with height 0 loads.
    const Case cases[] = {
        // navigation
        {"NavAgent", R"({"radius": -3})", f + "radius: -3 is out of range: NavAgent.radius takes (0, inf) m"},
        {"NavAgent", R"({"radius": 0})", f + "radius: 0 is out of range"},
        {"NavAgent", R"({"radius": 0.001, "speed": 0, "stoppingDistance": 0})", ""},
        {"NavAgent", R"({"speed": -1})", f + "speed: -1 is out of range: NavAgent.speed takes [0, inf) m/s"},
        {"NavAgent", R"({"height": 1e300})", f + "height: 1e+300 is out of range"},
        {"NavMeshSource", R"({"shape": 3})",
         f + "shape: 3 is out of range: NavMeshSource.shape takes [0, 2]"},
        {"NavMeshSource", R"({"size": [80, 0, 200]})", ""},
        // physics
        {"BoxCollider", R"({"size": [1, 0, 1]})",
         f + "size/1: 0 is out of range: BoxCollider.size takes (0, inf) m"},
        {"BoxCollider", R"({"size": [1, 1, -2]})", f + "size/2: -2 is out of range"},
        {"SphereCollider", R"({"radius": -0.5})", f + "radius: -0.5 is out of range"},
        {"PlaneCollider", R"({"size": [0, 10]})", f + "size/0: 0 is out of range"},
        {"CapsuleCollider", R"({"direction": 3})",
         f + "direction: 3 is out of range: CapsuleCollider.direction takes [0, 2]"},
        {"CapsuleCollider", R"({"radius": 0.3, "height": 0})", ""},
        {"Rigidbody", R"({"mass": -1})", f + "mass: -1 is out of range: Rigidbody.mass takes (0, inf) kg"},
        {"Rigidbody", R"({"mass": 0})", f + "mass: 0 is out of range"},
        {"Rigidbody", R"({"drag": -0.1})",
         f + "drag: -0.1 is out of range: Rigidbody.drag takes [0, inf) 1/s"},
        {"CharacterController", R"({"slopeLimit": 95})",
         f + "slopeLimit: 95 is out of range: CharacterController.slopeLimit takes [0, 90] deg"},
        {"CharacterController", R"({"slopeLimit": 90, "skinWidth": 0.001})", ""},
        {"CharacterController", R"({"skinWidth": 0})", f + "skinWidth: 0 is out of range"},
        {"CharacterController", R"({"height": 0.8})",
         f + "height: a height of 0.8 m is below twice the radius (0.5 m)"},
        {"CharacterController", R"({"radius": 2})",
         f + "radius: a height of 2 m is below twice the radius (2 m)"},
        {"CharacterController", R"({"stepOffset": 2})",
         f + "stepOffset: a step offset of 2 m is not below the height (2 m)"},
        {"MeshCollider", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 1, 5]})",
         f + "indices: index 2 is 5, outside the 3 vertices"},
        {"MeshCollider", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 1]})",
         f + "indices: needs a whole number of triangles (3 indices each), has 2 indices"},
        {"MeshCollider", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 1, 2]})", ""},
        // animation
        {"Animator", R"({"speed": -1})", f + "speed: -1 is out of range: Animator.speed takes [0, inf)"},
        {"ClipPlayer", R"({"clip": "clip:Walk"})",
         "limits.scene.json: /assets/clip:Walk/length: -1 is out of range: AnimationClip.length takes [0, "
         "inf) s",
         R"({"clip:Walk": {"length": -1}})"},
        {"ClipPlayer", R"({"clip": "clip:Walk"})",
         "limits.scene.json: /assets/clip:Walk/events: event 0 at 2 s lies outside the clip, which is 1 s "
         "long",
         R"({"clip:Walk": {"length": 1, "events": [{"time": 2, "operation": "Step"}]}})"},
        {"Animator", R"({"controller": "controller:C"})",
         "limits.scene.json: /assets/controller:C/layers/0/transitions/0/duration: -0.25 is out of range",
         R"({"controller:C": {"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "duration": -0.25}]}]}})"},
        // interface
        {"Slider", R"({"minValue": 0, "maxValue": 10, "value": 12})",
         f + "value: 12 is outside the slider's range [0, 10]"},
        {"Slider", R"({"minValue": 10, "maxValue": 20})", ""},
        {"Slider", R"({"minValue": 10, "maxValue": 20, "value": 20})", ""},
        {"Text", R"({"fontSize": 0})", f + "fontSize: 0 is out of range: Text.fontSize takes [1, inf) pt"},
        {"Image", R"({"color": [1, 1, 1, 2]})", f + "color/3: 2 is out of range: Image.color takes [0, 1]"},
        {"Joystick", R"({"deadZone": 1.5})",
         f + "deadZone: 1.5 is out of range: Joystick.deadZone takes [0, 1]"},
        {"Joystick", R"({"handleRange": 0})", f + "handleRange: 0 is out of range"},
        {"Canvas", R"({"scaleFactor": 0})",
         f + "scaleFactor: 0 is out of range: Canvas.scaleFactor takes (0, inf)"},
        {"Canvas", R"({"renderMode": 2})", f + "renderMode: 2 is out of range"},
        {"RectTransform", R"({"pivot": [0.5, 2]})", f + "pivot/1: 2 is out of range"},
        {"PointerTarget", R"({"size": [1, -1, 1]})", f + "size/1: -1 is out of range"},
        // kit
        {"SpringArm", R"({"targetLength": -1})",
         f + "targetLength: -1 is out of range: SpringArm.targetLength takes [0, inf) m"},
    };
    for (const Case& c : cases) {
        // Puts the component and its fields into a failure message, since the assertions below
        // share the same lines for every row.
        SCOPED_TRACE(std::string(c.type) + " " + c.fields);
        // A new World per row keeps the objects and registered types of one row from affecting the
        // next.
        core::World world;
        registerEngineTypes(world);
        auto built = scene::buildScene(world, sceneWith(c.type, c.fields, c.assets), "limits.scene.json");
        // An empty expectation has to be handled before the comparison below: a prefix of length 0
        // matches any error, so such a row would prove nothing there.
        if (c.expected.empty()) {
            EXPECT_TRUE(built.ok()) << built.error();
            continue;
        }
        // The error text is read next, so a scene that loaded by mistake must stop here. ASSERT
        // leaves the whole test, which means the rows after it don't run.
        ASSERT_FALSE(built.ok());
        // Only the beginning is compared, so a row may end at "is out of range" and leave the
        // range and unit unchecked. An error shorter than the expectation still fails, as substr
        // then returns all of it.
        EXPECT_EQ(built.error().substr(0, c.expected.size()), c.expected) << "got: " << built.error();
    }
}

// An instance's overrides meet the same limits; a rule between fields waits until all of the
// instance's overrides are in, so two overrides that keep it together load.
TEST(ComponentLimits, AnInstancesOverridesMeetTheLimitsOnceAllAreIn) {
    struct Case {
        const char* overrides;
        std::string expected; // "" = loads
    };
    const std::string at = "limits.scene.json: /objects/0/overrides/";
    // Height 0.8 loads with radius 0.3, since twice the radius is 0.6, and fails alone against the
    // default 0.5. The flat key "Slider/value" and the nested {"Slider": {"value": 12}} are two
    // spellings of one override and must report the same path.
    const Case cases[] = {
        {R"({"CharacterController/height": 0.8, "CharacterController/radius": 0.3})", ""},
        {R"({"CharacterController/height": 0.8})",
         at + "CharacterController/height: a height of 0.8 m is below twice the radius (0.5 m)"},
        {R"({"Slider/value": 12})", at + "Slider/value: 12 is outside the slider's range [0, 10]"},
        {R"({"Slider": {"value": 12}})", at + "Slider/value: 12 is outside the slider's range [0, 10]"},
        {R"({"Slider/maxValue": 20, "Slider/value": 12})", ""},
        {R"({"NavAgent/radius": -3})",
         at + "NavAgent/radius: -3 is out of range: NavAgent.radius takes (0, inf) m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overrides);
        core::World world;
        registerEngineTypes(world);
        // CharacterController and NavAgent are left at their defaults and the Slider starts at 4
        // of 10, so the template breaks no limit itself and a failure can only come from the
        // overrides.
        const std::string json = R"({"templates": {"Rig": {"name": "Rig", "components": [
            {"type": "CharacterController"}, {"type": "NavAgent"},
            {"type": "Slider", "fields": {"maxValue": 10, "value": 4}}]}},
            "objects": [{"instance": "template:Rig", "overrides": )" +
                                 std::string(c.overrides) + "}]}";
        auto built = scene::buildScene(world, json, "limits.scene.json");
        if (c.expected.empty()) {
            EXPECT_TRUE(built.ok()) << built.error();
            continue;
        }
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(built.error().substr(0, c.expected.size()), c.expected) << "got: " << built.error();
    }
}

TEST(ComponentLimits, ASetterGivenAnOutOfRangeValueLogsAndKeepsTheOldOne) {
    core::World world;
    registerEngineTypes(world);
    // The scene is opened here, not just built, so that world.find can reach the object by name.
    auto opened = scene::openSceneFromString(world, sceneWith("NavAgent", R"({"radius": 0.4, "speed": 2})"),
                                             "agent.scene.json");
    // Stops before the pointer from find("O") is used, which would be null if the scene had not
    // opened.
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto* agent = world.find("O")->getComponent<nav::NavAgent>();
    EXPECT_EQ(agent->radius(), 0.4f) << "scene values go through the setters";
    // Capturing starts after the load, and the captured texts are compared as a whole below. The
    // good setRadius(0.6f) must therefore add no message of its own.
    world.log().capture(true);
    // The refused radius comes before the accepted one, which shows that a refusal doesn't block
    // later calls. Speed gets only a bad value, so it must still be the 2 from the scene.
    agent->setRadius(-3.0f);
    agent->setSpeed(-1.0f);
    agent->setRadius(0.6f);
    EXPECT_EQ(agent->radius(), 0.6f);
    EXPECT_EQ(agent->speed(), 2.0f);
    EXPECT_EQ(world.log().texts(),
              (std::vector<std::string>{
                  "NavAgent.radius on 'O': -3 is out of range (0, inf) m; kept the old value",
                  "NavAgent.speed on 'O': -1 is out of range [0, inf) m/s; kept the old value"}));
}

TEST(ComponentLimits, ASpawnedCopyTakesTheSettingsAndStartsItsOwnRuntimeState) {
    core::World world;
    registerEngineTypes(world);
    auto opened = scene::openSceneFromString(world, R"({"objects": [{"name": "Rig", "components": [
        {"type": "CharacterController", "fields": {"radius": 0.4, "stepOffset": 0.5}},
        {"type": "Joystick", "fields": {"deadZone": 0.2}},
        {"type": "Slider", "fields": {"maxValue": 10, "value": 4}},
        {"type": "NavAgent", "fields": {"speed": 6}}]}]})",
                                             "rig.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    core::SceneObject& original = *world.find("Rig");
    int heard = 0;
    // Listeners are run-time state held in a public member of the component, next to settings such
    // as radius, so a copy that took over the members wholesale would carry this one along.
    original.getComponent<physics::CharacterController>()->hitListeners.push_back(
        [&](const physics::ControllerColliderHit&) { ++heard; });
    original.getComponent<ui::Joystick>()->setAxes(0.8f, 0.0f);
    original.getComponent<nav::NavAgent>()->setDestination({10, 0, 0});
    // One frame runs before the copy is made, so the original is spawned from while it is in use
    // and not in its freshly loaded state.
    world.step(1 / 60.0f);

    // The copy is placed away from both the origin and the original's destination, so that the
    // destination check below can tell the three apart. glm::quat takes w first, so (1, 0, 0, 0)
    // means no rotation.
    core::SceneObject& copy = *world.spawn(original, {5, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* cc = copy.getComponent<physics::CharacterController>();
    EXPECT_EQ(cc->radius, 0.4f);
    EXPECT_EQ(cc->stepOffset, 0.5f);
    EXPECT_TRUE(cc->hitListeners.empty()) << "listeners belong to the original mover";
    auto* stick = copy.getComponent<ui::Joystick>();
    EXPECT_EQ(stick->deadZone, 0.2f);
    EXPECT_EQ(stick->Horizontal(), 0.0f) << "a copy's stick starts centred";
    EXPECT_EQ(copy.getComponent<ui::Slider>()->value(), 4.0f);
    auto* agent = copy.getComponent<nav::NavAgent>();
    EXPECT_EQ(agent->speed(), 6.0f);
    EXPECT_FALSE(agent->hasPath()) << "the destination was the original's";
    // Without a path, the copy's destination is the place where it was spawned, (5, 0, 0), and not
    // the original's (10, 0, 0).
    EXPECT_EQ(agent->destination(), glm::vec3(5, 0, 0));
    // Making the copy must not reset the original either: its stick still has the value set before
    // the spawn.
    EXPECT_EQ(original.getComponent<ui::Joystick>()->Horizontal(), 0.8f);
}
