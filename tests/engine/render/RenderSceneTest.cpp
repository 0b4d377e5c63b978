// The render scene headless: who is in it, the per-draw data it keeps, its particles and what
// each quality level lets it draw.
#include "engine/render/RenderScene.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Register.hpp"
#include "engine/render/RenderQuality.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace hm::render {
namespace {

constexpr float kDt = 0.1f;

// One world with the render types registered and an empty scene open, built anew for each case so
// that counts start from zero. The world owns the scene; the scene pointer and the references from
// make() are borrowed.
struct Fixture {
    explicit Fixture(std::uint64_t seed = 1) : world(core::World::Settings{seed, 0.02f}) {
        registerTypes(world.types());
        scene = &world.openScene(std::make_unique<core::Scene>("T"));
    }
    core::SceneObject& make(const std::string& name, core::SceneObject* parent = nullptr) {
        return scene->createObject(name, parent);
    }
    RenderScene& rs() { return world.service<RenderScene>(); }
    core::World world;
    core::Scene* scene = nullptr;
};

// ---- membership ------------------------------------------------------------------------------

// Each kind of component, and how the render scene shows whether it is in.
struct MemberCase {
    const char* name;
    std::function<core::Behaviour&(core::SceneObject&)> add;
    // Gives a count, not a yes or no, so that a spawned copy next to the original can be seen as
    // 2.
    std::function<std::size_t(const RenderScene&)> members;
};

// The add lambdas name their return type because a deduced one would be the component by value,
// not the Behaviour reference the std::function has to return.
const MemberCase kMembers[] = {
    {"camera", [](core::SceneObject& o) -> core::Behaviour& { return o.addComponent<Camera>(); },
     [](const RenderScene& s) { return s.cameras().size(); }},
    {"light", [](core::SceneObject& o) -> core::Behaviour& { return o.addComponent<Light>(); },
     [](const RenderScene& s) { return s.lights().size(); }},
    {"mesh renderer", [](core::SceneObject& o) -> core::Behaviour& { return o.addComponent<MeshRenderer>(); },
     [](const RenderScene& s) { return s.instanceCount(); }},
    {"particle system",
     [](core::SceneObject& o) -> core::Behaviour& { return o.addComponent<ParticleSystem>(); },
     [](const RenderScene& s) {
         std::size_t n = 0;
         // Counts only entries that have a system; the comparison adds 1 or 0.
         for (const auto& e : s.emitters())
             n += e.system != nullptr;
         return n;
     }},
    {"render settings",
     [](core::SceneObject& o) -> core::Behaviour& { return o.addComponent<RenderSettings>(); },
     [](const RenderScene& s) { return s.looks().size(); }},
};

TEST(RenderSceneMembership, ComponentsAreInWhileActiveAndEnabled) {
    for (const auto& c : kMembers) {
        Fixture f;
        auto& obj = f.make("A");
        auto& b = c.add(obj);
        // No step comes between a change and its check: activation, enabling and disabling must
        // show at once.
        EXPECT_EQ(c.members(f.rs()), 1u) << c.name << ": joins on activation";
        b.setEnabled(false);
        EXPECT_EQ(c.members(f.rs()), 0u) << c.name << ": leaves when disabled";
        b.setEnabled(true);
        obj.setActive(false);
        EXPECT_EQ(c.members(f.rs()), 0u) << c.name << ": leaves when its object is deactivated";
        obj.setActive(true);
        EXPECT_EQ(c.members(f.rs()), 1u) << c.name << ": back once active again";

        // A spawned copy is in on its own: it takes the original's settings, not its place.
        core::SceneObject* copy = f.world.spawn(obj);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(c.members(f.rs()), 2u) << c.name;
        f.world.destroy(obj);
        // Each destroy is followed by a step before the members are counted, so removal may wait
        // until the frame is run.
        f.world.step(kDt);
        EXPECT_EQ(c.members(f.rs()), 1u) << c.name << ": a destroyed component leaves";
        f.world.destroy(*copy);
        f.world.step(kDt);
        EXPECT_EQ(c.members(f.rs()), 0u) << c.name;
    }
}

TEST(RenderSceneMembership, TheLookAndTheMainCameraAreTheFirstToBecomeActive) {
    Fixture f;
    auto& a = f.make("A").addComponent<RenderSettings>();
    auto& b = f.make("B").addComponent<RenderSettings>();
    EXPECT_EQ(RenderSettings::find(f.world), &a);
    a.setEnabled(false);
    EXPECT_EQ(RenderSettings::find(f.world), &b);
    // Order of joining decides, and leaving gives up the place: a, b becomes b alone, then b, a.
    a.setEnabled(true);
    EXPECT_EQ(RenderSettings::find(f.world), &b) << "re-enabled, it joins behind";
    // Nothing here has added a camera, so the lookup has to answer null.
    EXPECT_EQ(Camera::main(f.world), nullptr);
}

// ---- instances: handles and per-draw data ------------------------------------------------------

TEST(RenderSceneInstances, RenderersShareHandlesOfSharedAssetsAndFollowTheirObjects) {
    Fixture f;
    auto box = std::make_shared<Mesh>();
    auto skin = std::make_shared<Material>();
    skin->color = {0.2f, 0.4f, 0.6f, 1.0f};
    auto& a = f.make("A").addComponent<MeshRenderer>();
    auto& b = f.make("B").addComponent<MeshRenderer>();
    for (MeshRenderer* r : {&a, &b}) {
        r->setMesh(box);
        r->setSharedMaterial(skin);
    }
    auto& rs = f.rs();
    // The per-draw data is brought up to date by this call, so each change below is followed by
    // another sync before it is read.
    rs.syncInstances();
    // Looks an instance up by its renderer, so the test does not depend on the order of the list.
    // The result is a reference into that list and is fetched again after each sync.
    auto instanceOf = [&](const MeshRenderer& r) -> const RenderInstance& {
        for (const auto& i : rs.instances())
            if (i.renderer == &r) return i;
        ADD_FAILURE() << "no instance";
        return rs.instances().front();
    };
    // Equal indices mean that both renderers point at one entry for the shared asset.
    EXPECT_EQ(instanceOf(a).mesh.index, instanceOf(b).mesh.index);
    EXPECT_EQ(instanceOf(a).material.index, instanceOf(b).material.index);
    EXPECT_EQ(rs.materialParams(instanceOf(a).material).color, skin->color);

    // Game code changes a material and moves an object: both show at the next sync.
    skin->color.r = 0.9f;
    b.object().transform().localPosition = {3, 0, 0};
    rs.syncInstances();
    EXPECT_EQ(rs.materialParams(instanceOf(a).material).color.r, 0.9f);
    // Column 3 of a glm matrix holds the translation.
    EXPECT_EQ(glm::vec3(instanceOf(b).model[3]), glm::vec3(3, 0, 0));

    // A renderer's own copy of its material is another material to the render scene.
    b.material()->color = {1, 0, 0, 1};
    rs.syncInstances();
    EXPECT_NE(instanceOf(a).material.index, instanceOf(b).material.index);
    EXPECT_EQ(rs.materialParams(instanceOf(b).material).color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(rs.materialParams(instanceOf(a).material).color.r, 0.9f);
}

TEST(RenderSceneInstances, AMeshNobodyUsesGivesUpItsSlotAndTheSlotsNextUserSeesANewVersion) {
    Fixture f;
    auto& r = f.make("A").addComponent<MeshRenderer>();
    auto first = std::make_shared<Mesh>();
    r.setMesh(first);
    auto& rs = f.rs();
    rs.syncInstances();
    // Both are kept by value, to compare with what the same slot holds after the mesh has been
    // replaced.
    const std::uint32_t slot = rs.instances()[0].mesh.index;
    const std::uint32_t version = rs.meshes()[slot].version;
    std::weak_ptr<Mesh> gone = first;
    r.setMesh(nullptr);
    first.reset();
    // The renderer and the local were the last owners, so the render scene must not be holding the
    // mesh alive itself.
    ASSERT_TRUE(gone.expired());
    rs.syncInstances();
    EXPECT_FALSE(rs.instances()[0].mesh.valid()) << "no mesh, nothing to draw";
    EXPECT_TRUE(rs.meshes()[slot].asset.expired()) << "the slot is free";

    r.setMesh(std::make_shared<Mesh>());
    rs.syncInstances();
    // With the index unchanged, only the version tells a cache keyed by slot that another mesh
    // lives there now.
    EXPECT_EQ(rs.instances()[0].mesh.index, slot) << "reused";
    EXPECT_NE(rs.meshes()[slot].version, version) << "GPU data kept for the old mesh must be made again";
}

TEST(MaterialParams, ReadWhatTheWindowRendererShows) {
    struct Case {
        const char* name;
        std::function<void(Material&)> set;
        float metallic, smoothness;
        glm::vec3 emission;
        glm::vec2 offset;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row edits a default material and lists what should be read from it. Metallic and
    // smoothness are held to 0..1, so 1.05 gives 1 and -0.05 gives 0, while a NaN falls back to
    // the defaults 0 and 0.5. The emission colour counts only with its keyword, and of the two
    // texture offsets only that of _MainTex is reported.
    const Case cases[] = {
        {"defaults", [](Material&) {}, 0.0f, 0.5f, glm::vec3(0.0f), glm::vec2(0.0f)},
        {"wet", [](Material& m) { m.setFloat("_Metallic", 0.3f), m.setFloat("_Glossiness", 0.8f); }, 0.3f,
         0.8f, glm::vec3(0.0f), glm::vec2(0.0f)},
        {"beyond one and below zero",
         [](Material& m) { m.setFloat("_Metallic", 1.05f), m.setFloat("_Glossiness", -0.05f); }, 1.0f, 0.0f,
         glm::vec3(0.0f), glm::vec2(0.0f)},
        {"not a number", [&](Material& m) { m.setFloat("_Metallic", nan), m.setFloat("_Glossiness", nan); },
         0.0f, 0.5f, glm::vec3(0.0f), glm::vec2(0.0f)},
        {"emission without its keyword",
         [](Material& m) {
             m.emissionColor = {1, 1, 0, 1};
         },
         0.0f, 0.5f, glm::vec3(0.0f), glm::vec2(0.0f)},
        {"emission with it",
         [](Material& m) {
             m.emissionColor = {1, 1, 0, 1};
             m.enableKeyword("_EMISSION");
         },
         0.0f, 0.5f, glm::vec3(1, 1, 0), glm::vec2(0.0f)},
        {"scrolled main texture",
         [](Material& m) {
             m.setTextureOffset("_MainTex", {0.25f, 0.5f});
             m.setTextureOffset("_DetailTex", {9, 9});
         },
         0.0f, 0.5f, glm::vec3(0.0f), glm::vec2(0.25f, 0.5f)},
    };
    for (const auto& c : cases) {
        Material m;
        c.set(m);
        const MaterialParams p = MaterialParams::of(m);
        EXPECT_EQ(p.metallic, c.metallic) << c.name;
        EXPECT_EQ(p.smoothness, c.smoothness) << c.name;
        EXPECT_EQ(p.emission, c.emission) << c.name;
        EXPECT_EQ(p.textureOffset, c.offset) << c.name;
    }
}

// ---- quality levels --------------------------------------------------------------------------

// The table of RenderQuality.hpp, as the render scene applies it.
struct LevelCase {
    int level;
    glm::ivec2 scene; // 3D pixels of a 1280 x 720 view
    int capOf1000;    // particles one effect of maxParticles 1000 may have
    // Limit for all effects of the scene together.
    std::size_t budget;
    // How many of ten lights the lookup hands back.
    std::size_t lightsOf10;
    bool highlights;
    float shadowDistance;
};

// At level 0 the 1280 x 720 view is halved, and an effect allowed 1000 particles gets 250. Forty
// such effects could hold 10000, so the budget of 1000 is what stops them; at every level 40 x the
// cap is more than the budget.
const LevelCase kLevels[] = {
    {0, {640, 360}, 250, 1000, 2, false, 15.0f},   {1, {768, 432}, 400, 2000, 3, false, 20.0f},
    {2, {960, 540}, 600, 4000, 4, true, 20.0f},    {3, {1088, 612}, 800, 8000, 6, true, 40.0f},
    {4, {1280, 720}, 1000, 16000, 8, true, 70.0f}, {5, {1280, 720}, 1000, 32000, 8, true, 150.0f},
};

TEST(RenderQualityLevels, WhatTheRenderSceneDrawsAtEachLevel) {
    for (const auto& c : kLevels) {
        Fixture f;
        f.world.service<app::Application>().setQualityLevel(c.level);
        auto& rs = f.rs();
        EXPECT_EQ(rs.qualityLevel(), c.level);
        EXPECT_EQ(rs.scaledSize({1280, 720}), c.scene) << "level " << c.level;
        EXPECT_EQ(rs.quality().highlights, c.highlights) << "level " << c.level;
        EXPECT_EQ(rs.shadowDistance(), c.shadowDistance) << "level " << c.level;

        for (int i = 0; i < 10; ++i) {
            auto& l = f.make("L" + std::to_string(i)).addComponent<Light>();
            // Distances of 0 to 9 from the origin, all different, so which light is nearest is
            // never a tie.
            l.object().transform().localPosition = {static_cast<float>(i), 0, 0};
        }
        std::vector<const Light*> lights;
        rs.lightsFor({0, 0, 0}, lights);
        ASSERT_EQ(lights.size(), c.lightsOf10) << "level " << c.level;
        EXPECT_EQ(lights.front()->object().name(), "L0") << "the nearest first";

        // Effects that would fill far more than the budget: each is held to its share, and
        // all of them together to the level's budget.
        std::vector<ParticleSystem*> fx;
        for (int i = 0; i < 40; ++i) {
            auto& ps = f.make("Fx" + std::to_string(i)).addComponent<ParticleSystem>();
            // That is 5000 births a frame against a cap of at most 1000, with a life far longer
            // than the three frames run below: demand outruns the limits at once and nothing
            // expires before the count.
            ps.setEmissionRate(50000.0f);
            ps.setStartLifetime(100.0f);
            ps.setMaxParticles(1000);
            fx.push_back(&ps);
        }
        EXPECT_EQ(rs.particleCap(*fx.front()), c.capOf1000) << "level " << c.level;
        for (int i = 0; i < 3; ++i)
            f.world.step(kDt);
        EXPECT_EQ(rs.liveParticles(), std::min<std::size_t>(c.budget, 40u * c.capOf1000))
            << "level " << c.level;
        // The total alone could hide an even split; the first effect must have its whole cap even
        // though the budget cannot fill all forty.
        EXPECT_EQ(fx.front()->particleCount(), static_cast<std::size_t>(c.capOf1000)) << "level " << c.level;
    }
}

TEST(RenderQualityLevels, TheResolutionFollowsOnlyALevelSetWithItsExpensiveChanges) {
    Fixture f;
    auto& app = f.world.service<app::Application>();
    auto& rs = f.rs();
    // The second argument says whether the expensive changes are applied too. With false,
    // maxLights drops to the level's 2 while the size stays at the full 1000 x 500.
    app.setQualityLevel(0, false);
    EXPECT_EQ(rs.quality().maxLights, 2) << "cheap settings follow at once";
    EXPECT_EQ(rs.scaledSize({1000, 500}), glm::ivec2(1000, 500)) << "the resolution waits";
    app.setQualityLevel(1, true);
    EXPECT_EQ(rs.scaledSize({1000, 500}), glm::ivec2(600, 300));
    // Level 5 draws at full size, yet the 0.6 of level 1 stays in force: 1000 x 0.6 = 600.
    app.setQualityLevel(5, false);
    EXPECT_EQ(rs.scaledSize({1000, 500}), glm::ivec2(600, 300));
    // 0.6 of a pixel must still give one, or the target would have no size.
    EXPECT_EQ(rs.scaledSize({1, 1}), glm::ivec2(1, 1)) << "never below a pixel";
    // Levels run from 0 to 5, so -3 reads as 0 and 9 as 5.
    EXPECT_EQ(renderQuality(-3).resolutionScale, renderQuality(0).resolutionScale)
        << "out of range reads as the nearest";
    EXPECT_EQ(renderQuality(9).particleBudget, renderQuality(5).particleBudget);
}

} // namespace
} // namespace hm::render
