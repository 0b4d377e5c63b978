#include "core/World.hpp"
#include "render/Camera.hpp"
#include "render/Light.hpp"
#include "render/Material.hpp"
#include "render/MeshRenderer.hpp"
#include "render/ParticleSystem.hpp"
#include "render/Register.hpp"
#include "scene/SceneLoader.hpp"

#include <gtest/gtest.h>

namespace hm {
namespace {

constexpr float kDt = 0.1f;

std::string safeName(std::string n) {
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// ---- materials -----------------------------------------------------------------------------

TEST(MeshRenderer, ReadingMaterialGivesThisRendererItsOwnCopyOnce) {
    World world;
    auto& scene = world.openScene(std::make_unique<Scene>("T"));
    auto skin = std::make_shared<Material>();
    skin->name = "ZombieSkin";
    auto& a = scene.createObject("A").addComponent<MeshRenderer>();
    auto& b = scene.createObject("B").addComponent<MeshRenderer>();
    a.materials = {skin};
    b.materials = {skin};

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
    auto copy = world.spawn(a.object()).getComponent<MeshRenderer>()->material();
    EXPECT_NE(copy, own);
    EXPECT_EQ(copy->color, own->color) << "made from what the slot held";

    // Assigning a material puts it in use as given; the next read copies again.
    auto gazed = std::make_shared<Material>();
    a.setMaterial(gazed);
    EXPECT_EQ(a.sharedMaterial(), gazed);
    EXPECT_NE(a.material(), gazed);
}

TEST(MeshRenderer, OutOfRangeAndEmptySlotsReadAsNull) {
    MeshRenderer r;
    EXPECT_EQ(r.material(), nullptr);
    EXPECT_EQ(r.sharedMaterial(3), nullptr);
    r.setSharedMaterial(std::make_shared<Material>(), 2);
    EXPECT_EQ(r.materialCount(), 3u);
    EXPECT_EQ(r.material(0), nullptr);
    EXPECT_NE(r.material(2), nullptr);
}

struct KeywordStep {
    const char* op; // "on" / "off"
    bool expect;
};

TEST(Material, KeywordsFloatsAndOffsetsByName) {
    Material m;
    const KeywordStep steps[] = {{"on", true}, {"on", true}, {"off", false}, {"off", false}, {"on", true}};
    for (const auto& s : steps) {
        std::string(s.op) == "on" ? m.enableKeyword("_EMISSION") : m.disableKeyword("_EMISSION");
        EXPECT_EQ(m.isKeywordEnabled("_EMISSION"), s.expect) << s.op;
    }
    EXPECT_EQ(m.keywords.size(), 1u) << "enabling twice keeps one entry";
    EXPECT_FALSE(m.isKeywordEnabled("_emission")) << "keywords are case-sensitive";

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
    int cycle;
};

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
    World world;
    auto& scene = world.openScene(std::make_unique<Scene>("T"));
    auto& obj = scene.createObject("Fx");
    obj.setActive(false);
    auto& ps = obj.addComponent<ParticleSystem>();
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
    World world;
    auto& scene = world.openScene(std::make_unique<Scene>("T"));
    auto& ps = scene.createObject("Rain").addComponent<ParticleSystem>();
    ps.loop = false;
    ps.duration = 1.0f;
    world.step(kDt);
    world.step(kDt);
    const float t = ps.time();
    EXPECT_GT(t, 0.0f);
    ps.play();
    EXPECT_EQ(ps.time(), t);
    ps.setEmissionEnabled(false);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    EXPECT_EQ(ps.time(), 0.0f) << "play after stop starts over";
}

TEST(ParticleSystem, ReactivationDoesNotReplayOnAwake) {
    World world;
    auto& scene = world.openScene(std::make_unique<Scene>("T"));
    auto& obj = scene.createObject("Fx");
    auto& ps = obj.addComponent<ParticleSystem>();
    world.step(kDt);
    ps.stop();
    obj.setActive(false);
    obj.setActive(true);
    EXPECT_FALSE(ps.isPlaying());
}

// ---- cameras -------------------------------------------------------------------------------

TEST(Camera, MainIsTheFirstActiveEnabledCameraTaggedMainCamera) {
    World world;
    auto& scene = world.openScene(std::make_unique<Scene>("T"));
    EXPECT_EQ(Camera::main(world), nullptr);
    auto& other = scene.createObject("UiCamera").addComponent<Camera>();
    auto& camObj = scene.createObject("Main Camera");
    camObj.setTag("MainCamera");
    auto& cam = camObj.addComponent<Camera>();
    auto& spareObj = scene.createObject("Spare");
    spareObj.setTag("MainCamera");
    auto& spare = spareObj.addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), &cam);
    (void)other;
    cam.setEnabled(false);
    EXPECT_EQ(Camera::main(world), &spare);
    spareObj.setActive(false);
    EXPECT_EQ(Camera::main(world), nullptr);
    cam.setEnabled(true);
    EXPECT_EQ(Camera::main(world), &cam);
    world.destroy(camObj);
    world.step(kDt);
    EXPECT_EQ(Camera::main(world), nullptr) << "a destroyed camera leaves the registry";
}

// ---- scene files ---------------------------------------------------------------------------

TEST(RenderScene, ComponentsAndMaterialsLoadFromASceneFile) {
    World world;
    render::registerTypes(world.types());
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
    EXPECT_EQ(Camera::main(world)->fieldOfView, 75.0f);
    auto* lamp = world.find("Lamp");
    ASSERT_NE(lamp, nullptr);
    auto* light = lamp->getComponent<Light>();
    EXPECT_EQ(light->type, Light::Type::Spot);
    EXPECT_EQ(light->intensity, 3.0f);
    EXPECT_TRUE(light->isLit());
    light->intensity = 0.0f;
    EXPECT_FALSE(light->isLit());
    auto* r = lamp->getComponent<MeshRenderer>();
    ASSERT_EQ(r->materialCount(), 2u);
    EXPECT_EQ(r->sharedMaterial(0), r->sharedMaterial(1)) << "one asset, referenced twice";
    EXPECT_EQ(r->sharedMaterial(0)->getFloat("_Metallic"), 0.25f);
    EXPECT_EQ(r->sharedMaterial(0)->getTextureOffset("_MainTex"), glm::vec2(0.1f, 0.0f));
    EXPECT_TRUE(r->sharedMaterial(0)->isKeywordEnabled("_EMISSION"));
    r->material(1)->disableKeyword("_EMISSION");
    EXPECT_TRUE(r->sharedMaterial(0)->isKeywordEnabled("_EMISSION")) << "slot 0 still the shared asset";
    auto* ps = lamp->getComponent<ParticleSystem>();
    world.step(kDt);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(world.invoke(*ps, "play"));
    EXPECT_TRUE(ps->isPlaying());
}

TEST(RenderScene, AWrongMaterialFieldIsRefusedWithItsPath) {
    World world;
    render::registerTypes(world.types());
    const char* json =
        R"({ "scene": "Bad", "assets": { "material:M": { "floats": [{"name": "_X", "value": "high"}] } },
                           "objects": [] })";
    auto opened = scene::openSceneFromString(world, json, "bad.scene.json");
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("bad.scene.json"), std::string::npos) << opened.error();
    EXPECT_NE(opened.error().find("floats"), std::string::npos) << opened.error();
}

} // namespace
} // namespace hm
