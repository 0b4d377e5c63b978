/*
 * Checks the render components one by one: which material a renderer hands out, when an effect
 * plays, which camera is the main one, what a scene file loads, and what meshes and fog compute.
 * Tests that need objects build their own world, add components, run frames with world.step where
 * time or removal matters, and read the state back; the rest work on a bare component or asset.
 * Nothing is shared between tests beyond constants and tables of cases. Tests that open a scene
 * from JSON call registerTypes first, so that the type names in it can be resolved.
 */
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Register.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace hm {
namespace {

constexpr float kDt = 0.1f;

// GoogleTest takes only letters, digits and underscores in the name of a parameterised test, so
// "loop keeps playing" becomes loop_keeps_playing. Two case names that differ just in punctuation
// would collide.
std::string safeName(std::string n) {
    // isalnum is undefined for negative values, which a plain char may hold; hence the cast.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// ---- materials -----------------------------------------------------------------------------

TEST(MeshRenderer, ReadingMaterialGivesThisRendererItsOwnCopyOnce) {
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto skin = std::make_shared<render::Material>();
    skin->name = "ZombieSkin";
    auto& a = scene.createObject("A").addComponent<render::MeshRenderer>();
    auto& b = scene.createObject("B").addComponent<render::MeshRenderer>();
    a.materials = {skin};
    b.materials = {skin};

    // The first read makes the copy and puts it in the slot, which is why sharedMaterial() returns
    // it from then on.
    auto own = a.material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, skin);
    EXPECT_EQ(a.material(), own) << "the second read returns the same copy";
    EXPECT_EQ(a.sharedMaterial(), own) << "the slot now holds the copy";
    own->disableKeyword("_EMISSION");
    own->enableKeyword("_EMISSION");
    own->color = {1, 0, 0, 1};
    EXPECT_EQ(skin->color, glm::vec4(1.0f)) << "the shared asset is untouched";
    EXPECT_EQ(b.sharedMaterial(), skin);
    EXPECT_FALSE(b.ownsMaterial(0));

    // A spawned copy shares the asset it was given, never the original's own copy.
    auto copy = world.spawn(a.object())->getComponent<render::MeshRenderer>()->material();
    // Through material() the spawned renderer gets an object of its own, with the red that a's
    // slot held when it was spawned.
    EXPECT_NE(copy, own);
    EXPECT_EQ(copy->color, own->color) << "made from what the slot held";

    // Assigning a material puts it in use as given; the next read copies again.
    auto gazed = std::make_shared<render::Material>();
    // Assigning has to end a's ownership of the slot; otherwise the next read would hand out gazed
    // itself and edits would reach the asset.
    a.setMaterial(gazed);
    EXPECT_EQ(a.sharedMaterial(), gazed);
    EXPECT_NE(a.material(), gazed);
}

TEST(MeshRenderer, OutOfRangeAndEmptySlotsReadAsNull) {
    // A bare renderer with no object, world or slots: reading a slot it lacks yields null.
    render::MeshRenderer r;
    EXPECT_EQ(r.material(), nullptr);
    EXPECT_EQ(r.sharedMaterial(3), nullptr);
    // Writing slot 2 of an empty list grows it to three; slots 0 and 1 stay null, and reading an
    // empty slot has nothing to copy.
    r.setSharedMaterial(std::make_shared<render::Material>(), 2);
    EXPECT_EQ(r.materialCount(), 3u);
    EXPECT_EQ(r.material(0), nullptr);
    EXPECT_NE(r.material(2), nullptr);
}

struct KeywordStep {
    const char* op; // "on" / "off"
    bool expect;
};

TEST(Material, KeywordsFloatsAndOffsetsByName) {
    render::Material m;
    // Repeats each switch, since turning on what is on, or off what is off, must change nothing.
    // It ends on, so one entry is left.
    const KeywordStep steps[] = {{"on", true}, {"on", true}, {"off", false}, {"off", false}, {"on", true}};
    for (const auto& s : steps) {
        // op is a C string; without the std::string the comparison would be between addresses.
        std::string(s.op) == "on" ? m.enableKeyword("_EMISSION") : m.disableKeyword("_EMISSION");
        EXPECT_EQ(m.isKeywordEnabled("_EMISSION"), s.expect) << s.op;
    }
    EXPECT_EQ(m.keywords.size(), 1u) << "enabling twice keeps one entry";
    EXPECT_FALSE(m.isKeywordEnabled("_emission")) << "keywords are case-sensitive";

    // The second argument is what a name that was never set reads as.
    EXPECT_EQ(m.getFloat("_Metallic", -1.0f), -1.0f);
    m.setFloat("_Metallic", 0.2f);
    m.setFloat("_Metallic", 0.3f);
    m.setFloat("_Glossiness", 0.9f);
    EXPECT_EQ(m.getFloat("_Metallic"), 0.3f);
    EXPECT_EQ(m.floats.size(), 2u);

    EXPECT_EQ(m.getTextureOffset("_MainTex"), glm::vec2(0.0f));
    m.setTextureOffset("_MainTex", {0.5f, 0.0f});
    m.setTextureOffset("_DetailTex", {0.0f, 2.0f});
    EXPECT_EQ(m.getTextureOffset("_MainTex"), glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(m.getTextureOffset("_DetailTex"), glm::vec2(0.0f, 2.0f));
}

// ---- particles -----------------------------------------------------------------------------

struct ParticleCase {
    const char* name;
    float duration;
    bool loop, playOnAwake;
    bool callPlay;
    int frames;
    bool playing;
    // Runs begun so far: 0 before the first play, 1 in the first run and still 1 once it has
    // ended.
    int cycle;
};

// Effects played on awake have already had 0.1 s when the counted frames begin: 8 more make 0.9 s
// of 1, still playing; 10 make 1.1 s, ended; 25 make 2.6 s, the third cycle of a loop. Those
// played later start from 0, so 4 frames are 0.4 s of 0.5 and 6 are past it. No case lands exactly
// on the duration, where float rounding would decide.
const ParticleCase kParticles[] = {
    {"play on awake runs its duration", 1.0f, false, true, false, 8, true, 1},
    {"then stops by itself", 1.0f, false, true, false, 10, false, 1},
    {"loop keeps playing", 1.0f, true, true, false, 25, true, 3},
    {"not on awake stays stopped", 1.0f, false, false, false, 3, false, 0},
    {"played later", 0.5f, false, false, true, 4, true, 1},
    {"played later then ends", 0.5f, false, false, true, 6, false, 1},
};

class ParticleTiming : public ::testing::TestWithParam<ParticleCase> {};

TEST_P(ParticleTiming, PlaysForItsDuration) {
    const auto& c = GetParam();
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& obj = scene.createObject("Fx");
    // Inactive while the fields are set, so that the effect wakes with the case's playOnAwake and
    // not with the default.
    obj.setActive(false);
    auto& ps = obj.addComponent<render::ParticleSystem>();
    ps.duration = c.duration;
    ps.loop = c.loop;
    ps.playOnAwake = c.playOnAwake;
    obj.setActive(true);
    world.step(kDt); // starts; this frame's update already counts
    if (c.callPlay) ps.play();
    for (int i = 0; i < c.frames; ++i)
        world.step(kDt);
    EXPECT_EQ(ps.isPlaying(), c.playing);
    EXPECT_EQ(ps.cycle(), c.cycle);
}

INSTANTIATE_TEST_SUITE_P(Particles, ParticleTiming, ::testing::ValuesIn(kParticles),
                         [](const auto& info) { return safeName(info.param.name); });

TEST(ParticleSystem, PlayWhilePlayingContinuesAndStopEndsAtOnce) {
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& ps = scene.createObject("Rain").addComponent<render::ParticleSystem>();
    ps.loop = false;
    ps.duration = 1.0f;
    world.step(kDt);
    world.step(kDt);
    // Two frames into a 1 s run, so the effect is under way and a restart would show as a time of
    // 0.
    const float t = ps.time();
    EXPECT_GT(t, 0.0f);
    ps.play();
    EXPECT_EQ(ps.time(), t);
    // Emission and playback are separate switches: without emission the effect still counts as
    // playing.
    ps.setEmissionEnabled(false);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    EXPECT_EQ(ps.time(), 0.0f) << "play after stop starts over";
}

TEST(ParticleSystem, ReactivationDoesNotReplayOnAwake) {
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& obj = scene.createObject("Fx");
    auto& ps = obj.addComponent<render::ParticleSystem>();
    world.step(kDt);
    ps.stop();
    obj.setActive(false);
    obj.setActive(true);
    // The effect had started on its own and was stopped; waking counts once, so switching the
    // object off and on must not start it again.
    EXPECT_FALSE(ps.isPlaying());
}

// ---- cameras -------------------------------------------------------------------------------

TEST(Camera, MainIsTheFirstActiveEnabledCameraTaggedMainCamera) {
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    EXPECT_EQ(render::Camera::main(world), nullptr);
    // Joins before the tagged cameras, so being first is not enough to be the main one.
    auto& other = scene.createObject("UiCamera").addComponent<render::Camera>();
    auto& camObj = scene.createObject("Main Camera");
    camObj.setTag("MainCamera");
    auto& cam = camObj.addComponent<render::Camera>();
    auto& spareObj = scene.createObject("Spare");
    spareObj.setTag("MainCamera");
    auto& spare = spareObj.addComponent<render::Camera>();
    EXPECT_EQ(render::Camera::main(world), &cam);
    (void)other;
    cam.setEnabled(false);
    EXPECT_EQ(render::Camera::main(world), &spare);
    spareObj.setActive(false);
    EXPECT_EQ(render::Camera::main(world), nullptr);
    cam.setEnabled(true);
    EXPECT_EQ(render::Camera::main(world), &cam);
    world.destroy(camObj);
    // The registry is read only after a step, which carries out the destroy.
    world.step(kDt);
    EXPECT_EQ(render::Camera::main(world), nullptr) << "a destroyed camera leaves the registry";
}

// ---- scene files ---------------------------------------------------------------------------

TEST(RenderScene, ComponentsAndMaterialsLoadFromASceneFile) {
    core::World world;
    render::registerTypes(world.types());
    // Light type 2 is Spot, and both material slots name one asset, which must load as a single
    // object. playOnAwake is false so that the effect can be started by name further down.
    const char* json = R"({
      "scene": "Lit",
      "assets": {
        "material:Wet": { "color": [0.5, 0.5, 0.5, 1], "floats": [{"name": "_Metallic", "value": 0.25}],
                          "textureOffsets": [{"name": "_MainTex", "offset": [0.1, 0]}], "keywords": ["_EMISSION"] }
      },
      "objects": [
        { "id": "cam", "name": "Main Camera", "tag": "MainCamera",
          "components": [ { "type": "Camera", "fields": { "fieldOfView": 75 } } ] },
        { "id": "lamp", "name": "Lamp", "components": [
            { "type": "Light", "fields": { "type": 2, "intensity": 3, "spotAngle": 45, "range": 20 } },
            { "type": "MeshRenderer", "fields": { "materials": ["material:Wet", "material:Wet"] } },
            { "type": "ParticleSystem", "fields": { "duration": 2, "loop": false, "playOnAwake": false } } ] }
      ]
    })";
    auto opened = scene::openSceneFromString(world, json, "lit.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(render::Camera::main(world)->fieldOfView, 75.0f);
    auto* lamp = world.find("Lamp");
    ASSERT_NE(lamp, nullptr);
    auto* light = lamp->getComponent<render::Light>();
    EXPECT_EQ(light->type, render::Light::Type::Spot);
    EXPECT_EQ(light->intensity, 3.0f);
    EXPECT_TRUE(light->isLit());
    light->intensity = 0.0f;
    EXPECT_FALSE(light->isLit());
    auto* r = lamp->getComponent<render::MeshRenderer>();
    ASSERT_EQ(r->materialCount(), 2u);
    EXPECT_EQ(r->sharedMaterial(0), r->sharedMaterial(1)) << "one asset, referenced twice";
    EXPECT_EQ(r->sharedMaterial(0)->getFloat("_Metallic"), 0.25f);
    EXPECT_EQ(r->sharedMaterial(0)->getTextureOffset("_MainTex"), glm::vec2(0.1f, 0.0f));
    EXPECT_TRUE(r->sharedMaterial(0)->isKeywordEnabled("_EMISSION"));
    // The first read of slot 1 copies that slot alone, so the keyword is turned off in the copy.
    r->material(1)->disableKeyword("_EMISSION");
    EXPECT_TRUE(r->sharedMaterial(0)->isKeywordEnabled("_EMISSION")) << "slot 0 still the shared asset";
    auto* ps = lamp->getComponent<render::ParticleSystem>();
    world.step(kDt);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(world.invoke(*ps, "play"));
    EXPECT_TRUE(ps->isPlaying());
}

TEST(RenderScene, AWrongMaterialFieldIsRefusedWithItsPath) {
    core::World world;
    render::registerTypes(world.types());
    // A string where the float belongs: loading must fail, with the file name and the field in the
    // message.
    const char* json =
        R"({ "scene": "Bad", "assets": { "material:M": { "floats": [{"name": "_X", "value": "high"}] } },
                           "objects": [] })";
    auto opened = scene::openSceneFromString(world, json, "bad.scene.json");
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("bad.scene.json"), std::string::npos) << opened.error();
    EXPECT_NE(opened.error().find("floats"), std::string::npos) << opened.error();
}

// ---- meshes --------------------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    render::MeshShape shape;
    glm::vec3 size;
    glm::vec3 boundsMax; // bounds are symmetric about the origin
};

// Bounds are half the size on each axis. The capsule 1 wide and 0.5 high is the exception: its two
// round ends need a height of 1, so it reaches 0.5 up and not 0.25. A plane is flat, so its y size
// of 0 is accepted.
const ShapeCase kShapes[] = {
    {"box", render::MeshShape::Box, {1, 2, 3}, {0.5f, 1.0f, 1.5f}},
    {"sphere", render::MeshShape::Sphere, {2, 2, 2}, {1, 1, 1}},
    {"stretched sphere", render::MeshShape::Sphere, {1, 3, 1}, {0.5f, 1.5f, 0.5f}},
    {"capsule", render::MeshShape::Capsule, {1, 2, 1}, {0.5f, 1.0f, 0.5f}},
    {"capsule shorter than wide", render::MeshShape::Capsule, {1, 0.5f, 1}, {0.5f, 0.5f, 0.5f}},
    {"cylinder", render::MeshShape::Cylinder, {0.5f, 2, 0.5f}, {0.25f, 1.0f, 0.25f}},
    {"plane", render::MeshShape::Plane, {10, 0, 4}, {5, 0, 2}},
};

TEST(Mesh, PrimitivesFillTheirSizeWithOutwardNormals) {
    for (const auto& c : kShapes) {
        render::Mesh m;
        m.shape = c.shape;
        m.size = c.size;
        auto d = m.build();
        ASSERT_TRUE(d.ok()) << c.name << ": " << d.error();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(d->boundsMax[i], c.boundsMax[i], 1e-3f) << c.name << " axis " << i;
            EXPECT_NEAR(d->boundsMin[i], -c.boundsMax[i], 1e-3f) << c.name << " axis " << i;
        }
        ASSERT_EQ(d->normals.size(), d->positions.size());
        ASSERT_EQ(d->indices.size() % 3, 0u);
        // Fatal on purpose: the loops below index positions and normals with these values.
        for (auto i : d->indices)
            ASSERT_LT(i, d->positions.size()) << c.name;
        for (std::size_t i = 0; i < d->positions.size(); ++i) {
            EXPECT_NEAR(glm::length(d->normals[i]), 1.0f, 1e-3f) << c.name;
            // Convex shapes: every normal points away from the centre (a plane's up).
            const glm::vec3 out = c.shape == render::MeshShape::Plane ? glm::vec3(0, 1, 0) : d->positions[i];
            EXPECT_GE(glm::dot(d->normals[i], out), -1e-4f) << c.name << " vertex " << i;
        }
        // Each triangle faces along its normals: (b - a) x (c - a) agrees with them.
        for (std::size_t t = 0; t < d->indices.size(); t += 3) {
            const auto a = d->indices[t], b = d->indices[t + 1], e = d->indices[t + 2];
            const glm::vec3 face =
                glm::cross(d->positions[b] - d->positions[a], d->positions[e] - d->positions[a]);
            // Triangles with next to no area have no direction to compare.
            if (glm::length(face) < 1e-8f) continue; // poles
            // The three normals are summed because on a curved shape none of them need equal the
            // face's own direction.
            EXPECT_GT(glm::dot(face, d->normals[a] + d->normals[b] + d->normals[e]), 0.0f)
                << c.name << " triangle " << t / 3;
        }
    }
}

TEST(Mesh, InlineMeshesAreCheckedAndGetSmoothNormals) {
    render::Mesh quad;
    quad.name = "Quad";
    quad.shape = render::MeshShape::Custom;
    quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    auto d = quad.build();
    ASSERT_TRUE(d.ok()) << d.error();
    // No normals were given, so they come from the winding: (1,0,0) x (1,1,0) points to +z, and
    // the second triangle agrees, also at the two shared vertices.
    for (const auto& n : d->normals)
        EXPECT_NEAR(glm::distance(n, glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    // Taken from the vertices; a custom mesh is not centred on the origin like the primitives.
    EXPECT_EQ(d->boundsMax, glm::vec3(1, 1, 0));

    struct Bad {
        const char* name;
        std::vector<glm::vec3> vertices;
        std::vector<int> indices;
        glm::vec3 size;
        render::MeshShape shape;
        const char* says;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Each row breaks one rule. With three vertices the valid indices are 0 to 2, so 3 in the
    // third place is reported as "index 2 is 3": position first, then value. One zero side is
    // enough to refuse a box.
    const Bad bad[] = {
        {"no vertices", {}, {0, 1, 2}, {1, 1, 1}, render::MeshShape::Custom, "needs vertices"},
        {"partial triangle",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1},
         {1, 1, 1},
         render::MeshShape::Custom,
         "whole number"},
        {"index past the end",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 3},
         {1, 1, 1},
         render::MeshShape::Custom,
         "index 2 is 3"},
        {"negative index",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {-1, 1, 2},
         {1, 1, 1},
         render::MeshShape::Custom,
         "index 0 is -1"},
        {"infinite vertex",
         {{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}},
         {0, 1, 2},
         {1, 1, 1},
         render::MeshShape::Custom,
         "vertex 1"},
        {"zero size box", {}, {}, {1, 0, 1}, render::MeshShape::Box, "size must be positive"},
        {"negative sphere", {}, {}, {-1, 1, 1}, render::MeshShape::Sphere, "size must be positive"},
        {"unknown shape", {}, {}, {1, 1, 1}, static_cast<render::MeshShape>(42), "unknown shape 42"},
    };
    for (const auto& b : bad) {
        render::Mesh m;
        m.name = "M";
        m.shape = b.shape;
        m.size = b.size;
        m.vertices = b.vertices;
        m.indices = b.indices;
        auto r = m.build();
        ASSERT_FALSE(r.ok()) << b.name;
        EXPECT_NE(r.error().find("mesh 'M'"), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(b.says), std::string::npos) << b.name << ": " << r.error();
    }
}

TEST(RenderScene, MeshesAndRenderSettingsLoadFromASceneFile) {
    core::World world;
    render::registerTypes(world.types());
    // Shape 5 is Custom and fogMode 1 is Linear; the file stores enums as their numbers.
    const char* json = R"({ "scene": "M",
      "assets": { "mesh:Tri": { "shape": 5, "vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1,2] } },
      "objects": [ { "name": "T", "components": [
          { "type": "MeshRenderer", "fields": { "mesh": "mesh:Tri" } },
          { "type": "RenderSettings", "fields": { "fog": true, "fogMode": 1, "fogEndDistance": 50 } } ] } ] })";
    auto opened = scene::openSceneFromString(world, json, "m.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    // The renderer keeps its mesh by a base type, so the cast both checks the kind and gives
    // access to shape and build().
    auto* mesh =
        dynamic_cast<render::Mesh*>(world.find("T")->getComponent<render::MeshRenderer>()->mesh.get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->shape, render::MeshShape::Custom);
    EXPECT_TRUE(mesh->build().ok());
    auto* look = render::RenderSettings::find(world);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->fogMode, render::FogMode::Linear);
    look->setEnabled(false);
    EXPECT_EQ(render::RenderSettings::find(world), nullptr) << "a disabled one does not count";
}

TEST(RenderSettings, FogVisibilityByMode) {
    struct Case {
        const char* name;
        bool fog;
        render::FogMode mode;
        float density, start, end, distance, visibility;
    };
    // Visibility is 1 for clear and 0 for hidden. Linear: (20 - 15) / (20 - 10) = 0.5. Both
    // exponential rows use density x distance = 0.1 x 10 = 1, and 1 squared is 1, so they share
    // exp(-1). An empty span would divide by zero and is a step at 20 instead. A negative density
    // would give exp(10), so it is held to 1.
    const Case cases[] = {
        {"off", false, render::FogMode::ExponentialSquared, 5, 0, 0, 100, 1.0f},
        {"linear before start", true, render::FogMode::Linear, 0, 10, 20, 5, 1.0f},
        {"linear half way", true, render::FogMode::Linear, 0, 10, 20, 15, 0.5f},
        {"linear past end", true, render::FogMode::Linear, 0, 10, 20, 30, 0.0f},
        {"linear empty span is a hard edge", true, render::FogMode::Linear, 0, 20, 20, 19.9f, 1.0f},
        {"linear empty span, at the edge", true, render::FogMode::Linear, 0, 20, 20, 20, 0.0f},
        {"exponential", true, render::FogMode::Exponential, 0.1f, 0, 0, 10, std::exp(-1.0f)},
        {"exponential squared", true, render::FogMode::ExponentialSquared, 0.1f, 0, 0, 10, std::exp(-1.0f)},
        {"negative density is no fog", true, render::FogMode::Exponential, -1, 0, 0, 10, 1.0f},
        {"at the camera", true, render::FogMode::Exponential, 3, 0, 0, 0, 1.0f},
    };
    for (const auto& c : cases) {
        render::RenderSettings s;
        s.fog = c.fog;
        s.fogMode = c.mode;
        s.fogDensity = c.density;
        s.fogStartDistance = c.start;
        s.fogEndDistance = c.end;
        EXPECT_NEAR(s.visibility(c.distance), c.visibility, 1e-5f) << c.name;
    }
}

} // namespace
} // namespace hm
