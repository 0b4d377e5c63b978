// The helicopter: the gunner's ticks and bursts, the projectiles' flight, strikes and life, and
// the smooth look-ats that aim it (and the big zombie's pivots).

#include "game/setpieces/CopterBulletsExplosions.hpp"
#include "game/setpieces/CopterLogic.hpp"
#include "game/setpieces/SmoothLookAT.hpp"
#include "game/setpieces/SmoothLookAT1.hpp"
#include "tests/game/setpieces/SetpiecesFixture.hpp"

#include <glm/gtx/vector_angle.hpp>

namespace hm {
namespace {

using game::setpieces::CopterLogic;
using nlohmann::json;
using test::setpieces::frames;
using test::setpieces::kDt;
using test::setpieces::Stage;

// ---- the gunner -------------------------------------------------------------------------------

// The gunner with two muzzles, 1 m either side, and `templates` projectile templates
// "Rocket0".."Rocket<n-1>" (plain objects: nothing moves them).
json gunner(int templates) {
    // Both start as explicit empty containers so that the scene gets {} and [] rather than null
    // when `templates` is 0. With 2, `tmpl` holds Rocket0 and Rocket1 and `bullets` is
    // "template:Rocket0", "template:Rocket1", so a bullet index equals the number in the name.
    json tmpl = json::object(), bullets = json::array();
    for (int i = 0; i < templates; ++i) {
        const std::string name = "Rocket" + std::to_string(i);
        tmpl[name] = {{"name", name}};
        bullets.push_back("template:" + name);
    }
    // The copter has no position and so sits at the origin, which lets the tests tell a muzzle by
    // the sign of its world x. The opposite 10 degree yaws make the two poses differ in rotation
    // too.
    return {
        {"scene", "Sky"},
        {"templates", tmpl},
        {"objects",
         {{{"name", "Copter"},
           {"components",
            {{{"type", "CopterLogic"}, {"fields", {{"Spawners", {"@m0", "@m1"}}, {"Bullets", bullets}}}}}},
           {"children",
            {{{"id", "m0"}, {"name", "Muzzle_L"}, {"position", {-1, 0, 0}}, {"rotation", {0, 10, 0}}},
             {{"id", "m1"}, {"name", "Muzzle_R"}, {"position", {1, 0, 0}}, {"rotation", {0, -10, 0}}}}}}}}};
}

// `at` is the stage time after the step in which the projectile was first seen, so it is exact to
// one step.
struct Shot {
    double at;
    std::string name;
    int muzzle; // 0 left, 1 right, by position
};

// `ticks` and `tickBursts` run in parallel: entry i of both describes the same tick.
struct GunnerRun {
    std::vector<double> ticks;
    std::vector<bool> tickBursts; // whether each tick started a burst
    std::vector<Shot> shots;
};

// Steps the stage and infers events from the gunner's public state and the scene's roots.
// `seconds` is an absolute stage time, not a duration, so steps taken before the call count toward
// it.
GunnerRun runGunner(Stage& s, double seconds) {
    GunnerRun r;
    auto& gun = s.comp<CopterLogic>("Copter");
    std::size_t seen = 0;
    float lastTimer = 0.0f;
    while (s.now() < seconds) {
        s.step();
        // The timer grows between ticks and falls back at one, so a drop marks the tick: 2.98
        // followed by 0.0 records one, 2.96 followed by 2.98 does not. BulletType has to be read
        // in the same step, before a later tick draws again.
        if (gun.RandomSpawnerTime < lastTimer) {
            r.ticks.push_back(s.now());
            r.tickBursts.push_back(gun.BulletType == 0);
        }
        lastTimer = gun.RandomSpawnerTime;
        // The raw pointers are collected afresh after each step and used within this pass.
        std::vector<core::SceneObject*> roots;
        for (const auto& o : s.world.activeScene()->roots())
            roots.push_back(o.get());
        // `seen` carries over between steps, so each root is looked at once. This relies on new
        // roots being appended and none being removed, which holds here because these rockets are
        // plain objects with no lifetime. The prefix test skips the copter itself.
        for (; seen < roots.size(); ++seen) {
            core::SceneObject* o = roots[seen];
            if (o->name().rfind("Rocket", 0) != 0) continue;
            r.shots.push_back({s.now(), o->name(), o->transform().position().x > 0 ? 1 : 0});
        }
    }
    return r;
}

TEST(CopterLogic, WithOneTemplateEveryTickStartsABurst) {
    Stage s;
    s.open(gunner(1));
    const GunnerRun r = runGunner(s, 120.0);
    // Holds for any draw: a first tick at 9 s and gaps of 4 s still give about 28 ticks in 120 s.
    // It also guards the index below.
    ASSERT_GE(r.ticks.size(), 25u);
    // The first tick 5 to 9 whole seconds in, then every 2 to 4 (a frame late at most).
    EXPECT_GE(r.ticks[0], 5.0);
    EXPECT_LE(r.ticks[0], 9.0 + kDt);
    EXPECT_NEAR(r.ticks[0], std::round(r.ticks[0]), kDt + 1e-9);
    std::set<long> gaps;
    for (std::size_t i = 1; i < r.ticks.size(); ++i) {
        const double gap = r.ticks[i] - r.ticks[i - 1];
        EXPECT_GE(gap, 2.0 - 1e-9) << i;
        EXPECT_LE(gap, 4.0 + kDt) << i;
        gaps.insert(std::lround(gap));
    }
    // Set equality checks two things: each of the three lengths turned up, and no other did.
    // Rounding first absorbs the frame a tick may be late.
    EXPECT_EQ(gaps, (std::set<long>{2, 3, 4}));
    for (bool burst : r.tickBursts)
        EXPECT_TRUE(burst);
    // Every burst is 1 to 3 shots; all of them come from the only template.
    ASSERT_FALSE(r.shots.empty());
    for (const Shot& shot : r.shots)
        EXPECT_EQ(shot.name, "Rocket0");
}

TEST(CopterLogic, WithFourTemplatesOneTickInFourStartsABurstOfTemplateZero) {
    Stage s(11);
    s.open(gunner(4));
    const GunnerRun r = runGunner(s, 1800.0);
    // With gaps averaging 3 s, 1800 s gives about 600 ticks. That many keeps the random share of
    // bursts near a quarter, well inside the 0.05 tolerance.
    ASSERT_GT(r.ticks.size(), 500u);
    const auto bursts = std::count(r.tickBursts.begin(), r.tickBursts.end(), true);
    const double share = static_cast<double>(bursts) / static_cast<double>(r.ticks.size());
    EXPECT_NEAR(share, 0.25, 0.05);
    ASSERT_FALSE(r.shots.empty());
    for (const Shot& shot : r.shots)
        EXPECT_EQ(shot.name, "Rocket0") << "a burst fires the template drawn at its tick";
}

TEST(CopterLogic, AThreeShotFirstBurstFiresFromMuzzles1Then0Then1AFifthOfASecondApart) {
    Stage s;
    s.open(gunner(1));
    // One step lets the component start and make its own draw first; a value set earlier could be
    // overwritten by it.
    s.step();
    auto& gun = s.comp<CopterLogic>("Copter");
    gun.MaxBullets = 3; // as drawn at start, one time in three
    // The first tick comes by about 9 s and its third shot 0.6 s later, so 10 s covers the whole
    // first burst. Later bursts may also fall in the window, hence "at least 3" and checks on the
    // first three alone.
    const GunnerRun r = runGunner(s, 10.0);
    ASSERT_GE(r.shots.size(), 3u);
    EXPECT_EQ(r.shots[0].muzzle, 1);
    EXPECT_EQ(r.shots[1].muzzle, 0);
    EXPECT_EQ(r.shots[2].muzzle, 1);
    EXPECT_NEAR(r.shots[1].at - r.shots[0].at, 0.2, kDt);
    EXPECT_NEAR(r.shots[2].at - r.shots[1].at, 0.2, kDt);
    EXPECT_NEAR(r.shots[0].at, r.ticks.at(0) + 0.2, kDt) << "the first shot 0.2 s after the tick";
    // Between bursts the firing flag is down and the count is back at zero, ready for the next
    // one.
    EXPECT_FALSE(gun.SpawnRockets);
    EXPECT_EQ(gun.countBullets, 0);
    // Each shot leaves with its muzzle's pose.
    const auto& roots = s.world.activeScene()->roots();
    for (const auto& o : roots) {
        if (o->name() != "Rocket0") continue;
        const core::SceneObject& muzzle = s.obj(o->transform().position().x > 0 ? "Muzzle_R" : "Muzzle_L");
        EXPECT_NEAR(glm::distance(o->transform().position(), muzzle.transform().position()), 0.0f, 1e-5f);
        // A quaternion and its negative are the same rotation, hence the absolute value. The other
        // muzzle, 20 degrees away, would give about 0.985 and fail.
        EXPECT_NEAR(std::fabs(glm::dot(o->transform().rotation(), muzzle.transform().rotation())), 1.0f,
                    1e-6f);
    }
}

// ---- the projectile ---------------------------------------------------------------------------

// A projectile at the origin flying along +Z through a row of 1 m boxes, and its explosion.
json range(const json& targets) {
    // The projectile is element 0 of the list, and callers rely on that to move or turn it. The
    // explosion is a bare named object, so it stays where it was spawned and can be counted
    // afterwards.
    json objects = {
        {{"name", "Projectile"},
         {"components",
          {{{"type", "CopterBulletsExplosions"}, {"fields", {{"ExploPref", "template:Boom"}}}}}}}};
    for (const auto& t : targets)
        objects.push_back(t);
    return {{"scene", "Range"}, {"templates", {{"Boom", {{"name", "Boom"}}}}}, {"objects", objects}};
}

// The box is centred on `z`, so a projectile coming along +Z meets it half a metre earlier: a box
// at 100 is struck at 99.5.
json box(const std::string& name, const std::string& tag, float z, bool trigger = false) {
    return {{"name", name},
            {"tag", tag},
            {"position", {0, 0, z}},
            {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", trigger}}}}}}};
}

TEST(CopterBulletsExplosions, FliesAt300MetresASecondAndIsGoneAfterFourSeconds) {
    Stage s;
    s.open(range(json::array()));
    // 64 steps make up the one second in which 300 m are covered.
    s.step(64);
    EXPECT_NEAR(s.obj("Projectile").transform().position().z, 300.0f, 0.01f);
    s.runUntil(4.0);
    EXPECT_NE(s.maybe("Projectile"), nullptr);
    s.step(2);
    EXPECT_EQ(s.maybe("Projectile"), nullptr);
}

TEST(CopterBulletsExplosions, ExplodesAtEachEnemyOrExplosItStrikesAndFliesOnThroughTheRest) {
    Stage s;
    s.open(
        range({box("Zombie1", "Enemy", 100), box("Wall", "Untagged", 250), box("Zombie2", "Enemy", 400),
               box("Rock", "Explos", 700), box("Zone", "Enemy", 850, true), box("Player", "Player", 1000)}));
    // In 4 s the projectile covers 1200 m, past the last box at 1000, so a missing explosion means
    // the box was ignored, not that it was out of reach.
    s.runUntil(4.0);
    std::vector<glm::vec3> booms;
    for (const auto& o : s.world.activeScene()->roots())
        if (o->name() == "Boom") booms.push_back(o->transform().position());
    ASSERT_EQ(booms.size(), 3u) << "two Enemy, one Explos; no wall, no trigger, no player";
    const float faces[] = {99.5f, 399.5f, 699.5f};
    // Comparing by index relies on the roots keeping spawn order, which is the order in which the
    // boxes are struck.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(booms[i].z, faces[i], 0.01f) << "where it struck, on the near face";
        EXPECT_NEAR(booms[i].x, 0.0f, 1e-4f);
    }
    // Must be read before the next two steps, since the projectile and its component are gone
    // after them.
    EXPECT_EQ(s.comp<game::setpieces::CopterBulletsExplosions>("Projectile").strikes(), 3);
    s.step(2);
    EXPECT_EQ(s.maybe("Projectile"), nullptr) << "the strikes do not end it; only its 4 s do";
}

TEST(CopterBulletsExplosions, TheExplosionTakesTheProjectilesRotation) {
    Stage s;
    // The box now sits at the origin and the projectile comes from x = -50, so the near face is at
    // x = -0.5. Sixteen steps cover 75 m, enough to reach it.
    json doc = range(json::array({box("Zombie", "Enemy", 0)}));
    doc["objects"][0]["position"] = {-50, 0, 0};
    doc["objects"][0]["rotation"] = {0, 90, 0}; // flying along +X
    s.open(doc);
    s.step(16);
    auto* boom = s.maybe("Boom");
    ASSERT_NE(boom, nullptr);
    EXPECT_NEAR(boom->transform().position().x, -0.5f, 0.01f);
    EXPECT_NEAR(std::fabs(glm::dot(boom->transform().rotation(), core::Transform::fromEuler({0, 90, 0}))),
                1.0f, 1e-5f);
}

// ---- look-at ----------------------------------------------------------------------------------

struct LookCase {
    // Used as the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    json component;     // the look-at component on "Looker" (at the origin, facing +Z)
    glm::vec3 player;   // where "Player" stands; NaN x: there is no "Player"
    glm::vec3 expected; // the forward it settles at
};

// googletest finds this by argument lookup and prints the name on failure instead of the struct's
// raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

class LookAt : public ::testing::TestWithParam<LookCase> {};

const glm::vec3 kNoPlayer{std::numeric_limits<float>::quiet_NaN(), 0, 0};

glm::vec3 yawed(float degrees) {
    return {std::sin(glm::radians(degrees)), 0.0f, std::cos(glm::radians(degrees))};
}

// "Other" stands behind the looker and "Beacon" to its left in every case, so turning to the wrong
// object ends in a visibly wrong direction.
TEST_P(LookAt, SettlesFacingItsTarget) {
    const LookCase& c = GetParam();
    json objects = {{{"name", "Looker"}, {"components", {c.component}}},
                    {{"id", "other"}, {"name", "Other"}, {"position", {0, 0, -10}}},
                    {{"name", "Beacon"}, {"position", {-10, 0, 0}}}};
    // NaN compares unequal even to itself, so the marker has to be tested with isnan.
    if (!std::isnan(c.player.x))
        objects.push_back({{"name", "Player"}, {"position", {c.player.x, c.player.y, c.player.z}}});
    Stage s;
    s.open(json{{"scene", "Look"}, {"objects", objects}});
    s.runUntil(5.0);
    const glm::vec3 f = s.obj("Looker").transform().forward();
    EXPECT_NEAR(glm::distance(f, glm::normalize(c.expected)), 0.0f, 1e-3f)
        << "forward (" << f.x << ", " << f.y << ", " << f.z << ")";
}

// In the copter case a Player is present on +X, yet the looker must settle on -Z, toward its
// preset target. In the tall-target case the player's yaw is 0, so just the offset remains and the
// 8 m of height must not tilt the pivot.
INSTANTIATE_TEST_SUITE_P(
    SmoothLookAT, LookAt,
    ::testing::Values(
        LookCase{"DefaultFacesThePlayer", {{"type", "SmoothLookAT"}}, {10, 5, 0}, {10, 5, 0}},
        LookCase{"CopterKeepsTheSceneTarget",
                 {{"type", "SmoothLookAT"}, {"fields", {{"copter", true}, {"targetObj", "@other"}}}},
                 {10, 0, 0},
                 {0, 0, -1}},
        LookCase{"ByAnotherName",
                 {{"type", "SmoothLookAT"}, {"fields", {{"GO_Name", "Beacon"}}}},
                 {10, 0, 0},
                 {-1, 0, 0}},
        LookCase{"BigZombieTurnsLevelWithItsOffset",
                 {{"type", "SmoothLookAT"}, {"fields", {{"BigZombie", true}}}},
                 {10, 0, 0},
                 yawed(90.0f - 15.05f)},
        LookCase{"BigZombieStaysLevelBelowATallTarget",
                 {{"type", "SmoothLookAT"}, {"fields", {{"BigZombie", true}}}},
                 {0, 8, 10},
                 yawed(-15.05f)},
        LookCase{"NoTargetHoldsStill", {{"type", "SmoothLookAT"}}, kNoPlayer, {0, 0, 1}},
        LookCase{"OneAboutTheVerticalOnly",
                 {{"type", "SmoothLookAT1"}, {"fields", {{"targetObj", "@other"}}}},
                 kNoPlayer,
                 {0, 0, -1}},
        LookCase{"OneFree",
                 {{"type", "SmoothLookAT1"}, {"fields", {{"targetObj", "@other"}, {"Free", true}}}},
                 kNoPlayer,
                 {0, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The turn decays geometrically and not at a constant rate. At 64 steps a second, speed 5 leaves 1
// - 5/64 of the angle each step: 90, 82.97, 76.49 degrees; speed 2 leaves 87.19 after the first.
TEST(SmoothLookAT, EachPhysicsStepTakesStepTimesSpeedOfTheTurnLeft) {
    for (int speed : {5, 2}) {
        Stage s;
        s.open(json{{"scene", "Look"},
                    {"objects",
                     {{{"name", "Looker"},
                       {"components", {{{"type", "SmoothLookAT"}, {"fields", {{"speed", speed}}}}}}},
                      {{"name", "Player"}, {"position", {10, 0, 0}}}}}});
        auto angleLeft = [&] {
            return glm::degrees(glm::angle(s.obj("Looker").transform().forward(), glm::vec3(1, 0, 0)));
        };
        float left = angleLeft();
        ASSERT_NEAR(left, 90.0f, 1e-3f);
        for (int i = 0; i < 10; ++i) {
            s.step();
            const float now = angleLeft();
            EXPECT_NEAR(now, left * (1.0f - kDt * static_cast<float>(speed)), 1e-2f) << "speed " << speed;
            // Carrying the measured angle forward checks each step on its own, so small errors do
            // not add up over the ten.
            left = now;
        }
    }
}

// The target is 45 degrees up. A level target would give the same result in both modes, so height
// is what separates them: free settles on (1, 1, 0) normalized, level on (1, 0, 0).
TEST(SmoothLookAT1, FreeTurnsTowardATargetAboveAndLevelDoesNot) {
    for (bool free : {false, true}) {
        Stage s;
        s.open(json{{"scene", "Look"},
                    {"objects",
                     {{{"name", "Looker"},
                       {"components",
                        {{{"type", "SmoothLookAT1"}, {"fields", {{"targetObj", "@high"}, {"Free", free}}}}}}},
                      {{"id", "high"}, {"name", "High"}, {"position", {10, 10, 0}}}}}});
        s.runUntil(5.0);
        const glm::vec3 f = s.obj("Looker").transform().forward();
        const glm::vec3 want = free ? glm::normalize(glm::vec3(1, 1, 0)) : glm::vec3(1, 0, 0);
        EXPECT_NEAR(glm::distance(f, want), 0.0f, 1e-3f) << "Free " << free;
    }
}

} // namespace
} // namespace hm
