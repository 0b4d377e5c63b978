// Navigation mesh, queries and the shared crowd, driven through code-built and file scenes.

#include "engine/core/World.hpp"
#include "engine/nav/NavAgent.hpp"
#include "engine/nav/NavMeshSource.hpp"
#include "engine/nav/Navigation.hpp"
#include "engine/nav/Register.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace hm {
namespace {

// One step is a sixtieth of a second, so frame counts in the tests read as time: 60 frames are one
// second and 60 * 20 is a limit of twenty seconds.
constexpr float kDt = 1.0f / 60.0f;

// A 40 m × 40 m floor with a 12 m wide wall across the middle (x in [-6, 6], z in [-0.5, 0.5]).
struct Arena {
    core::World world;
    // Set from the reference openScene returns, after the scene itself has been moved into the
    // world; agent() needs it to add objects to the open scene.
    core::Scene* scene = nullptr;

    // The order matters: types are registered and log capture is on before the scene opens, so the
    // message logged by the mesh build can be found in the captured texts.
    explicit Arena(bool wall = true) {
        nav::registerTypes(world.types());
        world.log().capture();
        world.service<nav::Navigation>(); // running before the scene opens, as in the game
        scene = &world.openScene(makeScene(wall));
    }

    // Returns the scene unopened and needs no Arena, so a test can add objects to it first and
    // open it in a world of its own, as the last test does.
    static std::unique_ptr<core::Scene> makeScene(bool wall) {
        auto s = std::make_unique<core::Scene>("Arena");
        auto& ground = s->createObject("Ground");
        auto& g = ground.addComponent<nav::NavMeshSource>();
        g.shape = nav::NavShape::Plane;
        // Sizes are full extents, so the floor reaches from -20 to 20 in x and z, and agents
        // placed at 18 still stand on it.
        g.size = {40, 0, 40};
        if (wall) {
            auto& w = s->createObject("Wall");
            // A box 2 m high centred at y = 1 stands with its base on the floor.
            w.transform().localPosition = {0, 1, 0};
            auto& src = w.addComponent<nav::NavMeshSource>();
            src.area = nav::NavArea::Obstacle;
            src.size = {12, 2, 1};
        }
        return s;
    }

    nav::Navigation& nav() { return world.service<nav::Navigation>(); }

    // The object is positioned before the component is added, so the agent starts out at the
    // requested place and not at the origin.
    nav::NavAgent& agent(const std::string& name, glm::vec3 at) {
        auto& o = scene->createObject(name);
        o.transform().setPosition(at);
        return o.addComponent<nav::NavAgent>();
    }

    void run(int frames) { world.run(frames, kDt); }

    // Steps until `done` holds or `maxFrames` pass; returns the frames taken (maxFrames+1 = never).
    template <class F> int runUntil(int maxFrames, F&& done) {
        // Counts from 1 and asks `done` after the step, so a condition that already holds still
        // costs one frame. Callers compare the result with maxFrames, which the maxFrames + 1 of a
        // timeout exceeds.
        for (int i = 1; i <= maxFrames; ++i) {
            world.step(kDt);
            if (done()) return i;
        }
        return maxFrames + 1;
    }
};

// Repeats the footprint of the wall in makeScene, so the two must change together. Height is
// ignored, and the strict comparisons leave the faces themselves outside: a path corner at x = 6
// does not count as crossing.
bool insideWall(glm::vec3 p) {
    return std::fabs(p.x) < 6.0f && std::fabs(p.z) < 0.5f;
}

// Leaves height out, so a small offset between the mesh and the floor does not count against an
// agent that reached its goal.
float flatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// ---- the mesh ------------------------------------------------------------------------------

TEST(NavMesh, BuiltWhenSceneOpensAndReportsBuildTime) {
    Arena a;
    ASSERT_TRUE(a.nav().hasMesh());
    EXPECT_GE(a.nav().stats().polygons, 1);
    bool logged = false;
    // rfind with start position 0 can match at the front of the text only, which makes it a prefix
    // test; whatever follows the prefix, such as the time taken, is not compared.
    for (const auto& t : a.world.log().texts())
        logged = logged || t.rfind("Navigation mesh built: ", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST(NavMesh, ObstacleCarvesAHoleAndPathsGoAround) {
    Arena a;
    // Over the floor: lands on it.
    auto onFloor = a.nav().sampleNearest({5, 1, 10});
    ASSERT_TRUE(onFloor);
    EXPECT_NEAR(onFloor->y, 0.0f, 0.25f);
    // In the middle of the wall there is no mesh within reach.
    EXPECT_FALSE(a.nav().sampleNearest({0, 0, 0}, 0.4f));

    auto path = a.nav().findPath({0, 0, -5}, {0, 0, 5});
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_TRUE(path->complete);
    ASSERT_GE(path->corners.size(), 3u); // around a wall end, not straight through
    float length = 0;
    // Tests eleven evenly spaced points per leg, both ends included. A path straight through would
    // be caught at k = 5, which lands on (0, 0, 0) in the middle of the wall.
    for (std::size_t i = 1; i < path->corners.size(); ++i) {
        length += glm::distance(path->corners[i - 1], path->corners[i]);
        // No leg crosses the wall.
        for (int k = 0; k <= 10; ++k)
            EXPECT_FALSE(insideWall(glm::mix(path->corners[i - 1], path->corners[i], k / 10.0f)));
    }
    // The shortest way round runs from (0, -5) to the wall end at (6, -0.5), which is 7.5 m, then
    // 1 m past the end and another 7.5 m, so about 16 m; 12 m separates that clearly from a
    // straight line.
    EXPECT_GT(length, 12.0f); // straight would be 10 m

    // A ray that is blocked is still a successful query: ok() tells whether the query could run,
    // and `hit` tells whether something stood in the way.
    auto blocked = a.nav().raycast({0, 0, -5}, {0, 0, 5});
    ASSERT_TRUE(blocked.ok());
    EXPECT_TRUE(blocked->hit);
    // The ray comes from z = -5, so it has to end in front of the wall's near face at z = -0.5.
    EXPECT_LT(blocked->position.z, -0.5f);
    // At x = 10 the ray passes 4 m beyond the wall's end.
    auto clear = a.nav().raycast({10, 0, -5}, {10, 0, 5});
    ASSERT_TRUE(clear.ok());
    EXPECT_FALSE(clear->hit);
}

TEST(NavMesh, LowObstacleStillCarves) {
    // A kerb lower than the agents' climb would otherwise merge into the floor as walkable.
    core::World w;
    auto s = std::make_unique<core::Scene>("Low");
    auto& g = s->createObject("Ground").addComponent<nav::NavMeshSource>();
    g.shape = nav::NavShape::Plane;
    g.size = {20, 0, 20};
    auto& kerb = s->createObject("Kerb");
    // Half of the 0.3 m height, so the kerb rests on the floor and its top is at y = 0.3.
    kerb.transform().localPosition = {0, 0.15f, 0};
    auto& k = kerb.addComponent<nav::NavMeshSource>();
    k.area = nav::NavArea::Obstacle;
    k.size = {4, 0.3f, 4};
    w.openScene(std::move(s));
    // Navigation is first asked for here, after the scene has opened, so the mesh must exist by
    // then or be built on this request.
    auto& nav = w.service<nav::Navigation>();
    ASSERT_TRUE(nav.hasMesh());
    // Asks at the centre of the kerb's top. The kerb reaches 2 m to either side, so with a reach
    // of 0.5 m the open floor around it cannot answer; a result would mean that the top, or the
    // floor beneath, stayed walkable.
    EXPECT_FALSE(nav.sampleNearest({0, 0.3f, 0}, 0.5f));
}

TEST(NavMesh, MeshSourceEitherWindingAndTiledLevel) {
    // A 200 m square as an inline mesh, wound clockwise seen from above, built in tiles.
    for (bool flip : {false, true}) {
        core::World w;
        auto s = std::make_unique<core::Scene>("Big");
        auto& src = s->createObject("Terrain").addComponent<nav::NavMeshSource>();
        src.shape = nav::NavShape::Mesh;
        src.vertices = {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}};
        // Swapping two indices of a triangle turns it over: 0, 1, 2 has its right-hand normal
        // pointing down and 0, 2, 1 has it pointing up. Both must give a walkable floor.
        src.indices = flip ? std::vector<int>{0, 2, 1, 0, 3, 2} : std::vector<int>{0, 1, 2, 0, 2, 3};
        w.openScene(std::move(s));
        auto& nav = w.service<nav::Navigation>();
        ASSERT_TRUE(nav.hasMesh()) << "flip " << flip;
        // Makes sure the level really was split, as otherwise the path below would not show that
        // tiles connect.
        EXPECT_GT(nav.stats().tiles, 1);
        // Runs nearly corner to corner, about 269 m, so it has to pass from tile to tile;
        // `complete` separates a path that reaches the goal from one that ends early.
        auto path = nav.findPath({-95, 0, -95}, {95, 0, 95});
        ASSERT_TRUE(path.ok()) << path.error();
        EXPECT_TRUE(path->complete);
        EXPECT_NEAR(glm::distance(path->corners.back(), glm::vec3(95, 0, 95)), 0.0f, 0.5f);
    }
}

TEST(NavMesh, BadSourcesFailNamingTheObjectAndKeepTheOldMesh) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*spoil)(nav::NavMeshSource&);
        const char* message;
    };
    const Case cases[] = {
        {"index out of range",
         [](nav::NavMeshSource& s) {
             s.shape = nav::NavShape::Mesh;
             s.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
             s.indices = {0, 1, 3};
         },
         "index 3 is outside its 3 vertices"},
        {"partial triangle",
         [](nav::NavMeshSource& s) {
             s.shape = nav::NavShape::Mesh;
             s.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             // Two indices are all in range but cannot form a triangle, so the count check is what
             // has to fail.
             s.indices = {0, 1};
         },
         "not a whole number of triangles"},
        {"negative size",
         [](nav::NavMeshSource& s) {
             s.size = {-1, 1, 1};
         },
         "size must be finite and >= 0"},
        {"NaN vertex",
         [](nav::NavMeshSource& s) {
             s.shape = nav::NavShape::Mesh;
             // Only the height of the first vertex is spoilt and the indices are valid, so the
             // message has to come from the check on vertex values and name vertex 0.
             s.vertices = {{0, NAN, 0}, {1, 0, 0}, {0, 0, 1}};
             s.indices = {0, 1, 2};
         },
         "vertex 0 is not finite"},
        {"unknown shape", [](nav::NavMeshSource& s) { s.shape = static_cast<nav::NavShape>(7); },
         "unknown shape 7"},
    };
    for (const auto& c : cases) {
        // A fresh arena per case keeps one broken source from causing the error expected of the
        // next.
        Arena a;
        const int polys = a.nav().stats().polygons;
        // Added after the scene opened, so a good mesh already exists and the bad source is first
        // read by the rebuild below.
        auto& bad = a.scene->createObject("Broken").addComponent<nav::NavMeshSource>();
        c.spoil(bad);
        auto r = a.nav().rebuild();
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error().find("NavMeshSource on 'Broken'"), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
        EXPECT_TRUE(a.nav().hasMesh()) << c.what;
        // The same polygon count and a path that still works show that the failed rebuild left the
        // earlier mesh in use, neither dropped nor partly replaced.
        EXPECT_EQ(a.nav().stats().polygons, polys) << c.what;
        EXPECT_TRUE(a.nav().findPath({0, 0, -5}, {0, 0, 5}).ok()) << c.what;
    }
}

TEST(NavMesh, RebuildPicksUpMovedSourcesOnlyOnRequest) {
    Arena a;
    core::SceneObject* wall = a.scene->findAny("Wall");
    wall->transform().localPosition = {0, 1, 10};
    // Not rebuilt yet: the wall is still in the middle.
    EXPECT_FALSE(a.nav().sampleNearest({0, 0, 0}, 0.4f));
    // After this the hole must have moved with the wall: the old place at z = 0 becomes walkable
    // and the new one at z = 10 closes.
    ASSERT_TRUE(a.nav().rebuild().ok());
    EXPECT_TRUE(a.nav().sampleNearest({0, 0, 0}, 0.4f));
    EXPECT_FALSE(a.nav().sampleNearest({0, 0, 10}, 0.4f));
}

// ---- agents --------------------------------------------------------------------------------

TEST(NavAgent, WalksAroundTheObstacleToItsDestination) {
    Arena a;
    auto& agent = a.agent("Walker", {0, 0, -5});
    agent.setSpeed(4);
    agent.setDestination({0, 0, 5});
    // A destination is queued when set and planned during a step, so the path and its length can
    // be read after one frame.
    a.run(1);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_GT(agent.remainingDistance(), 12.0f); // around the wall, not the 10 m straight line
    bool crossed = false;
    // The position is checked in the same callback as arrival, so a shortcut through the wall is
    // noticed at any frame and not just at the end. Losing the path is how an agent reports that
    // it has arrived.
    const int frames = a.runUntil(60 * 20, [&] {
        crossed = crossed || insideWall(agent.transform().position());
        return !agent.hasPath();
    });
    ASSERT_LE(frames, 60 * 20) << "never arrived";
    EXPECT_FALSE(crossed);
    EXPECT_LT(flatDistance(agent.transform().position(), {0, 0, 5}), 0.3f);
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.0f);
    // Arriving clears the path and the remaining distance, but the destination still reads back
    // exactly as it was set.
    EXPECT_EQ(agent.destination(), glm::vec3(0, 0, 5));
}

TEST(NavAgent, StopsAtStoppingDistance) {
    Arena a(false);
    auto& agent = a.agent("Walker", {0, 0, -8});
    agent.setStoppingDistance(2.0f);
    agent.setDestination({0, 0, 8});
    // The path ends on coming within the stopping distance, while the agent is still moving; hence
    // the extra second below before its position and velocity are judged.
    ASSERT_LE(a.runUntil(60 * 20, [&] { return !agent.hasPath(); }), 60 * 20);
    a.run(60); // let it decelerate
    const float d = flatDistance(agent.transform().position(), {0, 0, 8});
    EXPECT_LE(d, 2.0f + 0.5f);
    // The upper bound catches an agent that stops too early, this one an agent that ignores the
    // stopping distance and walks on to the point.
    EXPECT_GE(d, 1.0f);
    EXPECT_LT(glm::length(agent.velocity()), 0.05f);
}

TEST(NavAgent, DisabledOrDeactivatedNeitherMovesNorPlansAndResumes) {
    enum class How { Disable, Deactivate };
    for (How how : {How::Disable, How::Deactivate}) {
        Arena a(false);
        auto& agent = a.agent("Walker", {0, 0, -15});
        agent.setDestination({0, 0, 15});
        a.run(60);
        const glm::vec3 paused = agent.transform().position();
        // Proves the agent was well under way, more than 1 m from its start, so that switching it
        // off interrupts a real walk.
        ASSERT_GT(paused.z, -14.0f);
        auto off = [&](bool on) {
            if (how == How::Disable)
                agent.setEnabled(on);
            else
                agent.object().setActive(on);
        };
        off(false);
        // Read without a step in between: the agent must leave the count at once, not on the next
        // frame.
        EXPECT_EQ(a.nav().activeAgentCount(), 0);
        // A destination set while off is kept for later, not planned now.
        agent.setDestination({10, 0, 15});
        a.run(120);
        // Compared exactly, since an agent that is off must not be touched at all; even a tiny
        // drift over these two seconds fails.
        EXPECT_EQ(agent.transform().position(), paused);
        EXPECT_EQ(agent.velocity(), glm::vec3(0));
        EXPECT_FALSE(agent.hasPath());
        EXPECT_EQ(a.nav().queuedRetargets(), 0);

        off(true);
        EXPECT_EQ(a.nav().activeAgentCount(), 1);
        a.run(1);
        // Resumes from where it stood, towards the destination set while off.
        EXPECT_LT(glm::distance(agent.transform().position(), paused), 0.2f);
        ASSERT_LE(a.runUntil(60 * 20, [&] { return !agent.hasPath(); }), 60 * 20);
        EXPECT_LT(flatDistance(agent.transform().position(), {10, 0, 15}), 0.3f);
    }
}

TEST(NavAgent, RespectsSpeedAndAcceleration) {
    struct Case {
        float speed, acceleration;
    };
    for (Case c : {Case{1.0f, 8.0f}, Case{3.5f, 8.0f}, Case{6.0f, 10.0f}, Case{0.0f, 8.0f}}) {
        Arena a(false);
        auto& agent = a.agent("Runner", {-18, 0, 0});
        agent.setSpeed(c.speed);
        agent.setAcceleration(c.acceleration);
        agent.setDestination({18, 0, 0});
        glm::vec3 last = agent.transform().position();
        float fastest = 0;
        // A negative value marks "not measured yet", because 0 is a valid first speed in the case
        // with speed 0.
        float firstFrame = -1;
        // Two seconds are enough to reach full speed and too short to arrive: 6 m/s at 10 m/s²
        // takes 0.6 s, and the agent covers under 12 of its 36 m.
        for (int i = 0; i < 120; ++i) {
            a.run(1);
            const glm::vec3 now = agent.transform().position();
            // Speed is taken from how far the Transform moved and not from velocity(), so a jump
            // in position counts as excess speed.
            const float v = glm::distance(now, last) / kDt;
            if (firstFrame < 0) firstFrame = v;
            fastest = std::max(fastest, v);
            last = now;
        }
        EXPECT_LE(fastest, c.speed * 1.05f + 1e-3f) << c.speed;
        EXPECT_GE(fastest, c.speed * 0.9f) << c.speed;
        // Acceleration limits the first frame's speed.
        EXPECT_LE(firstFrame, c.acceleration * kDt * 1.05f + 1e-3f) << c.speed;
        if (c.speed == 0.0f) {
            EXPECT_LT(glm::distance(last, glm::vec3(-18, 0, 0)), 0.01f);
        }
    }
}

TEST(NavAgent, SpeedChangeAndIsStoppedTakeEffectWhileWalking) {
    Arena a(false);
    auto& agent = a.agent("Walker", {-18, 0, 0});
    agent.setDestination({18, 0, 0});
    a.run(60);
    agent.setSpeed(1.0f);
    a.run(60);
    EXPECT_NEAR(glm::length(agent.velocity()), 1.0f, 0.05f);
    agent.setIsStopped(true);
    a.run(60);
    EXPECT_LT(glm::length(agent.velocity()), 0.01f);
    // Stopping holds the agent but keeps its path, which is why clearing the flag further down is
    // enough to get it walking again without a new destination.
    EXPECT_TRUE(agent.hasPath());
    const glm::vec3 held = agent.transform().position();
    a.run(30);
    EXPECT_LT(glm::distance(held, agent.transform().position()), 0.01f);
    agent.setIsStopped(false);
    a.run(60);
    EXPECT_GT(glm::distance(held, agent.transform().position()), 0.3f);
}

TEST(NavAgent, TurnsTowardItsVelocityAtAngularSpeed) {
    Arena a(false);
    auto& agent = a.agent("Turner", {0, 0, 0});
    agent.setAngularSpeed(90.0f);
    // Faces +Z; sent along -X: needs a 90 degree turn, i.e. one second at 90 deg/s.
    agent.setDestination({-15, 0, 0});
    // Six frames at 90 degrees a second allow a turn of 9 degrees, plus half a degree of
    // tolerance.
    a.run(6);
    const glm::vec3 f = agent.transform().forward();
    // With x as the first argument, yaw is 0 facing +Z and -90 facing -X, so a negative value
    // means the turn goes the short way.
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    EXPECT_LE(std::fabs(yaw), 90.0f * 6 * kDt + 0.5f);
    EXPECT_LT(yaw, 0.0f); // turning the short way round, toward -X
    // A further second and a half, more than the one second the whole quarter turn needs.
    a.run(90);
    const glm::vec3 v = glm::normalize(agent.velocity());
    EXPECT_GT(glm::dot(agent.transform().forward(), v), 0.99f);
    // The turn is about the vertical axis alone, so the agent must not pitch.
    EXPECT_NEAR(agent.transform().forward().y, 0.0f, 1e-4f);
}

TEST(NavAgent, OffTheMeshWarnsOnceAndWarpPlacesIt) {
    Arena a(false);
    auto& agent = a.agent("Lost", {500, 0, 500});
    agent.setDestination({0, 0, 0});
    // Half a second of frames, so a warning repeated each frame would be counted many times.
    a.run(30);
    EXPECT_FALSE(agent.isOnNavMesh());
    int warnings = 0;
    for (const auto& t : a.world.log().texts())
        if (t == "NavAgent on 'Lost' is not on the navigation mesh") ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(agent.warp({3, 0, 3}));
    EXPECT_TRUE(agent.isOnNavMesh());
    // No destination is set after the warp: the one given while the agent was off the mesh must
    // have been kept and now be planned.
    ASSERT_LE(a.runUntil(60 * 10, [&] { return !agent.hasPath(); }), 60 * 10);
    EXPECT_LT(flatDistance(agent.transform().position(), {0, 0, 0}), 0.3f);
}

TEST(NavAgent, SpawnedCopyTakesItsOwnSlot) {
    Arena a(false);
    auto& original = a.agent("Zombie", {-5, 0, 0});
    original.setSpeed(2.0f);
    original.setStoppingDistance(0.5f);
    // Brings the original into the running crowd first, so the copy is made from an agent that
    // already holds a slot.
    a.run(1);
    // glm takes w first, so this quaternion means no rotation.
    core::SceneObject& copy = *a.world.spawn(original.object(), {5, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* twin = copy.getComponent<nav::NavAgent>();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->speed(), 2.0f);
    EXPECT_EQ(twin->stoppingDistance(), 0.5f);
    EXPECT_EQ(a.nav().activeAgentCount(), 2);
    // The two are sent in opposite directions; if they shared a slot, both would move the same way
    // and one of the checks below would fail.
    original.setDestination({-5, 0, 10});
    twin->setDestination({5, 0, -10});
    a.run(120);
    EXPECT_GT(original.transform().position().z, 2.0f);
    EXPECT_LT(twin->transform().position().z, -2.0f);
    a.world.destroy(copy);
    a.run(1);
    EXPECT_EQ(a.nav().activeAgentCount(), 1);
}

// ---- many agents ---------------------------------------------------------------------------

TEST(NavCrowd, RetargetsAreSpreadOverFramesAndSmallMovesKeepThePath) {
    Arena a(false);
    nav::NavCrowdSettings cs;
    cs.maxRetargetsPerFrame = 64;
    cs.retargetThreshold = 0.25f;
    // Lets a goal move by 5 percent of the agent's distance to it before a new path is asked for,
    // so far agents tolerate more than the fixed threshold.
    cs.retargetFraction = 0.05f;
    a.nav().setCrowdSettings(cs);
    std::vector<nav::NavAgent*> agents;
    // Twenty columns by ten rows, 1.5 m apart, which puts the row nearest the goal at z = -1.5,
    // 16.5 m from it.
    for (int i = 0; i < 200; ++i)
        agents.push_back(
            &a.agent("A" + std::to_string(i), {-15.0f + (i % 20) * 1.5f, 0, -15.0f + (i / 20) * 1.5f}));
    a.run(1);
    for (auto* ag : agents)
        ag->setDestination({0, 0, 15});
    EXPECT_EQ(a.nav().queuedRetargets(), 200);
    a.run(1);
    EXPECT_EQ(a.nav().queuedRetargets(), 200 - 64);
    // The 136 still waiting go down to 72, then 8, then 0, which takes exactly three frames at 64
    // a frame.
    a.run(3);
    EXPECT_EQ(a.nav().queuedRetargets(), 0);
    // A target creeping by less than the threshold: nobody asks again.
    for (auto* ag : agents)
        ag->setDestination({0.1f, 0, 15});
    EXPECT_EQ(a.nav().queuedRetargets(), 0);
    // The new point is stored even though no new path is requested, so destination() returns what
    // the caller last set.
    EXPECT_EQ(agents[0]->destination(), glm::vec3(0.1f, 0, 15));
    // Past the threshold but small against agents 16 m or more away: still the same target.
    for (auto* ag : agents)
        ag->setDestination({0.6f, 0, 15});
    // The goal is 0.6 m from the one planned for, above the 0.25 m threshold, but 5 percent of 16
    // m allows 0.8 m.
    EXPECT_EQ(a.nav().queuedRetargets(), 0);
    // A real move: everybody does, once each, however often it is set in the frame.
    for (int k = 0; k < 3; ++k)
        for (auto* ag : agents)
            ag->setDestination({5.0f + k * 0.01f, 0, 15});
    // The 600 calls leave one queue entry per agent, not three.
    EXPECT_EQ(a.nav().queuedRetargets(), 200);
}

TEST(NavCrowd, ManyAgentsConvergingOnOnePointSettle) {
    Arena a(false);
    std::vector<nav::NavAgent*> agents;
    for (int i = 0; i < 60; ++i) {
        // Spaces the agents evenly round a full circle of 15 m radius, about 1.6 m apart, so they
        // all arrive at nearly the same time.
        const float ang = static_cast<float>(i) / 60.0f * 6.2831853f;
        auto& ag = a.agent("Z" + std::to_string(i), {15.0f * std::cos(ang), 0, 15.0f * std::sin(ang)});
        ag.setRadius(0.4f);
        ag.setStoppingDistance(1.0f);
        ag.setSpeed(3.0f);
        agents.push_back(&ag);
    }
    a.run(1);
    for (auto* ag : agents)
        ag->setDestination({0, 0, 0});
    // Sixty agents of 0.4 m radius cannot all fit within 1 m of the point: packed without gaps
    // they would fill a disc of about 3.1 m radius. The outer ones must therefore give up their
    // path when those in front block them.
    const int frames = a.runUntil(60 * 30, [&] {
        for (auto* ag : agents)
            if (ag->hasPath()) return false;
        return true;
    });
    ASSERT_LE(frames, 60 * 30) << "the horde never settled";
    a.run(60);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const glm::vec3 p = agents[i]->transform().position();
        EXPECT_LT(glm::length(agents[i]->velocity()), 0.3f) << i;
        EXPECT_LT(flatDistance(p, {0, 0, 0}), 6.0f) << i; // gathered round the point
        // Visits each pair once. Two agents touch at 0.8 m, so 0.4 m permits some overlap under
        // pressure but not one standing in another.
        for (std::size_t j = i + 1; j < agents.size(); ++j)
            EXPECT_GT(flatDistance(p, agents[j]->transform().position()), 0.4f) << i << " " << j;
    }
}

// A settled horde only gets pushed about, so it steps a fraction of its agents a frame; when the
// goal then leaves, every agent takes up the chase at full rate on the next frame, not at its
// next seldom step.
TEST(NavCrowd, SettledHordeStepsSeldomAndResumesWhenTheGoalLeaves) {
    Arena a(false);
    std::vector<nav::NavAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        const float ang = static_cast<float>(i) / 40.0f * 6.2831853f;
        auto& ag = a.agent("Z" + std::to_string(i), {10.0f * std::cos(ang), 0, 10.0f * std::sin(ang)});
        ag.setRadius(0.4f);
        ag.setStoppingDistance(1.0f);
        ag.setSpeed(3.0f);
        agents.push_back(&ag);
    }
    a.run(1);
    for (auto* ag : agents)
        ag->setDestination({0, 0, 0});
    auto settled = [&] {
        for (auto* ag : agents)
            if (ag->hasPath()) return false;
        return true;
    };
    ASSERT_LE(a.runUntil(60 * 30, settled), 60 * 30);
    a.run(30);
    int most = 0;
    for (int i = 0; i < 8; ++i) {
        a.run(1);
        // Keeps the peak of eight frames, so stepping the whole horde in one frame and resting in
        // the next would fail although the average is low.
        most = std::max(most, a.nav().steppedAgents());
    }
    EXPECT_LE(most, 40 / 2) << "a settled horde steps at most every other agent a frame";

    for (auto* ag : agents)
        ag->setDestination({0, 0, 15});
    a.run(1); // the re-targets reach the crowd this frame
    for (std::size_t i = 0; i < agents.size(); ++i) {
        EXPECT_TRUE(agents[i]->hasPath()) << i;
        // An interval of 1 means the agent is stepped every frame.
        EXPECT_EQ(a.nav().agentStepInterval(*agents[i]), 1) << i << " chases at full rate at once";
    }
}

// ---- level of detail -----------------------------------------------------------------------

// A 200 m × 200 m floor with a 60 m wall across the middle (x in [-30, 30], z in [-0.5, 0.5]).
struct Field {
    core::World world;
    core::Scene* scene = nullptr;

    explicit Field(float lodDistance = nav::NavCrowdSettings{}.lodDistance) {
        nav::registerTypes(world.types());
        world.log().capture();
        nav::NavCrowdSettings cs;
        cs.lodDistance = lodDistance;
        // Set before the scene opens and before any agent exists, so the level of detail applies
        // from the first step. A distance of 0 keeps all agents at full rate.
        world.service<nav::Navigation>().setCrowdSettings(cs);
        auto s = std::make_unique<core::Scene>("Field");
        auto& g = s->createObject("Ground").addComponent<nav::NavMeshSource>();
        g.shape = nav::NavShape::Plane;
        g.size = {200, 0, 200};
        auto& w = s->createObject("Wall");
        w.transform().localPosition = {0, 1, 0};
        auto& src = w.addComponent<nav::NavMeshSource>();
        src.area = nav::NavArea::Obstacle;
        src.size = {60, 2, 1};
        scene = &world.openScene(std::move(s));
    }

    nav::Navigation& nav() { return world.service<nav::Navigation>(); }

    nav::NavAgent& agent(const std::string& name, glm::vec3 at) {
        auto& o = scene->createObject(name);
        o.transform().setPosition(at);
        return o.addComponent<nav::NavAgent>();
    }
};

// The counterpart of insideWall for Field's wall; its half extents must follow the size set in the
// constructor.
bool insideLongWall(glm::vec3 p) {
    return std::fabs(p.x) < 30.0f && std::fabs(p.z) < 0.5f;
}

TEST(NavLod, FarAgentStepsLessOftenYetWalksLikeAFullRateOne) {
    struct Trip {
        int frames = 0;
        int coarsest = 0;
        int finalInterval = 0;
        // Has to stay within one frame's walking distance even when the agent is stepped less
        // often.
        float fastestStep = 0;  // metres the Transform moved in one frame
        float slowedSpeed = 0;  // velocity() a second after slowing down
        int slowedInterval = 0; // step interval then
        bool crossed = false;
        glm::vec3 end{0.0f};
    };
    // Makes the same trip in a fresh Field for a given distance, so the two results differ by the
    // level of detail alone.
    auto walk = [](float lodDistance) {
        Field f(lodDistance);
        auto& agent = f.agent("Walker", {-10, 0, -70});
        agent.setSpeed(4.0f);
        // The straight line meets the wall at its centre, so the agent has to go round an end at x
        // = 30 or -30, which makes a trip of about 153 m.
        agent.setDestination({10, 0, 70});
        Trip t;
        glm::vec3 last = agent.transform().position();
        // Gives up after sixty seconds and then leaves `frames` at 0, which the assertions below
        // read as never having arrived.
        for (int i = 1; i <= 60 * 60; ++i) {
            f.world.step(kDt);
            const glm::vec3 now = agent.transform().position();
            t.fastestStep = std::max(t.fastestStep, flatDistance(now, last));
            t.crossed = t.crossed || insideLongWall(now);
            last = now;
            t.coarsest = std::max(t.coarsest, f.nav().agentStepInterval(agent));
            // At ten seconds the agent is about 40 m along, still far from both wall and goal, so
            // the slowdown is tested while it is stepped seldom. A second later the speed is
            // measured and then restored.
            if (i == 600) agent.setSpeed(3.0f);
            if (i == 660) {
                t.slowedSpeed = glm::length(agent.velocity());
                t.slowedInterval = f.nav().agentStepInterval(agent);
            }
            if (i > 660) agent.setSpeed(4.0f);
            if (!agent.hasPath()) {
                t.frames = i;
                break;
            }
        }
        t.finalInterval = f.nav().agentStepInterval(agent);
        t.end = agent.transform().position();
        return t;
    };
    // With a distance of 0 this trip is the yardstick for the next one.
    const Trip full = walk(0.0f);
    const Trip lod = walk(20.0f);
    ASSERT_GT(full.frames, 0) << "never arrived";
    ASSERT_GT(lod.frames, 0) << "never arrived with level of detail";
    EXPECT_EQ(full.coarsest, 1);
    EXPECT_EQ(lod.coarsest, 4);
    EXPECT_EQ(lod.finalInterval, 1); // at full rate once near the goal
    EXPECT_GT(lod.slowedInterval, 1);
    // Same trip: about the same time, speed limits kept frame by frame (no catch-up jumps),
    // around the wall, to the same point.
    EXPECT_NEAR(lod.frames, full.frames, full.frames * 0.02);
    for (const Trip* t : {&full, &lod}) {
        // One frame at 4 m/s is 0.067 m, or 0.07 m with tolerance. An agent stepped every fourth
        // frame that moved only then would jump 0.27 m, so its Transform has to advance in the
        // frames between as well.
        EXPECT_LE(t->fastestStep, 4.0f * kDt * 1.05f);
        EXPECT_NEAR(t->slowedSpeed, 3.0f, 0.1f);
        EXPECT_FALSE(t->crossed);
        EXPECT_LT(flatDistance(t->end, {10, 0, 70}), 0.3f);
    }
}

TEST(NavLod, FocusPointsKeepAgentsNearThemAtFullRate) {
    Field f;
    auto& agent = f.agent("Walker", {-60, 0, -60});
    f.nav().setFocusPoints({{-60, 0, -60}});
    agent.setDestination({60, 0, -60}); // 120 m away, along the wall's side
    f.world.run(60 * 3, kDt);           // ~10 m from the focus point
    EXPECT_EQ(f.nav().agentStepInterval(agent), 1);
    f.world.run(60 * 6, kDt); // ~30 m from it, ~90 m from the destination
    EXPECT_GT(f.nav().agentStepInterval(agent), 1);
    // Moving the focus to where the agent now stands must bring it back to full rate, though it is
    // still far from its destination.
    f.nav().setFocusPoints({agent.transform().position()});
    // Four frames span the coarsest interval seen in the test above, so the agent's next step
    // falls within them.
    f.world.run(4, kDt);
    EXPECT_EQ(f.nav().agentStepInterval(agent), 1);
    EXPECT_EQ(f.nav().focusPoints().size(), 1u);
}

TEST(NavLod, AHordeFarAwayCostsAnEvenShareEachFrameAndDoesNotStack) {
    for (float lodDistance : {0.0f, 20.0f}) {
        Field f(lodDistance);
        std::vector<nav::NavAgent*> agents;
        for (int i = 0; i < 400; ++i) {
            auto& a =
                f.agent("Z" + std::to_string(i), {-90.0f + (i % 40) * 4.5f, 0, -90.0f + (i / 40) * 3.0f});
            a.setRadius(0.4f);
            // Speeds run from 2 to 5 m/s in steps of 0.5, so faster agents catch up with slower
            // ones and have to pass without overlapping.
            a.setSpeed(2.0f + static_cast<float>(i % 7) * 0.5f);
            agents.push_back(&a);
        }
        f.world.run(1, kDt);
        for (auto* a : agents)
            a->setDestination({0, 0, 80});
        // Two seconds for the queued re-targets to be planned and the horde to get going, so the
        // counts below describe a steady march.
        f.world.run(120, kDt);
        int fewest = 1 << 30, most = 0;
        float closest = 1e9f;
        for (int i = 0; i < 240; ++i) {
            f.world.step(kDt);
            fewest = std::min(fewest, f.nav().steppedAgents());
            most = std::max(most, f.nav().steppedAgents());
            // Comparing 400 agents means 79,800 pairs, so distances are checked on every twentieth
            // frame, twelve times in all.
            if (i % 20) continue;
            for (std::size_t j = 0; j < agents.size(); ++j)
                for (std::size_t k = j + 1; k < agents.size(); ++k)
                    closest = std::min(closest, flatDistance(agents[j]->transform().position(),
                                                             agents[k]->transform().position()));
        }
        SCOPED_TRACE(lodDistance);
        if (lodDistance == 0.0f) {
            // If even the lowest count is 400, no agent was skipped in any frame.
            EXPECT_EQ(fewest, 400);
        } else {
            EXPECT_LT(most, 400 / 2);
            // The work must be lower and also even: the busiest and the quietest frame may differ
            // by at most 20 agents, which rules out stepping large groups together.
            EXPECT_LE(most - fewest, 400 / 20);
        }
        EXPECT_GT(closest, 0.5f);
        EXPECT_EQ(f.nav().activeAgentCount(), 400);
    }
}

TEST(NavCrowd, AHordeChasingAMovingTargetGathersWithoutPilingUp) {
    // The target moves on all the time, so agents hand the crowd their goal at different
    // frames (the re-target budget spreads them): those pressed against others that already
    // stopped short of the same target must stop too, not shove into one heap.
    Field f;
    std::vector<nav::NavAgent*> agents;
    for (int i = 0; i < 300; ++i) {
        // Turns about 137.5 degrees from one agent to the next and varies the radius from 20 to 29
        // m, which scatters the horde round the target without lining it up.
        const float ang = static_cast<float>(i) * 2.39996f, r = 20.0f + static_cast<float>(i % 10);
        auto& a = f.agent("Z" + std::to_string(i), {r * std::cos(ang), 0, -40.0f + r * std::sin(ang)});
        a.setRadius(0.4f);
        a.setStoppingDistance(1.0f);
        a.setSpeed(3.0f + static_cast<float>(i % 4));
        agents.push_back(&a);
    }
    nav::NavCrowdSettings cs;
    // With 16 a frame, one round of re-targets for all 300 agents takes 19 frames, so neighbours
    // hold goals of different age.
    cs.maxRetargetsPerFrame = 16;
    f.nav().setCrowdSettings(cs);
    for (int frame = 0; frame < 60 * 30; ++frame) {
        const float t = static_cast<float>(frame) * kDt;
        // Circles at 2 m/s on a 4 m radius, slower than the slowest agent at 3 m/s, so the horde
        // can catch up and press round a goal that keeps moving. The circle's centre is 40 m from
        // the wall, which stays out of the way.
        const glm::vec3 target(4.0f * std::cos(t * 0.5f), 0, -40.0f + 4.0f * std::sin(t * 0.5f));
        for (auto* a : agents)
            a->setDestination(target);
        f.world.step(kDt);
    }
    int heaped = 0;
    for (std::size_t i = 0; i < agents.size(); ++i)
        for (std::size_t j = i + 1; j < agents.size(); ++j)
            if (flatDistance(agents[i]->transform().position(), agents[j]->transform().position()) < 0.3f) {
                ++heaped;
            }
    // Pressed together they touch, and a few stay overlapped where the target runs through them;
    // shoving for the one spot left some two thousand pairs on top of each other here.
    EXPECT_LE(heaped, static_cast<int>(agents.size()) / 4);
}

// ---- scenes --------------------------------------------------------------------------------

TEST(NavScene, SceneFileAgentWalksAndClosingTheSceneDropsTheMesh) {
    core::World w;
    nav::registerTypes(w.types());
    // Shape and area are stored as numbers, so renumbering NavShape or NavArea would change what
    // this scene means. The crate covers x from -4 to 4 between the agent and its goal, the same
    // bounds the crossing check uses.
    const char* json = R"({
      "scene": "Yard",
      "objects": [
        { "id": "ground", "name": "Ground",
          "components": [ { "type": "NavMeshSource", "fields": { "shape": 1, "size": [30, 0, 30] } } ] },
        { "id": "crate", "name": "Crate", "position": [0, 1, 0],
          "components": [ { "type": "NavMeshSource", "fields": { "area": 1, "size": [8, 2, 1] } } ] },
        { "id": "z", "name": "Zombie", "position": [0, 0, -6],
          "components": [ { "type": "NavAgent",
                            "fields": { "speed": 5, "acceleration": 20, "stoppingDistance": 0.5, "radius": 0.3 } } ] }
      ]
    })";
    auto opened = scene::openSceneFromString(w, json, "Yard.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto* agent = w.find("Zombie")->getComponent<nav::NavAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed(), 5.0f);
    EXPECT_EQ(agent->radius(), 0.3f);
    ASSERT_TRUE(agent->isOnNavMesh());
    agent->setDestination({0, 0, 6});
    bool crossed = false;
    // The path is not there until the first step has planned it, so the first pass must run
    // regardless; after that the loop ends on arrival or after ten seconds.
    for (int i = 0; i < 60 * 10 && (i == 0 || agent->hasPath()); ++i) {
        w.step(kDt);
        const glm::vec3 p = agent->transform().position();
        crossed = crossed || (std::fabs(p.x) < 4.0f && std::fabs(p.z) < 0.5f);
    }
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(crossed);
    // The agent may stop anywhere within its 0.5 m stopping distance, with 0.2 m of slack.
    EXPECT_LT(flatDistance(agent->transform().position(), {0, 0, 6}), 0.5f + 0.2f);

    // Fetched before the scene is unloaded, since the checks below are about this same service
    // once its scene has gone.
    auto& nav = w.service<nav::Navigation>();
    ASSERT_TRUE(w.unloadScene("Yard"));
    w.step(kDt);
    w.step(kDt);
    EXPECT_EQ(nav.activeAgentCount(), 0);
    EXPECT_FALSE(nav.hasMesh());
}

TEST(NavScene, AgentsOfALaterSceneFindTheMeshEvenWhenTheServiceStartsLate) {
    // Nobody asked for Navigation before the scene opened: the first agent builds the mesh.
    core::World w;
    nav::registerTypes(w.types());
    // Takes the scene without an Arena, because Arena's constructor would start Navigation early.
    auto s = Arena::makeScene(false);
    // The reference stays good after the scene is moved below, as moving a unique_ptr hands over
    // the pointer and leaves the object where it is.
    auto& o = s->createObject("Walker");
    o.transform().localPosition = {2, 0, 2};
    o.addComponent<nav::NavAgent>();
    w.openScene(std::move(s));
    // Looks the service up instead of calling service(), which would start it and hide the case
    // where the agent had not.
    auto* nav = w.findService<nav::Navigation>();
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(nav->hasMesh());
    EXPECT_TRUE(o.getComponent<nav::NavAgent>()->isOnNavMesh());
}

} // namespace
} // namespace hm
