// The naval battle: broadsides and their locks, the enemy ships' routes and fire, hits on the
// ships' hit zones, energy and sinking, the balls and the cannon sounds — on small ships built
// for each case — and the shipped level played through two input scripts: one where the player
// sinks an enemy, one where the player's ship goes down and the game-over panel leads back to
// the menu.

#include "engine/catalogue/Catalogue.hpp"
#include "engine/catalogue/CatalogueData.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/web/AssetBundle.hpp"
#include "engine/web/Sha256.hpp"
#include "game/setpieces/CannonsManager.hpp"
#include "game/setpieces/EnemyMove.hpp"
#include "game/setpieces/ShipManager.hpp"
#include "tests/engine/web/TestServers.hpp"
#include "tests/game/setpieces/SetpiecesFixture.hpp"

#include <glm/gtx/vector_angle.hpp>

namespace hm {
namespace {

using game::setpieces::CannonsManager;
using game::setpieces::EnemyMove;
using game::setpieces::ShipManager;
using nlohmann::json;
using test::setpieces::frames;
using test::setpieces::kDt;
using test::setpieces::Stage;

json vec(glm::vec3 v) {
    return {v.x, v.y, v.z};
}

// A cannon as ships carry them: the muzzle 1 m ahead, the aim point 10 m ahead and `rise` up.
json cannon(const std::string& id, glm::vec3 at, float rise = 0.0f) {
    return {{"id", id},
            {"name", id},
            {"position", vec(at)},
            {"children",
             {{{"name", "CannonEnd"}, {"position", {0, 0, 1}}},
              {{"name", "FireDirection"}, {"position", {0, rise, 10}}}}}};
}

// Templates shared by the cases: an empty muzzle flash (kept, so flashes count broadsides) and
// a weightless ball of 2 kg.
json templates() {
    return {{"Flash", {{"name", "Flash"}}},
            {"Ball",
             {{"name", "Ball"},
              {"components",
               {{{"type", "Rigidbody"}, {"fields", {{"mass", 2}, {"useGravity", false}}}},
                {{"type", "SphereCollider"}, {"fields", {{"radius", 0.1}}}},
                {{"type", "CannonBall"}}}}}},
            {"Boom", {{"name", "Boom"}}}};
}

json sceneOf(const json& objects) {
    return {{"scene", "Sea"},
            {"assets", {{"audio:Boom", {{"length", 1.0}}}}},
            {"templates", templates()},
            {"objects", objects}};
}

// The player's ship: `count` cannons in a row along +X, each aiming `i` metres higher than the
// last, a fire button, and the ship's energy.
json playerShip(int count, int energy = 100) {
    json cannons = json::array(), list = json::array();
    for (int i = 0; i < count; ++i) {
        const std::string id = "c" + std::to_string(i);
        cannons.push_back(cannon(id, {2.0f * static_cast<float>(i), 0.0f, 0.0f}, static_cast<float>(i)));
        list.push_back("@" + id);
    }
    return {{"id", "ship"},
            {"name", "Ship"},
            {"components",
             {{{"type", "ShipManager"}, {"fields", {{"energy", energy}}}},
              {{"type", "CannonsManager"},
               {"fields",
                {{"MuzzleFlash", "template:Flash"},
                 {"CannonBallPref", "template:Ball"},
                 {"Cannons", list},
                 {"FireRightCannons", "@fire/Button"}}}}}},
            {"children", cannons}};
}

json fireButton() {
    return {{"id", "fire"},
            {"name", "Fire"},
            {"components",
             {{{"type", "Button"},
               {"fields",
                {{"onClick", {{{"target", "@ship/CannonsManager"}, {"method", "fireRightCannons"}}}}}}}}}};
}

std::vector<core::SceneObject*> named(Stage& s, std::string_view name) {
    std::vector<core::SceneObject*> out;
    s.world.forEachActiveObject([&](core::SceneObject& o) {
        if (o.name() == name) out.push_back(&o);
    });
    return out;
}

// ---- broadsides ----------------------------------------------------------------------------------

TEST(Broadside, EveryCannonFiresInListOrderWithItsMuzzleEffectTurnedBySide) {
    Stage s;
    s.open(sceneOf({playerShip(12), fireButton()}));
    s.step();
    auto& guns = s.comp<CannonsManager>("Ship");
    guns.fireRightCannons();

    const auto flashes = named(s, "Flash");
    const auto balls = named(s, "Ball");
    ASSERT_EQ(flashes.size(), 12u);
    ASSERT_EQ(balls.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE("cannon " + std::to_string(i));
        const glm::vec3 muzzle{2.0f * static_cast<float>(i), 0.0f, 1.0f};
        EXPECT_NEAR(glm::distance(flashes[i]->transform().position(), muzzle), 0.0f, 1e-4f);
        const float roll = i <= 8 ? -90.0f : 90.0f;
        const glm::quat want = core::Transform::fromEuler({0.0f, 0.0f, roll});
        EXPECT_NEAR(std::fabs(glm::dot(flashes[i]->transform().rotation(), want)), 1.0f, 1e-5f);
        // The ball starts at the muzzle and faces the aim point.
        const glm::vec3 aim{2.0f * static_cast<float>(i), static_cast<float>(i), 10.0f};
        EXPECT_NEAR(glm::distance(balls[i]->transform().position(), muzzle), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::angle(balls[i]->transform().forward(), glm::normalize(aim - muzzle)), 0.0f, 1e-3f);
    }
    EXPECT_EQ(guns.CannonBall.get(), balls.back());
    EXPECT_EQ(guns.CannonEnd.get(), s.obj("c11").findChild("CannonEnd"));
    EXPECT_EQ(guns.FireDirection.get(), s.obj("c11").findChild("FireDirection"));

    // One push of 4500 N over one physics step: 4500 / 2 kg × 1/64 s along the ball's forward.
    s.step();
    for (auto* ball : balls) {
        const glm::vec3 v = ball->getComponent<physics::Rigidbody>()->velocity();
        EXPECT_NEAR(glm::length(v), 4500.0f / 2.0f * kDt, 0.05f);
        EXPECT_NEAR(glm::angle(glm::normalize(v), ball->transform().forward()), 0.0f, 1e-3f);
    }
}

TEST(Broadside, ACannonWithoutItsMuzzleOrAimPointIsSkipped) {
    Stage s;
    json ship = playerShip(2);
    ship["children"].push_back({{"id", "bare"}, {"name", "Bare"}});
    ship["components"][1]["fields"]["Cannons"] = {"@c0", "@bare", "@c1"};
    s.open(sceneOf({ship, fireButton()}));
    s.step();
    s.comp<CannonsManager>("Ship").fireRightCannons();
    EXPECT_EQ(named(s, "Ball").size(), 2u);
    EXPECT_EQ(
        s.count("broadside: cannon 'Bare' has no \"CannonEnd\" or \"FireDirection\" child; it does not fire"),
        1);
}

struct Timeline {
    Stage s;
    Timeline() {
        s.open(sceneOf({playerShip(2), fireButton()}));
        s.step();
    }
    CannonsManager& guns() { return s.comp<CannonsManager>("Ship"); }
    ui::Button& button() { return s.comp<ui::Button>("Fire"); }
    int balls() { return static_cast<int>(named(s, "Flash").size()) / 2; }
    void pressSpace() {
        s.input().pressKey("space");
        s.step();
        s.input().releaseKey("space");
    }
};

TEST(Broadside, TheButtonIsLockedForTenSecondsAfterEachBroadside) {
    Timeline t;
    const double fired = t.s.now();
    ASSERT_TRUE(t.button().press());
    EXPECT_EQ(t.balls(), 1);
    EXPECT_FALSE(t.guns().canShootRightCannons);
    EXPECT_FALSE(t.button().interactable);

    t.s.runUntil(fired + 5.0);
    EXPECT_FALSE(t.button().press()) << "a locked button does not click";
    t.guns().fireRightCannons(); // and a direct call is refused too
    EXPECT_EQ(t.balls(), 1);

    t.s.runUntil(fired + 10.0 - 2 * kDt);
    EXPECT_FALSE(t.button().interactable);
    t.s.runUntil(fired + 10.0 + kDt);
    EXPECT_TRUE(t.button().interactable);
    EXPECT_TRUE(t.guns().canShootRightCannons);
    ASSERT_TRUE(t.button().press());
    EXPECT_EQ(t.balls(), 2);
}

TEST(Broadside, SpaceFiresThroughTheLockAndStartsASecondOne) {
    Timeline t;
    const double fired = t.s.now();
    ASSERT_TRUE(t.button().press());
    t.s.runUntil(fired + 3.0);
    t.s.world.log().clearCaptured();
    t.pressSpace();
    EXPECT_EQ(t.balls(), 2) << "space fires at once, lock or not";
    EXPECT_EQ(t.s.count("space key was pressed"), 1);
    EXPECT_FALSE(t.button().interactable);

    // The first lock still ends 10 s after the first broadside, whatever came since.
    t.s.runUntil(fired + 10.0 + kDt);
    EXPECT_TRUE(t.button().interactable);
    EXPECT_TRUE(t.guns().canShootRightCannons);
    t.s.runUntil(fired + 13.0 + 2 * kDt);
    EXPECT_TRUE(t.button().interactable);
    EXPECT_EQ(t.balls(), 2);
}

TEST(Broadside, TheFireControlDoesNotLookAtTheShipsEnergy) {
    Stage s;
    s.open(sceneOf({playerShip(2, 0), fireButton()}));
    s.step(3);
    ASSERT_LE(s.comp<ShipManager>("Ship").energy, 0);
    s.comp<CannonsManager>("Ship").fireRightCannons();
    EXPECT_EQ(named(s, "Ball").size(), 2u);
}

// ---- the enemy ships -------------------------------------------------------------------------------

json waypoint(const std::string& id, glm::vec3 at) {
    return {{"id", id}, {"name", id}, {"position", vec(at)}};
}

json enemy(const json& entry, const json& battle, int energy = 100) {
    return {{"id", "enemy"},
            {"name", "Enemy"},
            {"components",
             {{{"type", "ShipManager"}, {"fields", {{"energy", energy}}}},
              {{"type", "EnemyMove"},
               {"fields",
                {{"EntryWaypoints", entry},
                 {"BattleWaypoints", battle},
                 {"MuzzleFlash", "template:Flash"},
                 {"CannonBallPref", "template:Ball"},
                 {"Cannons", {"@gun"}}}}}}},
            {"children", {cannon("gun", {3.0f, 0.0f, 0.0f})}}};
}

struct Voyage {
    std::vector<std::string> targets; // each new target, in order
    std::vector<double> broadsides;   // game time of each
    std::vector<float> speeds;        // per frame
    std::vector<bool> entry;          // per frame
};

Voyage sail(Stage& s, double seconds) {
    Voyage v;
    auto& ship = s.comp<EnemyMove>("Enemy");
    std::size_t flashes = 0;
    while (s.now() < seconds) {
        s.step();
        const std::string name = ship.target ? ship.target->name() : "";
        if (v.targets.empty() || v.targets.back() != name) v.targets.push_back(name);
        if (auto n = named(s, "Flash").size(); n > flashes) {
            flashes = n;
            v.broadsides.push_back(s.now());
        }
        v.speeds.push_back(ship.speed());
        v.entry.push_back(ship.entry);
    }
    return v;
}

TEST(EnemyShip, SailsTheEntryRouteOnceThenLoopsTheBattleRouteFiringEveryTenSeconds) {
    Stage s;
    s.open(sceneOf({waypoint("E0", {0, 0, 30}), waypoint("E1", {30, 0, 30}), waypoint("E2", {30, 0, 60}),
                    waypoint("B0", {30, 0, 66}), waypoint("B1", {36, 0, 66}), waypoint("B2", {36, 0, 60}),
                    enemy({"@E0", "@E1", "@E2"}, {"@B0", "@B1", "@B2"})}));
    const Voyage v = sail(s, 60.0);

    // Entry: 90 m at 15 m/s is 6 s; then laps of 20.5 m at 3 m/s, under 7 s each.
    const std::vector<std::string> expected{"E0", "E1", "E2", "B0", "B1", "B2", "B0", "B1", "B2",
                                            "B0", "B1", "B2", "B0", "B1", "B2", "B0", "B1", "B2",
                                            "B0", "B1", "B2", "B0", "B1", "B2", "B0", "B1", "B2"};
    ASSERT_GE(v.targets.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(v.targets.begin(), v.targets.begin() + expected.size()), expected);

    // The first broadside comes in the frame the entry ends, then one every 10 s.
    const auto battleFrame =
        static_cast<std::size_t>(std::find(v.entry.begin(), v.entry.end(), false) - v.entry.begin());
    ASSERT_LT(battleFrame, v.entry.size());
    ASSERT_GE(v.broadsides.size(), 6u);
    EXPECT_NEAR(v.broadsides[0], static_cast<double>(battleFrame + 1) * kDt, 1e-9);
    EXPECT_NEAR(v.broadsides[0], 6.0, 2 * kDt);
    for (std::size_t i = 1; i < v.broadsides.size(); ++i)
        EXPECT_NEAR(v.broadsides[i] - v.broadsides[i - 1], 10.0, kDt + 1e-9) << i;

    // 15 m/s on the entry route and in the first battle frame, 3 m/s from then on.
    EXPECT_EQ(v.speeds[battleFrame], 15.0f);
    EXPECT_EQ(v.speeds[battleFrame + 1], 3.0f);
    EXPECT_EQ(v.speeds.back(), 3.0f);
}

TEST(EnemyShip, ASingleEntryWaypointTurnsToBattleOnArrivalAndFiresAtOnce) {
    Stage s;
    s.open(sceneOf({waypoint("E0", {0, 0, 15}), waypoint("B0", {0, 0, 30}), enemy({"@E0"}, {"@B0"})}));
    const Voyage v = sail(s, 1.5);
    EXPECT_EQ(v.targets, (std::vector<std::string>{"E0", "B0"}));
    ASSERT_EQ(v.broadsides.size(), 1u);
    EXPECT_NEAR(v.broadsides[0], 1.0, 2 * kDt) << "15 m at 15 m/s";
}

TEST(EnemyShip, ASingleBattleWaypointKeepsTheShipThereFiringEveryTenSeconds) {
    Stage s;
    s.open(sceneOf({waypoint("E0", {0, 0, 15}), waypoint("B0", {0, 0, 18}), enemy({"@E0"}, {"@B0"})}));
    const Voyage v = sail(s, 45.0);
    EXPECT_EQ(v.targets, (std::vector<std::string>{"E0", "B0"}));
    EXPECT_NEAR(glm::distance(s.obj("Enemy").transform().position(), glm::vec3(0, 0, 18)), 0.0f, 1e-4f);
    EXPECT_EQ(s.comp<EnemyMove>("Enemy").NextWaypoint, 0);
    ASSERT_EQ(v.broadsides.size(), 5u); // 1 s, 11 s, 21 s, 31 s, 41 s
    EXPECT_NEAR(v.broadsides.back() - v.broadsides.front(), 40.0, 4 * kDt);
}

TEST(EnemyShip, TurnsByAtMostAThousandthOfADegreePerSecondOfGameTimeEachFrame) {
    Stage s;
    // A target abeam: the ship must turn 90 degrees, far more than it can in these frames.
    s.open(sceneOf({waypoint("E0", {200, 0, 0.5f}), waypoint("B0", {200, 0, 0}), enemy({"@E0"}, {"@B0"})}));
    auto& t = s.obj("Enemy").transform();
    auto heading = [&] {
        const glm::vec3 f = t.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    for (int i = 0; i < 300; ++i) {
        const float before = heading();
        s.step();
        const float limit = static_cast<float>(s.now()) * 0.001f;
        ASSERT_NEAR(heading() - before, limit, 2e-4f) << "frame " << i;
    }
    // ... and it sails straight at the target meanwhile, whatever its heading.
    EXPECT_NEAR(t.position().x, 15.0f * 300 * kDt, 0.05f);
}

TEST(EnemyShip, OutOfEnergyItNeitherSailsNorFires) {
    Stage s;
    s.open(sceneOf({waypoint("E0", {0, 0, 15}), waypoint("B0", {0, 0, 300}), enemy({"@E0"}, {"@B0"})}));
    sail(s, 2.0);
    ASSERT_EQ(named(s, "Flash").size(), 1u);
    s.comp<ShipManager>("Enemy").energy = 0;
    const glm::vec3 at = s.obj("Enemy").transform().position();
    sail(s, 25.0);
    EXPECT_EQ(named(s, "Flash").size(), 1u);
    // It stays where it ran out; 5 s later it goes straight down.
    const glm::vec3 now = s.obj("Enemy").transform().position();
    EXPECT_NEAR(now.x, at.x, 1e-4f);
    EXPECT_NEAR(now.z, at.z, 1e-4f);
    EXPECT_LT(now.y, at.y);
}

// ---- energy and sinking ----------------------------------------------------------------------------

struct SinkCase {
    const char* name;
    int energy;
    int hitsToSink; // 0: sinks in its first frame
    int energyLeft;
};

void PrintTo(const SinkCase& c, std::ostream* os) {
    *os << c.name;
}

class Sinking : public ::testing::TestWithParam<SinkCase> {};

TEST_P(Sinking, StartsOnTheHitThatUsesTheEnergyUp) {
    const SinkCase& c = GetParam();
    Stage s;
    s.open(sceneOf(
        {{{"name", "Ship"},
          {"components", {{{"type", "ShipManager"}, {"fields", {{"energy", c.energy}, {"Sunk", "@sunk"}}}}}}},
         {{"id", "sunk"}, {"name", "Sunk"}, {"active", false}}}));
    auto& ship = s.comp<ShipManager>("Ship");
    for (int i = 1; i < c.hitsToSink; ++i) {
        ship.hit();
        s.step();
        ASSERT_FALSE(s.obj("Sunk").activeSelf()) << "after hit " << i;
    }
    if (c.hitsToSink > 0) ship.hit();
    s.step();
    EXPECT_TRUE(s.obj("Sunk").activeSelf());
    EXPECT_EQ(ship.energy, c.energyLeft);
    EXPECT_EQ(s.count("ship hitted"), c.hitsToSink);
}

INSTANTIATE_TEST_SUITE_P(ShipManager, Sinking,
                         ::testing::Values(SinkCase{"Energy100OnTheTenthHit", 100, 10, 0},
                                           SinkCase{"Energy15OnTheSecondHit", 15, 2, -5},
                                           SinkCase{"UnsetEnergyInTheFirstFrame", 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The player's ship, the rig's Game and its two panels.
json playersShipWithGame(int energy) {
    return {
        {{"name", "PlayerShip"},
         {"position", {0, 1, 0}},
         {"components",
          {{{"type", "ShipManager"},
            {"fields", {{"energy", energy}, {"isPlayerShip", true}, {"Sunk", "@sunk"}}}}}}},
        {{"id", "sunk"}, {"name", "Sunk"}, {"active", false}},
        {{"id", "over"}, {"name", "GameOver"}, {"active", false}},
        {{"id", "controls"}, {"name", "Controls"}},
        {{"name", "FPSControllerPlayer"},
         {"components",
          {{{"type", "Game"}, {"fields", {{"GameOverObj", "@over"}, {"GameControllUI", "@controls"}}}}}}}};
}

TEST(ShipManager, SinksFiveSecondsAfterTheEnergyRanOutAndIsGoneNinetyLater) {
    Stage s;
    s.open(sceneOf(playersShipWithGame(10)));
    s.step();
    s.comp<ShipManager>("PlayerShip").hit();
    const double ranOut = s.now();
    s.step();

    s.runUntil(ranOut + 5.0 - kDt);
    EXPECT_FALSE(s.comp<ShipManager>("PlayerShip").sunk);
    EXPECT_EQ(s.obj("PlayerShip").transform().position().y, 1.0f);
    EXPECT_EQ(s.count("GAME OVER"), 0);
    EXPECT_TRUE(s.obj("Controls").activeSelf());

    s.runUntil(ranOut + 5.0 + kDt);
    EXPECT_TRUE(s.comp<ShipManager>("PlayerShip").sunk);
    EXPECT_EQ(s.count("GAME OVER"), 1);
    EXPECT_FALSE(s.obj("Controls").activeSelf());
    EXPECT_TRUE(s.obj("GameOver").activeSelf());

    // Down 0.015 m a frame, whatever the frame time.
    const float y = s.obj("PlayerShip").transform().position().y;
    s.step(100);
    EXPECT_NEAR(s.obj("PlayerShip").transform().position().y, y - 1.5f, 1e-3f);
    EXPECT_EQ(s.count("GAME OVER"), 1) << "the game over is shown once";

    s.runUntil(ranOut + 95.0 - kDt);
    EXPECT_NE(s.maybe("PlayerShip"), nullptr);
    s.runUntil(ranOut + 95.0 + 2 * kDt);
    EXPECT_EQ(s.maybe("PlayerShip"), nullptr);
    EXPECT_EQ(s.count("GAME OVER"), 1);
}

// ---- hit zones --------------------------------------------------------------------------------------

// A ship whose hit zone is a 4 m box 10 m ahead of its cannons (along +Z) — or, with
// `twoZones`, two 2 m wide zones side by side there, 2 cm apart (zones must not touch: like any
// collider, a zone entering another counts as a hit on it).
json shipWithZone(bool twoZones = false) {
    json ship = playerShip(1);
    auto zone = [](const char* name, float x, float width) {
        return json{{"name", name},
                    {"position", {x, 0, 12}},
                    {"components",
                     {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}, {"size", {width, 4, 4}}}}},
                      {{"type", "ShipCollider"},
                       {"fields", {{"HitExplosion", "template:Boom"}, {"Ship", "@ship"}}}}}}};
    };
    if (twoZones) {
        ship["children"].push_back(zone("Zone", -1.01f, 2.0f));
        ship["children"].push_back(zone("Zone2", 1.01f, 2.0f));
    } else {
        ship["children"].push_back(zone("Zone", 0.0f, 4.0f));
    }
    return ship;
}

TEST(ShipCollider, ABallFromItsOwnShipCountsAsAHitAndIsDestroyed) {
    Stage s;
    s.open(sceneOf({shipWithZone(), fireButton()}));
    s.step();
    s.comp<CannonsManager>("Ship").fireRightCannons();
    for (int i = 0; i < 64 && named(s, "Boom").empty(); ++i)
        s.step();
    const auto booms = named(s, "Boom");
    ASSERT_EQ(booms.size(), 1u);
    EXPECT_EQ(s.count("ship hitted"), 1);
    EXPECT_EQ(s.comp<ShipManager>("Ship").energy, 90);
    // Where the ball entered: at the zone's near face (z = 10), give or take two steps' travel.
    const glm::vec3 at = booms[0]->transform().position();
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.z, 10.0f, 2 * 4500.0f / 2.0f * kDt * kDt + 0.2f);
    EXPECT_EQ(booms[0]->transform().rotation(), glm::quat(1, 0, 0, 0));
    s.step();
    EXPECT_TRUE(named(s, "Ball").empty());
}

TEST(ShipCollider, AnythingEnteringCountsButOneBodyInTwoZonesAtOnceCountsOnce) {
    Stage s;
    json crate = {
        {"name", "Crate"},
        {"position", {0, 6, 12}},
        {"components",
         {{{"type", "Rigidbody"}}, {{"type", "BoxCollider"}, {"fields", {{"size", {0.5, 0.5, 0.5}}}}}}}};
    s.open(sceneOf({shipWithZone(true), fireButton(), crate}));
    for (int i = 0; i < 128 && s.maybe("Crate"); ++i)
        s.step();
    EXPECT_EQ(s.maybe("Crate"), nullptr) << "a falling crate is no ball, and counts all the same";
    EXPECT_EQ(s.count("ship hitted"), 1);
    EXPECT_EQ(named(s, "Boom").size(), 1u);
}

// ---- balls and sounds ---------------------------------------------------------------------------------

TEST(CannonBall, IsRemovedFiveSecondsAfterItStarts) {
    Stage s;
    s.open(sceneOf(json::array({{{"name", "Ball"}, {"components", {{{"type", "CannonBall"}}}}}})));
    s.step();
    const double start = s.now();
    s.runUntil(start + 5.0 - kDt);
    EXPECT_NE(s.maybe("Ball"), nullptr);
    s.runUntil(start + 5.0 + kDt);
    EXPECT_EQ(s.maybe("Ball"), nullptr);
}

TEST(CannonAudio, PlaysOnceBetweenHalfASecondAndOneAndAHalfSecondsAfterItStarts) {
    std::set<double> delays;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Stage s(seed);
        s.open(sceneOf(
            {{{"name", "Gun"},
              {"components",
               {{{"type", "AudioSource"}, {"fields", {{"clip", "audio:Boom"}, {"playOnAwake", false}}}},
                {{"type", "CannonAudio"}}}}}}));
        s.runUntil(2.0);
        const auto plays = s.mixer().playsOf("Boom");
        ASSERT_EQ(plays.size(), 1u) << "seed " << seed;
        const double delay = plays[0].time - kDt; // started in the first frame
        EXPECT_GE(delay, 0.5 - 1e-9) << "seed " << seed;
        EXPECT_LE(delay, 1.5 + kDt) << "seed " << seed;
        delays.insert(delay);
    }
    EXPECT_GT(delays.size(), 4u) << "the delay is drawn per cannon";
}

// ---- the shipped level ------------------------------------------------------------------------------

// The menu the level goes back to, as content: one bundle and a catalogue, the way hm-content lays
// them out.
void writeMenuContent(const std::filesystem::path& root) {
    web::BundleContents c;
    c.name = "b_VRMenu";
    const std::string path = "scenes/VRMenu.scene.json";
    c.scenes = {{path, R"({"scene": "VRMenu", "objects": [{"name": "MenuMarker"}]})"}};
    auto bytes = web::writeBundle(c).value();
    catalogue::BundleInfo b;
    b.name = c.name;
    b.file = "VRMenu.bundle";
    b.size = static_cast<std::int64_t>(bytes.size());
    b.sha256 = web::sha256Hex(std::span<const std::uint8_t>(bytes));
    b.location = std::string(catalogue::kLoadPathPlaceholder) + "/" + b.file;
    catalogue::CatalogueData cat;
    cat.bundles.push_back(b);
    cat.entries.push_back({"VRMenu", "VRMenu", path, {"Scenes"}, c.name, {}});
    test::writeAll(root / b.file, std::string(bytes.begin(), bytes.end()));
    test::writeAll(root / "catalogue.json", cat.toJson());
}

// NavalBattle as the game runs it: 1/60 s frames, 0.02 s physics steps.
struct Battle : Stage {
    test::TempDir dir;
    Battle() : Stage(7, 0.02f, 1.0f / 60.0f) {
        writeMenuContent(dir.path / "content");
        world.setSceneFactory(std::make_unique<scene::JsonSceneFactory>());
        auto& cat = world.service<catalogue::Catalogue>();
        cat.setCacheFolder(dir.path / "cache");
        cat.setLoadPath("file://" + (dir.path / "content").string());
        openShipped("NavalBattle");
    }
    ShipManager& ship(const char* name) { return comp<ShipManager>(name); }
};

// What a run saw, sampled every frame.
struct BattleLog {
    std::vector<double> playerBroadsides;
    std::vector<bool> buttonWasReady; // per broadside: the button was interactable the frame before
    std::vector<double> unlocked;     // when the fire button became interactable again
    std::map<std::string, std::vector<std::string>> routes;
    std::map<std::string, double> sunkAt; // energy used up
    std::map<std::string, int> energy;    // last seen
    int hits = 0;
};

BattleLog watch(Battle& b, double seconds, const std::function<bool()>& stop = {}) {
    BattleLog out;
    auto& guns = b.comp<CannonsManager>("PlayerShip");
    auto& button = b.comp<ui::Button>("FireButton");
    core::Ref<core::SceneObject> lastBall;
    bool wasInteractable = button.interactable;
    while (b.now() < seconds && !(stop && stop())) {
        b.step();
        if (guns.CannonBall.get() != lastBall.get()) {
            lastBall.reset(guns.CannonBall.get());
            out.playerBroadsides.push_back(b.now());
            out.buttonWasReady.push_back(wasInteractable);
        }
        if (button.interactable && !wasInteractable) out.unlocked.push_back(b.now());
        wasInteractable = button.interactable;
        for (const char* name : {"EnemyShip1", "EnemyShip2"}) {
            core::SceneObject* o = b.maybe(name);
            if (!o) continue;
            auto* move = o->getComponent<EnemyMove>();
            auto& route = out.routes[name];
            const std::string at = move->target ? move->target->name() : "";
            if (route.empty() || route.back() != at) route.push_back(at);
        }
        for (const char* name : {"PlayerShip", "EnemyShip1", "EnemyShip2"}) {
            core::SceneObject* o = b.maybe(name);
            if (!o) continue;
            const int energy = o->getComponent<ShipManager>()->energy;
            out.energy[name] = energy;
            if (energy <= 0 && !out.sunkAt.count(name)) out.sunkAt[name] = b.now();
        }
    }
    out.hits = b.count("ship hitted");
    return out;
}

// Each enemy's targets: its two entry waypoints once, then its four battle waypoints in a loop,
// at least `atLeast` targets in all.
void expectRoutes(const BattleLog& run, std::size_t atLeast) {
    for (const std::string n : {"1", "2"}) {
        const auto& route = run.routes.at("EnemyShip" + n);
        ASSERT_GE(route.size(), atLeast) << n;
        EXPECT_EQ(route[0], "Enemy" + n + "Entry0");
        EXPECT_EQ(route[1], "Enemy" + n + "Entry1");
        for (std::size_t i = 2; i < route.size(); ++i)
            EXPECT_EQ(route[i], "Enemy" + n + "Battle" + std::to_string((i - 2) % 4)) << n << " " << i;
    }
}

TEST(NavalBattleLevel, ThePlayersBroadsidesSinkAnEnemy) {
    Battle b;
    // The player taps the fire button every second and presses space once, in a lock.
    std::string script = "# broadsides\n";
    for (int t = 1; t <= 160; ++t)
        script += std::to_string(t) + ".25 click FireButton\n";
    script += "40 key tap space\n";
    b.play(script);
    const std::map<std::string, int> start{{"PlayerShip", 250}, {"EnemyShip1", 60}, {"EnemyShip2", 100}};
    const BattleLog run = watch(b, 160.0);

    // The first tap fires; every later tap fires only once the button is unlocked again, 10 s
    // after the broadside that locked it — except space, which fires through the lock.
    ASSERT_GE(run.playerBroadsides.size(), 12u);
    EXPECT_NEAR(run.playerBroadsides[0], 1.25, 0.02);
    EXPECT_EQ(b.count("space key was pressed"), 1);
    for (std::size_t i = 0; i < run.playerBroadsides.size(); ++i) {
        const double at = run.playerBroadsides[i];
        if (std::fabs(at - 40.0) < 0.02) {
            EXPECT_FALSE(run.buttonWasReady[i]) << "the space press came in a lock";
            continue;
        }
        EXPECT_TRUE(run.buttonWasReady[i]) << "a broadside at " << at << " while the button was locked";
    }
    for (double unlocked : run.unlocked)
        EXPECT_TRUE(std::any_of(run.playerBroadsides.begin(), run.playerBroadsides.end(),
                                [&](double at) { return std::fabs(unlocked - at - 10.0) < 0.02; }))
            << "the button unlocked at " << unlocked << ", 10 s after no broadside";
    // With a tap every second, the button never stays unlocked for more than a second.
    for (double unlocked : run.unlocked) {
        if (unlocked > 159.0) continue; // the taps end at 160
        EXPECT_TRUE(std::any_of(run.playerBroadsides.begin(), run.playerBroadsides.end(), [&](double at) {
            return at > unlocked && at <= unlocked + 1.02;
        })) << unlocked;
    }

    // Each enemy sails its entry route, then its battle route (until it sinks).
    expectRoutes(run, 5);

    // Every energy point lost is a hit some zone counted; an enemy sinks and is gone 95 s later.
    int lost = 0;
    for (const auto& [name, energy] : run.energy)
        lost += start.at(name) - energy;
    EXPECT_EQ(run.hits * 10, lost);
    EXPECT_GT(run.hits, 0);
    ASSERT_TRUE(run.sunkAt.count("EnemyShip1")) << "hits: " << run.hits;
    EXPECT_FALSE(run.sunkAt.count("PlayerShip"));
    EXPECT_EQ(b.count("GAME OVER"), 0);
    b.runUntil(run.sunkAt.at("EnemyShip1") + 95.0 + 0.05);
    EXPECT_EQ(b.maybe("EnemyShip1"), nullptr);
}

TEST(NavalBattleLevel, ThePlayersShipSinksAndTheGameOverPanelLeadsBackToTheMenu) {
    Battle b;
    const BattleLog run = watch(b, 400.0, [&] { return b.count("GAME OVER") > 0; });
    ASSERT_TRUE(run.sunkAt.count("PlayerShip")) << "hits: " << run.hits;
    EXPECT_TRUE(run.playerBroadsides.empty()) << "the player never fired";
    expectRoutes(run, 2 + 4 + 2); // the entry, a whole lap and back round
    EXPECT_NEAR(b.now(), run.sunkAt.at("PlayerShip") + 5.0, 0.05);
    EXPECT_EQ(b.count("GAME OVER"), 1);
    EXPECT_FALSE(b.obj("Controls").activeSelf());
    EXPECT_TRUE(b.obj("GameOver").activeSelf());

    // The panel's button: Game.endGame() through the StageManager, back to the menu.
    b.play(std::to_string(b.now() + 1.0) + " click MenuButton\n");
    ASSERT_TRUE(test::pumpUntil(b.world, [&] { return b.world.findScene("VRMenu") != nullptr; }));
    EXPECT_EQ(b.count("fireInterstitial"), 1);
    EXPECT_EQ(b.world.findScene("NavalBattle"), nullptr);
}

} // namespace
} // namespace hm
