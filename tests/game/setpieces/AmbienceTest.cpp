// The ambience and clean-up behaviours: when each timed clean-up removes its object, an
// explosion's sound, fire and end, spinning, scrolling textures, rain zones and the wet-surface
// ramps, and the level's shadow distance.

#include "engine/app/Application.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "game/setpieces/LeakFireAfterExplosion.hpp"
#include "game/setpieces/RainMaterialParameter.hpp"
#include "game/setpieces/RotateObject.hpp"
#include "game/setpieces/UVW_Animated.hpp"
#include "tests/game/setpieces/SetpiecesFixture.hpp"

namespace hm {
namespace {

using nlohmann::json;
using test::setpieces::kDt;
using test::setpieces::Stage;

// Wraps one object in a complete scene. json::array spells out that `objects` is a list of one, so
// nothing is left to how nlohmann reads nested braces, which can become an array or an object.
json oneObject(const json& object, const json& assets = json::object(),
               const json& templates = json::object()) {
    return {
        {"scene", "Props"}, {"assets", assets}, {"templates", templates}, {"objects", json::array({object})}};
}

// ---- timed clean-ups ----------------------------------------------------------------------------

struct CleanUpCase {
    // One clean-up component and its expected timing, in seconds after the effect's first frame.
    // The name doubles as the test's name, so it may hold letters, digits and underscores but no
    // dots, hence "0_8".
    const char* name;
    json component;
    double deactivateAt; // < 0: never
    double removedAt;    // < 0: never (within 10 s)
};

// GoogleTest finds this by argument lookup and prints the case's name in place of a dump of the
// struct's bytes.
void PrintTo(const CleanUpCase& c, std::ostream* os) {
    *os << c.name;
}

class CleanUp : public ::testing::TestWithParam<CleanUpCase> {};

// The effect starts in the first frame (at 1/64 s); "removed at T" is T seconds after that.
TEST_P(CleanUp, RemovesItsObjectOnTime) {
    const CleanUpCase& c = GetParam();
    Stage s;
    s.open(oneObject(
        {{"id", "self"}, {"name", "Effect"}, {"components", {{{"type", "ParticleSystem"}}, c.component}}}));
    s.step();
    // Taken after the first step, when the effect has started, so later times are compared with
    // this moment and not with zero.
    const double started = s.now();
    // The Ref turns null once its object is destroyed, which is how the loop notices the removal;
    // a plain pointer could not tell.
    core::Ref<core::SceneObject> effect(s.obj("Effect"));
    double gone = -1.0;
    // Ends at the first frame without the object, or after ten seconds. In the second case `gone`
    // keeps its -1, which stands for "never removed".
    while (s.now() < started + 10.0 && gone < 0) {
        // The object is switched off before the step, so the frame that follows already runs
        // without it. The small tolerance absorbs rounding in the sum, and the activeSelf check
        // makes this happen once.
        if (c.deactivateAt >= 0 && effect && s.now() >= started + c.deactivateAt - 1e-9 &&
            effect->activeSelf())
            effect->setActive(false);
        s.step();
        if (!effect) gone = s.now() - started;
    }
    if (c.removedAt < 0) {
        EXPECT_LT(gone, 0.0) << "removed at " << gone;
    } else {
        // Removal can be seen at a frame's end at the earliest, so one frame of slack is allowed.
        // For 0.8 s that is 51.2 frames: the 52nd ends at 0.8125 s, which is 0.0125 s late and
        // within 1/64 s.
        EXPECT_NEAR(gone, c.removedAt, kDt + 1e-9);
    }
}

// The pairs to compare are the ones with a deactivation at 0.5 s. Destroy keeps its appointment
// and is gone at 1.5 s, while DelayedDestroy gives up and its object stays. DestroyObject waits
// for TimeDestroy alone when isParticle is off; with it on, the two times add up, 2 + 3 = 5 s.
INSTANTIATE_TEST_SUITE_P(
    TimedCleanUps, CleanUp,
    ::testing::Values(
        CleanUpCase{"DestroyAfterTimeParticleDefaultsTo0_8", {{"type", "DestroyAfterTimeParticle"}}, -1, 0.8},
        CleanUpCase{"DestroyAfterTimeParticle",
                    {{"type", "DestroyAfterTimeParticle"}, {"fields", {{"timeToDestroy", 2}}}},
                    -1,
                    2.0},
        CleanUpCase{"Destroy", {{"type", "Destroy"}, {"fields", {{"TimeDestroy", 1.5}}}}, -1, 1.5},
        CleanUpCase{"DestroyHoldsWhenDeactivated",
                    {{"type", "Destroy"}, {"fields", {{"TimeDestroy", 1.5}}}},
                    0.5,
                    1.5},
        CleanUpCase{
            "DelayedDestroy", {{"type", "DelayedDestroy"}, {"fields", {{"destroyTime", 1}}}}, -1, 1.0},
        CleanUpCase{"DelayedDestroyStopsWhenDeactivated",
                    {{"type", "DelayedDestroy"}, {"fields", {{"destroyTime", 1}}}},
                    0.5,
                    -1},
        CleanUpCase{"DestroyObjectWithoutParticle",
                    {{"type", "DestroyObject"}, {"fields", {{"TimeDestroy", 2}}}},
                    -1,
                    2.0},
        CleanUpCase{
            "DestroyObjectAfterItsParticle",
            {{"type", "DestroyObject"},
             {"fields",
              {{"isParticle", true}, {"MaxTimeParticle", 2}, {"TimeDestroy", 3}, {"Particle", "@self"}}}},
            -1,
            5.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The effect loops and would not end by itself, so if it stops at two seconds the component must
// have stopped it.
TEST(DestroyObject, StopsTheParticleEffectAfterMaxTimeParticle) {
    Stage s;
    s.open(oneObject(
        {{"id", "self"},
         {"name", "Fire"},
         {"components",
          {{{"type", "ParticleSystem"}, {"fields", {{"loop", true}}}},
           {{"type", "DestroyObject"},
            {"fields",
             {{"isParticle", true}, {"MaxTimeParticle", 2}, {"TimeDestroy", 3}, {"Particle", "@self"}}}}}}}));
    s.step();
    auto& fire = s.comp<render::ParticleSystem>("Fire");
    ASSERT_TRUE(fire.isPlaying());
    // These are world times. The effect starts at 1/64 s, so its two seconds are up at 2 + 1/64 s;
    // the first check stands two frames before that.
    s.runUntil(2.0 - kDt);
    EXPECT_TRUE(fire.isPlaying());
    s.runUntil(2.0 + kDt);
    EXPECT_FALSE(fire.isPlaying());
    // The object outlives its effect: TimeDestroy's three seconds start counting when the effect
    // is stopped.
    EXPECT_NE(s.maybe("Fire"), nullptr);
}

// ---- explosions --------------------------------------------------------------------------------

json explosion(bool spawnFire) {
    // The clip lengths lie on both sides of the explosion's one second: 2.5 and 3 s outlast it,
    // 0.5 s does not. playOnAwake is off so that the one sound heard is the one the component
    // draws. The position and the 30 degree turn differ from the defaults, so a fire left at the
    // origin would be noticed.
    return oneObject({{"name", "Explosion"},
                      {"position", {3, 0, 4}},
                      {"rotation", {0, 30, 0}},
                      {"components",
                       {{{"type", "AudioSource"}, {"fields", {{"playOnAwake", false}}}},
                        {{"type", "LeakFireAfterExplosion"},
                         {"fields",
                          {{"FirePref", "template:Fire"},
                           {"ExploSounds", {"audio:Long", "audio:Short", "audio:Long2"}},
                           {"SpawnLeakFire", spawnFire}}}}}}},
                     {{"audio:Long", {{"length", 2.5}}},
                      {"audio:Short", {{"length", 0.5}}},
                      {"audio:Long2", {{"length", 3}}}},
                     {{"Fire", {{"name", "Fire"}}}});
}

TEST(LeakFireAfterExplosion, PlaysADrawnSoundLeavesTheFireAndIsGoneAfterASecond) {
    // Collects the clip drawn under each of the 24 seeds; at the end all three indices must have
    // turned up.
    std::set<int> drawn;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        Stage s(seed);
        s.open(explosion(true));
        s.step();
        auto& blast = s.comp<game::setpieces::LeakFireAfterExplosion>("Explosion");
        const int id = blast.soundDrawn();
        ASSERT_GE(id, 0);
        ASSERT_LT(id, 3);
        drawn.insert(id);
        // Same order as ExploSounds in explosion(), so the drawn index also names the clip to look
        // for in the mixer.
        const char* clips[] = {"Long", "Short", "Long2"};
        ASSERT_EQ(s.mixer().playsOf(clips[id]).size(), 1u) << "seed " << seed;

        auto* fire = s.maybe("Fire");
        ASSERT_NE(fire, nullptr);
        EXPECT_NEAR(glm::distance(fire->transform().position(), glm::vec3(3, 0, 4)), 0.0f, 1e-5f);
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::fabs(glm::dot(fire->transform().rotation(), core::Transform::fromEuler({0, 30, 0}))),
                    1.0f, 1e-6f);

        // The blast starts at 1/64 s and lives one second, so it is still there at 1.0 s. Two more
        // frames reach 1 + 2/64 s, by which time it must be gone.
        s.runUntil(1.0);
        EXPECT_NE(s.maybe("Explosion"), nullptr);
        s.step(2);
        EXPECT_EQ(s.maybe("Explosion"), nullptr);
        EXPECT_NE(s.maybe("Fire"), nullptr) << "the fire burns on";
        // A clip longer than the explosion's second is cut off with it; a short one ended first.
        const auto stops = s.mixer().eventsOf(audio::AudioEventKind::Stop);
        const auto ends = s.mixer().eventsOf(audio::AudioEventKind::End);
        // Index 1 is the 0.5 s clip. It runs out by itself, giving an End event at about 1/64 +
        // 0.5 s and no Stop. The longer clips get a Stop when the explosion goes, at about 1/64 +
        // 1 s.
        if (id == 1) {
            EXPECT_TRUE(stops.empty());
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_NEAR(ends[0].time, kDt + 0.5, kDt + 1e-9);
        } else {
            ASSERT_EQ(stops.size(), 1u) << "seed " << seed;
            EXPECT_NEAR(stops[0].time, kDt + 1.0, kDt + 1e-9);
        }
    }
    EXPECT_EQ(drawn.size(), 3u) << "every sound gets drawn";
}

// The Fire template is still part of the scene's data here, so finding nothing means that no copy
// was spawned.
TEST(LeakFireAfterExplosion, LeavesNoFireWithoutSpawnLeakFire) {
    Stage s;
    s.open(explosion(false));
    s.step();
    EXPECT_EQ(s.maybe("Fire"), nullptr);
}

// ---- spinning and scrolling -----------------------------------------------------------------------

TEST(RotateObject, SpinsAboutItsOwnAxesYThenXThenZ) {
    // The speed is 90 * 64 degrees per second, which over a 1/64 s frame is 90 degrees. With
    // angles this large the order of the three turns changes the result clearly, while small ones
    // would nearly commute.
    Stage s;
    // A quarter turn a frame on each axis, so the order shows.
    s.open(oneObject(
        {{"name", "Rotor"},
         {"components",
          {{{"type", "RotateObject"},
            {"fields", {{"rot_x", true}, {"rot_y", true}, {"rot_z", true}, {"speed", 90 * 64}}}}}}}));
    s.step(1);
    auto turn = [](glm::vec3 axis) { return glm::angleAxis(glm::radians(90.0f), axis); };
    // Read from left to right, the product turns about the object's own axes one after the other:
    // y first, then the already turned x, then z.
    const glm::quat yxz = turn({0, 1, 0}) * turn({1, 0, 0}) * turn({0, 0, 1});
    const glm::quat xyz = turn({1, 0, 0}) * turn({0, 1, 0}) * turn({0, 0, 1});
    const glm::quat got = s.obj("Rotor").transform().localRotation;
    EXPECT_NEAR(std::fabs(glm::dot(got, yxz)), 1.0f, 1e-5f);
    // For quarter turns the two orders differ widely: their absolute dot product is 0.5, so 0.9
    // separates them with room to spare.
    EXPECT_LT(std::fabs(glm::dot(got, xyz)), 0.9f);
}

TEST(RotateObject, ARotorTurnsAQuarterInASecondAtNinetyDegreesASecond) {
    Stage s;
    s.open(oneObject(
        {{"name", "Rotor"},
         {"components", {{{"type", "RotateObject"}, {"fields", {{"rot_y", true}, {"speed", 90}}}}}}}));
    // Each of the 64 frames adds 90 / 64 = 1.40625 degrees, a quarter turn in total. That takes
    // forward from +z to +x, which also fixes the direction of the spin.
    s.step(64);
    const glm::vec3 f = s.obj("Rotor").transform().forward();
    EXPECT_NEAR(glm::distance(f, glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
}

TEST(RotateObject, RandomSpeedsAreDrawnEveryFourSecondsEachInItsRange) {
    Stage s;
    s.open(oneObject({{"name", "Debris"},
                      {"components",
                       {{{"type", "RotateObject"},
                         {"fields",
                          {{"rot_x", true},
                           {"rot_y", true},
                           {"rot_z", true},
                           {"rand", true},
                           {"speed_X", 5},
                           {"speed_Y", 6},
                           {"speed_Z", 7}}}}}}}));
    auto& r = s.comp<game::setpieces::RotateObject>("Debris");
    // Stops one frame short of the first draw, so the speeds read next must still be the scene's.
    s.runUntil(4.0 - kDt);
    EXPECT_EQ(r.speed_X, 5.0f) << "the scene's speeds until the first draw";
    EXPECT_EQ(r.speed_Y, 6.0f);
    EXPECT_EQ(r.speed_Z, 7.0f);
    std::set<float> xs, ys, zs;
    glm::vec3 last{r.speed_X, r.speed_Y, r.speed_Z};
    int draws = 0;
    while (s.now() < 400.0) {
        s.step();
        const glm::vec3 now{r.speed_X, r.speed_Y, r.speed_Z};
        // A draw shows itself as a change of the three speeds. Should one repeat all three values
        // it would pass uncounted, so the final count is a lower bound.
        if (now == last) continue;
        ++draws;
        // Draws fall on multiples of four seconds. A frame of 1/64 s is a power of two and adds up
        // without rounding, so the tolerance can be tiny.
        EXPECT_NEAR(std::fmod(s.now(), 4.0), 0.0, 1e-9) << "drawn at " << s.now();
        for (float v : {now.x, now.y, now.z})
            EXPECT_EQ(v, std::floor(v)) << "whole degrees per second";
        EXPECT_GE(now.x, 1.0f);
        EXPECT_LE(now.x, 49.0f);
        EXPECT_GE(now.y, 1.0f);
        EXPECT_LE(now.y, 99.0f);
        EXPECT_GE(now.z, 1.0f);
        EXPECT_LE(now.z, 999.0f);
        xs.insert(now.x);
        ys.insert(now.y);
        zs.insert(now.z);
        last = now;
    }
    // There are 100 multiples of four from 4 to 400 s; asking for 95 leaves room for repeats.
    EXPECT_GE(draws, 95);
    // The sets are sorted, so rbegin is the largest speed seen. Without these two checks, one
    // narrow range used for all the axes would pass the limits above.
    EXPECT_GT(*ys.rbegin(), 49.0f) << "y reaches past x's range";
    EXPECT_GT(*zs.rbegin(), 99.0f) << "z reaches past y's range";
}

TEST(UVW_Animated, ScrollsItsOwnMaterialsTextureAndKeepsCountingWhileHidden) {
    Stage s;
    // The component is pointed at material 1, so Sea at index 0 serves as the control that must
    // stay shared. The two scroll rates differ in size and sign, so swapped axes would show.
    s.open(oneObject(
        {{"name", "Water"},
         {"components",
          {{{"type", "MeshRenderer"}, {"fields", {{"materials", {"material:Sea", "material:Foam"}}}}},
           {{"type", "UVW_Animated"},
            {"fields",
             {{"materialIndex", 1}, {"uvAnimationRate", {0.5, -0.25}}, {"textureName", "_Foam"}}}}}}},
        {{"material:Sea", json::object()}, {"material:Foam", json::object()}}));
    auto& renderer = s.comp<render::MeshRenderer>("Water");
    // Fetched before the first frame, to have the asset itself for comparison once the renderer
    // has its own copy.
    const auto shared = renderer.sharedMaterial(1);
    // 64 frames make one second, so the offset should equal the rate: (0.5, -0.25).
    s.step(64);
    auto own = renderer.material(1);
    EXPECT_TRUE(renderer.ownsMaterial(1));
    EXPECT_NEAR(glm::distance(own->getTextureOffset("_Foam"), glm::vec2(0.5f, -0.25f)), 0.0f, 1e-5f);
    EXPECT_TRUE(own->isKeywordEnabled("_EMISSION"));
    EXPECT_EQ(shared->getTextureOffset("_Foam"), glm::vec2(0.0f)) << "the shared asset is left alone";
    EXPECT_FALSE(renderer.ownsMaterial(0));

    // While the renderer is off the offset is not written and stays at one second's value,
    // although the component goes on counting.
    renderer.setEnabled(false);
    s.step(64);
    EXPECT_NEAR(glm::distance(own->getTextureOffset("_Foam"), glm::vec2(0.5f, -0.25f)), 0.0f, 1e-5f);
    renderer.setEnabled(true);
    s.step(1);
    // The count covers the hidden second: 64 + 64 + 1 = 129 frames, or 129/64 s. The offset
    // therefore jumps to about (1.008, -0.504) in one frame instead of resuming where it stopped.
    EXPECT_NEAR(glm::distance(own->getTextureOffset("_Foam"), glm::vec2(0.5f, -0.25f) * (129.0f / 64.0f)),
                0.0f, 1e-5f);
}

// ---- rain -------------------------------------------------------------------------------------------

// An outdoor rain zone (a 10 m box at the origin), the rain under the camera of a player who
// starts 20 m away, the wet-surface control driving the street's material.
json rainyStreet(bool outdoor, double wetM = 0.8, double wetS = 0.7) {
    // The box reaches 5 m from the origin on each side, so a player at x = 1 is inside and one at
    // 20 or 30 is outside.
    json zone = {{"name", "RainZone"},
                 {"components",
                  {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}, {"size", {10, 10, 10}}}}},
                   {{"type", "RainCameraTrigger"}, {"fields", {{"outdoor", outdoor}}}}}}};
    // The indoor zone is handed the rain and the wet-surface control by reference. The outdoor one
    // gets neither and has to find them itself. Index 1 is the RainCameraTrigger, so the order of
    // the zone's components matters here.
    if (!outdoor)
        zone["components"][1]["fields"].update({{"CameraRain", "@rain"}, {"PlayerMaterial", "@control"}});
    // Rain hangs below Camera, which hangs below Player, so it moves along: the heights 1.7 and 6
    // add up to 7.7 m above the player's position. The targets wetM and wetS are parameters so
    // that a test can choose whether a ramp reaches them.
    return {
        {"scene", "Street"},
        {"assets", {{"material:Asphalt", json::object()}}},
        {"objects",
         {zone,
          {{"id", "street"},
           {"name", "Street"},
           {"components", {{{"type", "MeshRenderer"}, {"fields", {{"materials", {"material:Asphalt"}}}}}}}},
          {{"id", "control"},
           {"name", "RainMaterialParameterControl"},
           {"components",
            {{{"type", "RainMaterialParameter"},
              {"fields",
               {{"RendMat", "@street/MeshRenderer"},
                {"WantedParam_M", wetM},
                {"WantedParam_S", wetS},
                {"EndWantedParam_M", 0},
                {"EndWantedParam_S", 0}}}}}}},
          {{"name", "Player"},
           {"tag", "Player"},
           {"position", {20, 0, 0}},
           {"components",
            {{{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}}}},
             {{"type", "CapsuleCollider"},
              {"fields", {{"radius", 0.3}, {"height", 1.8}, {"center", {0, 0.9, 0}}}}}}},
           {"children",
            {{{"name", "Camera"},
              {"position", {0, 1.7, 0}},
              {"children",
               {{{"id", "rain"},
                 {"name", "Rain"},
                 {"position", {0, 6, 0}},
                 {"components", {{{"type", "ParticleSystem"}, {"fields", {{"loop", true}}}}}}}}}}}}}}}};
}

// The rainy street after its first frame, so the zone has already had its start and the clock
// reads 1/64 s.
struct Street {
    Stage s;
    explicit Street(bool outdoor = true, double wetM = 0.8, double wetS = 0.7) {
        s.open(rainyStreet(outdoor, wetM, wetS));
        s.step();
    }
    render::ParticleSystem& rain() { return s.comp<render::ParticleSystem>("Rain"); }
    game::setpieces::RainMaterialParameter& wet() {
        return s.comp<game::setpieces::RainMaterialParameter>("RainMaterialParameterControl");
    }
    // The -1 fallback marks a property that the material does not have; the ramps stay far from
    // it, so it cannot be mistaken for a dry surface.
    float metallic() {
        return s.comp<render::MeshRenderer>("Street").material()->getFloat("_Metallic", -1.0f);
    }
    float smoothness() {
        return s.comp<render::MeshRenderer>("Street").material()->getFloat("_Glossiness", -1.0f);
    }
    // Places the player directly, without travel in between. The zone notices during the steps
    // that follow, so callers step before they check.
    void moveTo(glm::vec3 p) { s.obj("Player").transform().setPosition(p); }
};

TEST(Rain, AnOutdoorZoneStopsTheRainWhenItStartsAndRainsWhileThePlayerIsIn) {
    Street st;
    EXPECT_FALSE(st.rain().isPlaying()) << "stopped by the zone at start";
    st.s.step(32);
    EXPECT_FALSE(st.rain().isPlaying());
    EXPECT_FALSE(st.wet().Rainy);

    st.moveTo({1, 0, 0});
    // Two steps are needed: the first one registers the entry, and the rain starts with the next.
    st.s.step(2);
    EXPECT_TRUE(st.rain().isPlaying());
    EXPECT_TRUE(st.wet().Rainy);
    // The rain rides on the player's camera: it is over the player wherever they are.
    EXPECT_NEAR(glm::distance(st.s.obj("Rain").transform().position(), glm::vec3(1, 7.7f, 0)), 0.0f, 1e-4f);

    st.moveTo({30, 0, 0});
    st.s.step(2);
    EXPECT_FALSE(st.rain().isPlaying());
    EXPECT_FALSE(st.wet().Rainy);
}

// At 0.05 per second ten seconds give 0.5, below the targets 0.8 and 0.7, so neither limit
// interferes with measuring the rate.
TEST(Rain, TenSecondsInTheRainWetTheStreetToAHalfAndItDriesAtTheSameRate) {
    Street st;
    const double inAt = st.s.now();
    st.moveTo({0, 0, 0});
    st.s.runUntil(inAt + 10.0);
    st.moveTo({30, 0, 0});
    st.s.step();
    const double outAt = st.s.now();
    // 0.05 per second in the zone: rain from the second step inside (the first one is the
    // entry), one frame's drying already in the step that saw the player leave.
    EXPECT_NEAR(st.wet().TimeParam_Metalic, 0.5f, 3 * kDt / 20.0f);
    EXPECT_NEAR(st.wet().TimeParam_Smooth, 0.5f, 3 * kDt / 20.0f);
    EXPECT_NEAR(st.metallic(), st.wet().TimeParam_Metalic, 1e-6f);
    EXPECT_NEAR(st.smoothness(), st.wet().TimeParam_Smooth, 1e-6f);

    // Drying is measured from the value actually reached, which keeps the entry and exit frames
    // out of this stricter check: four seconds take away 0.2.
    const float peak = st.wet().TimeParam_Metalic;
    st.s.runUntil(outAt + 4.0);
    EXPECT_NEAR(st.wet().TimeParam_Metalic, peak - 0.05f * 4.0f, 1e-4f);
    // Drying from 0.5 takes ten seconds, so after twelve the value has met its lower limit and can
    // be compared exactly.
    st.s.runUntil(outAt + 12.0);
    EXPECT_EQ(st.wet().TimeParam_Metalic, 0.0f) << "limited to the dry value";
    // Written before the limit: at rest the material shows one frame's step past the dry value.
    EXPECT_NEAR(st.metallic(), -kDt / 20.0f, 1e-7f);
}

// The low targets are reached after about 6 s (0.3) and 4 s (0.2), so at 20 s both values have
// long been held at their limits. The material is written before the limit is applied and shows
// one more frame of ramp, 1/64 * 0.05 or about 0.0008.
TEST(Rain, AtRestTheWetValuesStopAtTheirTargetsAndTheMaterialShowsOneStepBeyond) {
    Street st(true, 0.3, 0.2);
    st.moveTo({0, 0, 0});
    st.s.runUntil(20.0);
    EXPECT_EQ(st.wet().TimeParam_Metalic, 0.3f);
    EXPECT_EQ(st.wet().TimeParam_Smooth, 0.2f);
    EXPECT_NEAR(st.metallic(), 0.3f + kDt / 20.0f, 1e-6f);
    EXPECT_NEAR(st.smoothness(), 0.2f + kDt / 20.0f, 1e-6f);
}

TEST(Rain, AnIndoorZoneRainsButLeavesTheSurfacesDry) {
    Street st(false);
    EXPECT_TRUE(st.rain().isPlaying()) << "only outdoor zones stop the rain when they start";
    // The second visit shows that entering starts the rain again after leaving has stopped it.
    for (int visit = 0; visit < 2; ++visit) {
        st.moveTo({0, 0, 0});
        st.s.step(64);
        EXPECT_TRUE(st.rain().isPlaying());
        st.moveTo({30, 0, 0});
        st.s.step(2);
        EXPECT_FALSE(st.rain().isPlaying());
    }
    // The zone holds a reference to the control, yet two one-second visits leave Rainy off and the
    // ramp at zero.
    EXPECT_FALSE(st.wet().Rainy);
    EXPECT_EQ(st.wet().TimeParam_Metalic, 0.0f);
}

// ---- shadows and terrain ---------------------------------------------------------------------------

TEST(ShadowDistance, SetsTheLevelsShadowDistanceWhenCreated) {
    // The first pair leaves the field out and expects the default of 2000; the second sets it to
    // 600.
    for (auto [fields, want] :
         {std::pair{json::object(), 2000.0f}, std::pair{json{{"shadowDistance", 600}}, 600.0f}}) {
        Stage s;
        s.open(oneObject(
            {{"name", "Look"}, {"components", {{{"type", "ShadowDistance"}, {"fields", fields}}}}}));
        // No step has run since open, so the component must have set the distance while it was
        // being created.
        EXPECT_EQ(s.world.service<app::Application>().shadowDistance(), want) << "before the first frame";
    }
}

} // namespace
} // namespace hm
