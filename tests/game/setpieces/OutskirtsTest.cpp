// The Outskirts level as shipped: the player walks from the bus shelter out into the rain and back
// (the rain rides on the camera and plays only inside the zone; the street ramps wet and dry at
// 0.05 a second), and the animals roam between the children of "TargetContainer".

#include "engine/anim/Animator.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "game/setpieces/AnimalController.hpp"
#include "game/setpieces/RainMaterialParameter.hpp"
#include "tests/game/setpieces/SetpiecesFixture.hpp"

namespace hm {
namespace {

using game::setpieces::AnimalController;
using game::setpieces::RainMaterialParameter;
using test::setpieces::Stage;

constexpr float kFrame = 1.0f / 60.0f;

struct Outskirts : Stage {
    Outskirts() : Stage(5, 0.02f, kFrame) {
        // The flat rig walks on the "Vertical" axis with a gamepad (VR on, as the level switches it).
        world.service<prefs::Prefs>().setInt("GamepadPref", 1);
        openShipped("Outskirts");
        step();
    }
    core::Transform& player() { return obj("Player").transform(); }
    render::ParticleSystem& rain() { return comp<render::ParticleSystem>("Rain"); }
    RainMaterialParameter& wet() { return comp<RainMaterialParameter>("RainMaterialParameterControl"); }
    float streetMetallic() {
        return comp<render::MeshRenderer>("Street").material()->getFloat("_Metallic", -1.0f);
    }
    /// Walks along the "Vertical" axis until `done`, for at most `seconds`.
    bool walk(float axis, const std::function<bool()>& done, double seconds = 30.0) {
        input().setAxis("Vertical", axis);
        const double until = now() + seconds;
        while (!done() && now() < until)
            step();
        input().setAxis("Vertical", 0.0f);
        return done();
    }
};

TEST(OutskirtsLevel, RainFollowsThePlayerIntoTheZoneAndTheStreetGetsWetThenDries) {
    Outskirts level;
    EXPECT_FALSE(level.rain().isPlaying()) << "dry under the shelter";
    EXPECT_FALSE(level.wet().Rainy);

    // Out into the rain: the zone starts at z = 0.
    ASSERT_TRUE(level.walk(1.0f, [&] { return level.player().position().z > 2.0f; }));
    level.step(3);
    EXPECT_TRUE(level.rain().isPlaying());
    EXPECT_TRUE(level.wet().Rainy);
    const glm::vec3 overhead =
        level.obj("Rain").transform().position() - level.obj("Main Camera").transform().position();

    const float before = level.wet().TimeParam_Metalic;
    const double t0 = level.now();
    ASSERT_TRUE(level.walk(1.0f, [&] { return level.now() > t0 + 6.0; }));
    EXPECT_NEAR(level.wet().TimeParam_Metalic - before, 0.05f * static_cast<float>(level.now() - t0), 0.002f);
    EXPECT_NEAR(level.streetMetallic(), level.wet().TimeParam_Metalic, 1e-6f);
    EXPECT_GT(level.player().position().z, 5.0f);
    // The rain is still overhead wherever the player went.
    const glm::vec3 stillOverhead =
        level.obj("Rain").transform().position() - level.obj("Main Camera").transform().position();
    EXPECT_NEAR(glm::distance(overhead, stillOverhead), 0.0f, 0.3f)
        << "the head bob moves the camera a little";

    // Back under the shelter: the rain stops and the street dries at the same rate.
    ASSERT_TRUE(level.walk(-1.0f, [&] { return level.player().position().z < -2.0f; }));
    level.step(3);
    EXPECT_FALSE(level.rain().isPlaying());
    EXPECT_FALSE(level.wet().Rainy);
    const float wettest = level.wet().TimeParam_Metalic;
    ASSERT_GT(wettest, 0.2f);
    const double t1 = level.now();
    level.runUntil(t1 + 2.0);
    EXPECT_NEAR(wettest - level.wet().TimeParam_Metalic, 0.05f * static_cast<float>(level.now() - t1),
                0.002f);
    level.runUntil(t1 + 30.0);
    EXPECT_EQ(level.wet().TimeParam_Metalic, 0.0f);
    EXPECT_EQ(level.wet().TimeParam_Smooth, 0.2f) << "back to the dry street's own smoothness";
}

TEST(OutskirtsLevel, TheAnimalsRoamBetweenTheTargets) {
    Outskirts level;
    const std::vector<std::string> animals{"Deer1", "Deer2", "Deer3", "Boar1", "Boar2"};
    std::set<std::string> children;
    for (const auto& c : level.obj("TargetContainer").children())
        children.insert(c->name());
    ASSERT_EQ(children.size(), 6u);

    // The eating deer eats through its first 20 s; then everyone walks or runs.
    level.runUntil(10.0);
    EXPECT_EQ(level.comp<anim::Animator>("Deer2").currentState(0), "eat");
    EXPECT_EQ(level.comp<anim::Animator>("Deer3").currentState(0), "idle");

    std::map<std::string, std::set<std::string>> reached;
    while (level.now() < 240.0) {
        level.step();
        for (const auto& name : animals) {
            auto& a = level.comp<AnimalController>(name);
            ASSERT_TRUE(a.target) << name;
            ASSERT_TRUE(children.count(a.target->name())) << name << " heads for " << a.target->name();
            if (glm::distance(a.target->transform().position(), level.obj(name).transform().position()) <
                1.5f)
                reached[name].insert(a.target->name());
        }
    }
    for (const auto& name : animals)
        EXPECT_GE(reached[name].size(), 2u) << name << " reached too few of the targets in 4 minutes";
}

} // namespace
} // namespace hm
