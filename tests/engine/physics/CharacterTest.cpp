// The character mover: landing, walls, steps, slopes, edges, flags and hit reports.

#include "engine/core/Reflection.hpp"
#include "tests/engine/physics/PhysicsFixture.hpp"

#include <cmath>

using namespace hm;
using hm::test::PhysicsTest;

namespace {

class CharacterTest : public PhysicsTest {
protected:
    physics::CharacterController& character(glm::vec3 position) {
        auto& cc = object("Player", position).addComponent<physics::CharacterController>();
        cc.radius = 0.5f;
        cc.height = 2.0f;
        cc.stepOffset = 0.3f;
        cc.slopeLimit = 45.0f;
        cc.skinWidth = 0.02f;
        return cc;
    }
    // Moves once per physics step, `steps` times, from the physics-step hook like game code does.
    void walk(physics::CharacterController& cc, glm::vec3 perStep, int steps) {
        for (int i = 0; i < steps; ++i) {
            world.time().inPhysicsStep = true;
            cc.move(perStep);
            world.time().inPhysicsStep = false;
            step();
        }
    }
    // A ramp of `degrees` rising towards +X from x = 2, long enough to climb 3 m.
    void ramp(float degrees) {
        core::SceneObject& r = object("Ramp", {0, 0, 0});
        const float length = 3.0f / std::sin(glm::radians(degrees)) + 2.0f;
        const float rad = glm::radians(degrees);
        // A thin box turned about Z, its lower end at (2, 0).
        r.transform().localPosition = {2.0f + std::cos(rad) * length * 0.5f + std::sin(rad) * 0.05f,
                                       std::sin(rad) * length * 0.5f - std::cos(rad) * 0.05f, 0};
        r.transform().setLocalEulerAngles({0, 0, degrees});
        r.addComponent<physics::BoxCollider>().size = {length, 0.1f, 4};
    }
};

TEST_F(CharacterTest, LandsAndReportsBelowWhileResting) {
    ground();
    physics::CharacterController& cc = character({0, 3, 0});
    EXPECT_FALSE(cc.isGrounded());
    EXPECT_EQ(cc.move({0, -0.5f, 0}), physics::CollisionFlags::None) << "still falling";
    for (int i = 0; i < 10; ++i)
        cc.move({0, -0.5f, 0});
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_EQ(cc.collisionFlags(), physics::CollisionFlags::Below);
    EXPECT_NEAR(cc.transform().position().y, 1.0f + cc.skinWidth, 5e-3f)
        << "rests a skin width above the ground";

    // Resting with a small downward push, as a walker's stick-to-ground force does.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cc.move({0, -0.2f, 0}), physics::CollisionFlags::Below);
    EXPECT_NEAR(cc.transform().position().y, 1.0f + cc.skinWidth, 5e-3f);

    // A jump leaves the ground.
    EXPECT_EQ(cc.move({0, 0.5f, 0}), physics::CollisionFlags::None);
    EXPECT_FALSE(cc.isGrounded());
}

// One frame of gravity on a resting character is a push of a few millimetres, less than the
// skin it keeps: the ground within the skin still counts as touched on every move.
TEST_F(CharacterTest, APushSmallerThanTheSkinStaysOnTheGround) {
    ground();
    physics::CharacterController& cc = character({0, 1.0f + 0.02f, 0});
    for (float push : {0.0025f, 0.004f, 0.0199f, 0.03f}) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(cc.move({0, -push, 0}), physics::CollisionFlags::Below) << push << " m, move " << i;
            EXPECT_NEAR(cc.transform().position().y, 1.0f + cc.skinWidth, 1e-3f) << push << " m, move " << i;
        }
    }
    // Walking on flat ground with such a push: grounded all the way, at the same height.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(hasFlag(cc.move({0.1f, -0.0025f, 0}), physics::CollisionFlags::Below)) << i;
        EXPECT_NEAR(cc.transform().position().y, 1.0f + cc.skinWidth, 1e-3f) << i;
    }
    // A drop deeper than the skin below is still a fall.
    cc.transform().setPosition({0, 1.2f, 0});
    EXPECT_EQ(cc.move({0, -0.0025f, 0}), physics::CollisionFlags::None);
}

TEST_F(CharacterTest, VelocityIsTheDisplacementOverTheStepTime) {
    ground();
    physics::CharacterController& cc = character({0, 1.02f, 0});
    walk(cc, {0.1f, -0.05f, 0}, 1);
    EXPECT_NEAR(cc.velocity().x, 0.1f / kDt, 1e-2f);
    EXPECT_NEAR(cc.velocity().y, 0.0f, 0.05f) << "blocked by the ground: no vertical speed";
}

TEST_F(CharacterTest, WalksOffAnEdgeAndFalls) {
    box("Ledge", {0, -0.5f, 0}, {4, 1, 4});   // top at 0, edge at x = 2
    box("Floor", {0, -5.5f, 0}, {40, 1, 40}); // top at -5
    physics::CharacterController& cc = character({0, 1.02f, 0});
    float vy = 0.0f;
    bool leftLedge = false;
    for (int i = 0; i < 200; ++i) {
        world.time().inPhysicsStep = true;
        if (cc.isGrounded())
            vy = -1.0f;
        else
            vy -= 9.81f * kDt;
        cc.move(glm::vec3(2.0f, vy, 0) * kDt);
        world.time().inPhysicsStep = false;
        step();
        if (!cc.isGrounded() && cc.transform().position().x > 2.0f) leftLedge = true;
        if (cc.isGrounded() && cc.transform().position().y < -3.0f) break;
    }
    EXPECT_TRUE(leftLedge) << "walked past the edge and lost the ground";
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(cc.transform().position().y, -4.0f + cc.skinWidth, 0.01f) << "landed on the floor below";
    EXPECT_GT(cc.transform().position().x, 2.4f);
}

TEST_F(CharacterTest, StopsAtWallsAndSlidesAlongThem) {
    ground();
    box("Wall", {3, 1, 0}, {1, 2, 10}); // face at x = 2.5
    physics::CharacterController& cc = character({0, 1.02f, 0});
    physics::CollisionFlags flags = physics::CollisionFlags::None;
    for (int i = 0; i < 40; ++i)
        flags = cc.move({0.2f, -0.05f, 0});
    EXPECT_TRUE(physics::hasFlag(flags, physics::CollisionFlags::Sides));
    EXPECT_TRUE(physics::hasFlag(flags, physics::CollisionFlags::Below));
    EXPECT_NEAR(cc.transform().position().x, 2.5f - 0.5f - cc.skinWidth, 0.01f);

    // Pushing diagonally into the wall slides along it.
    const float z = cc.transform().position().z;
    for (int i = 0; i < 10; ++i)
        cc.move({0.2f, -0.05f, 0.2f});
    EXPECT_NEAR(cc.transform().position().z - z, 2.0f, 0.05f);
    EXPECT_LT(cc.transform().position().x, 2.0f);
}

TEST_F(CharacterTest, ClimbsStepsAndGentleSlopesButNotTallStepsOrSteepSlopes) {
    struct Case {
        const char* name;
        float stepHeight; // > 0: a step box at x = 2; 0: a ramp
        float rampDegrees;
        bool climbs;
    };
    const Case cases[] = {
        {"low step", 0.25f, 0, true},
        {"tall step", 0.6f, 0, false},
        {"gentle slope", 0, 30, true},
        {"steep slope", 0, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::World fresh{core::World::Settings{1, kDt}};
        physics::registerTypes(fresh.types());
        core::Scene& s = fresh.openScene(std::make_unique<core::Scene>("T"));
        core::Scene* saved = scene;
        scene = &s;
        ground();
        if (c.stepHeight > 0)
            box("Step", {4.5f, c.stepHeight * 0.5f, 0}, {5, c.stepHeight, 4});
        else
            ramp(c.rampDegrees);
        physics::CharacterController& cc = character({0, 1.02f, 0});
        for (int i = 0; i < 60; ++i) {
            cc.move({0.1f, 0, 0});
            cc.move({0, -0.1f, 0});
        }
        const glm::vec3 p = cc.transform().position();
        if (c.climbs) {
            EXPECT_GT(p.x, 3.0f) << "went on";
            EXPECT_GT(p.y, 1.02f + std::min(c.stepHeight > 0 ? c.stepHeight : 0.5f, 0.5f) - 0.05f)
                << "and up";
            EXPECT_TRUE(cc.isGrounded());
        } else {
            EXPECT_LT(p.x, 2.5f) << "held back";
            EXPECT_LT(p.y, 1.3f);
        }
        scene = saved;
    }
}

TEST_F(CharacterTest, CeilingStopsAJumpWithAbove) {
    ground();
    box("Ceiling", {0, 3.5f, 0}, {10, 1, 10}); // underside at 3
    physics::CharacterController& cc = character({0, 1.02f, 0});
    EXPECT_EQ(cc.move({0, 2.0f, 0}), physics::CollisionFlags::Above);
    EXPECT_NEAR(cc.transform().position().y, 2.0f - cc.skinWidth, 0.01f);
}

TEST_F(CharacterTest, IgnoresTriggersItsOwnChildrenAndIgnoredPairs) {
    ground();
    box("Zone", {2, 1, 0}, {1, 4, 4}, true);
    physics::CharacterController& cc = character({0, 1.02f, 0});
    // A gun held in front of the player: its own collider does not block it.
    core::SceneObject& gun = object("Gun", {0.6f, 0, 0}, &cc.object());
    gun.addComponent<physics::BoxCollider>().size = {0.3f, 0.3f, 0.3f};
    physics::BoxCollider& glass = box("Glass", {4, 1, 0}, {0.2f, 4, 4});
    physics().ignoreCollision(cc, glass);
    for (int i = 0; i < 30; ++i)
        cc.move({0.2f, -0.01f, 0});
    EXPECT_NEAR(cc.transform().position().x, 6.0f, 1e-3f);
    EXPECT_FALSE(physics::hasFlag(cc.collisionFlags(), physics::CollisionFlags::Sides));
}

class Receiver : public core::Behaviour, public physics::ControllerHitReceiver {
    HM_COMPONENT(Receiver)
public:
    std::vector<physics::ControllerColliderHit> hits;
    void onControllerColliderHit(const physics::ControllerColliderHit& hit) override { hits.push_back(hit); }
};
const reflect::TypeInfo& Receiver::staticType() {
    static const auto info = reflect::TypeBuilder<Receiver>("Receiver").build();
    return info;
}

TEST_F(CharacterTest, ReportsEachColliderItHitsOncePerMove) {
    ground();
    physics::BoxCollider& wall = box("Wall", {2, 1, 0}, {1, 2, 10});
    physics::SphereCollider& ball = sphere("Ball", {0, 0.5f, 2}, 0.5f);
    body(ball.object());
    physics::CharacterController& cc = character({0, 1.02f, 0});
    auto& receiver = cc.object().addComponent<Receiver>();
    int listened = 0;
    cc.hitListeners.push_back([&](const physics::ControllerColliderHit&) { ++listened; });

    cc.move({2.0f, -0.05f, 0});
    ASSERT_EQ(receiver.hits.size(), 2u) << "ground and wall, once each";
    EXPECT_EQ(listened, 2);
    const physics::ControllerColliderHit* wallHit = nullptr;
    for (const auto& h : receiver.hits)
        if (h.collider == &wall) wallHit = &h;
    ASSERT_NE(wallHit, nullptr);
    EXPECT_EQ(wallHit->controller, &cc);
    EXPECT_EQ(wallHit->object, &wall.object());
    EXPECT_NEAR(wallHit->normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(wallHit->point.x, 1.5f, 0.02f);
    EXPECT_NEAR(wallHit->moveLength, std::sqrt(4.0f + 0.0025f), 1e-4f);
    EXPECT_EQ(wallHit->rigidbody(), nullptr);

    // Bumping a body: the hit names it, and a listener can push it (a walker's shove).
    receiver.hits.clear();
    cc.hitListeners.push_back([](const physics::ControllerColliderHit& h) {
        if (physics::Rigidbody* rb = h.rigidbody(); rb && !rb->isKinematic)
            rb->addForceAtPosition(h.moveDirection * 5.0f, h.point, physics::ForceMode::Impulse);
    });
    cc.move({0, 0, 2.0f});
    bool hitBall = false;
    for (const auto& h : receiver.hits)
        hitBall |= h.collider == &ball;
    EXPECT_TRUE(hitBall);
    step(10);
    EXPECT_GT(ball.transform().position().z, 2.2f) << "pushed away";
}

} // namespace

namespace {

TEST_F(CharacterTest, GroundProbeFromTheMoverSeesTheGroundNotTheMover) {
    // A walker probes the ground with a sphere of its radius from its own centre.
    physics::BoxCollider& g = ground();
    g.transform().setLocalEulerAngles({0, 0, 10}); // a gentle slope
    physics::CharacterController& cc = character({0, 1.5f, 0});
    auto hit = physics().sphereCast(cc.transform().position(), cc.radius, {0, -1, 0}, cc.height,
                                    physics::kAllLayers, physics::QueryTriggers::Ignore);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &g);
    EXPECT_NEAR(hit->normal.y, std::cos(glm::radians(10.0f)), 1e-3f);
    EXPECT_NEAR(hit->normal.x, -std::sin(glm::radians(10.0f)), 1e-3f);
}

} // namespace
