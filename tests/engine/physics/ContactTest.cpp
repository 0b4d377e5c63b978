// Trigger enter/stay/exit, collision contacts, ignored pairs and rigid-body forces.

#include "tests/engine/physics/PhysicsFixture.hpp"

using namespace hm;
using hm::test::ContactSpy;
using hm::test::PhysicsTest;
using Events = std::vector<std::string>;

namespace {

// Checks what the physics step reports and how it moves things, using small scenes built with the
// fixture's helpers. A typical test places colliders and bodies, runs frames with step(), then
// compares the lines a ContactSpy recorded with the exact list expected. Reading them through
// take() empties the spy, so a comparison covers just the frames since the previous take() on that
// spy, and one step more or less changes the expected list. The force and sleeping tests read
// velocities and positions instead, with limits worked out from the 0.02 s step. The determinism
// test stands apart from the fixture and builds its own worlds, so that two runs can be compared.
class ContactTest : public PhysicsTest {};

// How the visitor gets into the zone: every way game objects move.
enum class Mover { StaticMovedByCode, KinematicBody, DynamicBody, Character };

// One row of the trigger test. The name goes into SCOPED_TRACE, which tells a reader of a failure
// which mover was running, since all rows share the same assertions.
struct TriggerCase {
    const char* name;
    Mover mover;
};

// The same sequence of frames runs for each mover, and the expected events do not depend on it:
// one enter, a stay for each further step inside, one exit, then silence. Both spies are checked
// because the zone and the visitor each get their own call, naming the other.
TEST_F(ContactTest, TriggerReportsEnterStayAndExitToBothSides) {
    const TriggerCase cases[] = {
        {"static collider moved by code", Mover::StaticMovedByCode},
        {"kinematic body", Mover::KinematicBody},
        {"dynamic body", Mover::DynamicBody},
        {"character mover", Mover::Character},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Centred on the origin with size 2, the zone reaches from -1 to 1 on each axis. The
        // visitor starts at x = -5 and is later moved to 0 and to 5, so it is clearly outside,
        // inside and outside again.
        physics::BoxCollider& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
        auto& zoneSpy = zone.object().addComponent<ContactSpy>();
        core::SceneObject& visitor = object("Visitor", {-5, 0, 0});
        auto& spy = visitor.addComponent<ContactSpy>();
        physics::Rigidbody* rb = nullptr;
        physics::CharacterController* cc = nullptr;
        // The character row gets no SphereCollider: the CharacterController alone has to be enough
        // to set off the trigger.
        if (c.mover == Mover::Character) {
            cc = &visitor.addComponent<physics::CharacterController>();
            cc->radius = 0.3f;
            cc->height = 1.0f;
        } else {
            visitor.addComponent<physics::SphereCollider>().radius = 0.25f;
        }
        if (c.mover == Mover::KinematicBody || c.mover == Mover::DynamicBody) {
            // Gravity is off so that the dynamic visitor stays at the height where it is put;
            // otherwise falling would add a second cause for leaving the zone.
            rb = &body(visitor, 1.0f, false);
            rb->isKinematic = c.mover == Mover::KinematicBody;
        }
        // Takes an absolute x for all movers. The controller's move() wants a displacement, so the
        // current position is subtracted: going from -5 to 0 passes (5, 0, 0). The other movers
        // have their Transform written directly, and the next step has to notice the change.
        auto placeAt = [&](float x) {
            if (c.mover == Mover::DynamicBody)
                visitor.transform().localPosition = {x, 0, 0};
            else if (cc)
                cc->move(glm::vec3(x, 0, 0) - visitor.transform().position());
            else
                visitor.transform().localPosition = {x, 0, 0};
        };

        // A step with the visitor still outside puts both objects into the simulation first, so
        // the enter that follows is caused by the move and not by their creation.
        step();
        EXPECT_EQ(spy.take(), Events{});
        placeAt(0.0f);
        step();
        EXPECT_EQ(spy.take(), Events{"enter:Zone"});
        EXPECT_EQ(zoneSpy.take(), Events{"enter:Visitor"});
        // Two steps without movement must give exactly two stays, and no second enter.
        step(2);
        EXPECT_EQ(spy.take(), (Events{"stay:Zone", "stay:Zone"}));
        EXPECT_EQ(zoneSpy.take(), (Events{"stay:Visitor", "stay:Visitor"}));
        placeAt(5.0f);
        step();
        EXPECT_EQ(spy.take(), Events{"exit:Zone"});
        EXPECT_EQ(zoneSpy.take(), Events{"exit:Visitor"});
        // One more step after the exit shows that the pair has been forgotten and the exit is not
        // repeated.
        step();
        EXPECT_EQ(spy.take(), Events{});
        EXPECT_EQ(zoneSpy.take(), Events{});

        world.destroy(zone.object());
        world.destroy(visitor);
        // destroy() takes effect with a frame, so this step clears the old Zone and Visitor before
        // the next row creates objects with the same names at the same places.
        step();
    }
}

TEST_F(ContactTest, CollidersSwitchedOnInsideAZoneEnterIt) {
    // An attack volume switched on while neither zombie nor player moves still lands.
    physics::BoxCollider& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& zoneSpy = zone.object().addComponent<ContactSpy>();
    // The fist is a plain collider without a Rigidbody, and nothing in this test moves, so the
    // change of activation is the sole cause of the events.
    physics::BoxCollider& fist = box("Fist", {0, 0, 0});
    fist.object().setActive(false);
    step(2);
    EXPECT_EQ(zoneSpy.take(), Events{});
    fist.object().setActive(true);
    // The first step after activation gives the enter and the second gives the stay. Running both
    // shows that the overlap is kept as a normal pair afterwards.
    step(2);
    EXPECT_EQ(zoneSpy.take(), (Events{"enter:Fist", "stay:Fist"}));
}

// Walks one overlapping pair through three ways of ending it: object deactivated, collider
// disabled, object destroyed. They differ in who is told, so both spies are watched.
TEST_F(ContactTest, DeactivationEndsAnOverlapWithAnExitNextStep) {
    physics::BoxCollider& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto& zoneSpy = zone.object().addComponent<ContactSpy>();
    physics::SphereCollider& v = sphere("Visitor", {-5, 0, 0}, 0.25f);
    auto& spy = v.object().addComponent<ContactSpy>();
    step();
    v.transform().localPosition = {0, 0, 0};
    step();
    ASSERT_EQ(zoneSpy.take(), Events{"enter:Visitor"});
    // Throws away the visitor's own enter, so that the check after deactivation sees new events
    // alone.
    spy.take();

    // The visitor's object goes away: the zone hears the exit, the inactive object does not.
    v.object().setActive(false);
    EXPECT_EQ(zoneSpy.take(), Events{}) << "nothing is called from inside setActive";
    // The exit is worked out by the step, which finds that the pair no longer overlaps. Code that
    // deactivates an object can therefore rely on not being called back in the middle of
    // setActive().
    step();
    EXPECT_EQ(zoneSpy.take(), Events{"exit:Visitor"});
    EXPECT_EQ(spy.take(), Events{});
    // The exit must be delivered once, not on each step for which the object stays inactive.
    step();
    EXPECT_EQ(zoneSpy.take(), Events{});

    // Back again: a fresh enter.
    v.object().setActive(true);
    step();
    EXPECT_EQ(zoneSpy.take(), Events{"enter:Visitor"});
    EXPECT_EQ(spy.take(), Events{"enter:Zone"});

    // Only the collider disabled: its object is still there and hears the exit too.
    v.setEnabled(false);
    step();
    EXPECT_EQ(zoneSpy.take(), Events{"exit:Visitor"});
    EXPECT_EQ(spy.take(), Events{"exit:Zone"});
    v.setEnabled(true);
    step();
    EXPECT_EQ(zoneSpy.take(), Events{"enter:Visitor"});
    // Empties the visitor's spy before the object that owns it is destroyed; from here on the
    // zone's spy is the one that is checked.
    spy.take();

    // Destroyed: still there for this frame's step, freed at its end; then there is nobody left
    // to name, so no exit (and no crash).
    world.destroy(v.object());
    // The first of the two steps still finds the object and records a stay. By the second it has
    // been freed, and the zone hears nothing, so a hook cannot count on an exit for each enter.
    step(2);
    EXPECT_EQ(zoneSpy.take(), Events{"stay:Visitor"});
}

// The hook changes the very set of pairs that the step is reporting. Three visitors enter in the
// same step, so the remaining enters still have to arrive after the first visitor was deactivated
// and marked for destruction.
TEST_F(ContactTest, HooksMayDestroyAndDeactivateWhatTheyTouch) {
    // A zone that removes every visitor on entry, as explosions and pickups do.
    struct Remover : ContactSpy {
        void onTriggerEnter(physics::Collider& other) override {
            // The base hook records the event first, while the other object is still untouched.
            ContactSpy::onTriggerEnter(other);
            other.object().setActive(false);
            object().world()->destroy(other.object());
        }
    };
    physics::BoxCollider& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& remover = zone.object().addComponent<Remover>();
    std::vector<physics::SphereCollider*> visitors;
    for (int i = 0; i < 3; ++i) {
        // All three wait at x = 10, outside the zone, which reaches to x = 2. They share one
        // position, so nothing but their creation order tells them apart.
        visitors.push_back(&sphere("V" + std::to_string(i), {10, 0, 0}, 0.2f));
        visitors.back()->object().addComponent<ContactSpy>();
    }
    // Steps once with the visitors outside, so that the later move brings all three in during a
    // single step.
    step();
    for (auto* v : visitors)
        v->transform().localPosition = {0, 0, 0};
    // The extra steps would reveal a stay or exit for a removed visitor. The expected list has
    // just the enters, in the order in which the visitors were created.
    step(3);
    EXPECT_EQ(remover.take(), (Events{"enter:V0", "enter:V1", "enter:V2"}));
}

TEST_F(ContactTest, CollisionEnterCarriesContactsAndRelativeVelocity) {
    physics::BoxCollider& g = ground();
    auto& groundSpy = g.object().addComponent<ContactSpy>();
    // With radius 0.5 and its centre at y = 2, the bottom of the ball is 1.5 m above the ground's
    // top face at 0.
    physics::SphereCollider& ball = sphere("Ball", {0, 2, 0}, 0.5f);
    body(ball.object(), 2.0f);
    auto& ballSpy = ball.object().addComponent<ContactSpy>();

    // 100 steps are 2 s. The fall takes about sqrt(2 * 1.5 / 9.81) = 0.55 s, which leaves well
    // over a second of rest in which a repeated enter would show up.
    step(100); // falls 1.5 m, lands, settles
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f) << "rests on the ground";
    ASSERT_EQ(ballSpy.take(), Events{"collide:Ground"}) << "one enter, however long it rests";
    ASSERT_EQ(groundSpy.take(), Events{"collide:Ball"});

    // take() clears the event lines but not the collisions, so the details of the first hit can
    // still be read here.
    const physics::Collision& hitBall = ballSpy.collisions.at(0);
    EXPECT_EQ(hitBall.collider, &g);
    // The ground has a collider and no Rigidbody, so there is no body to report.
    EXPECT_EQ(hitBall.rigidbody, nullptr);
    ASSERT_GE(hitBall.contactCount(), 1u);
    EXPECT_NEAR(hitBall.contact(0).point.y, 0.0f, 0.05f);
    EXPECT_NEAR(hitBall.contact(0).normal.y, 1.0f, 1e-3f) << "points from the ground towards the ball";
    EXPECT_EQ(hitBall.contact(0).thisCollider, &ball);
    EXPECT_EQ(hitBall.contact(0).otherCollider, &g);
    // Falling 1.5 m: about 5.4 m/s when it meets the ground.
    EXPECT_NEAR(hitBall.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.4f);

    // The ground's view of the same hit is the mirror image: the normal points down and the
    // relative velocity has the opposite sign. That velocity is the other side's minus one's own,
    // so the falling ball sees about +5.4 and the ground about -5.4.
    const physics::Collision& hitGround = groundSpy.collisions.at(0);
    EXPECT_EQ(hitGround.collider, &ball);
    EXPECT_EQ(hitGround.rigidbody, ball.attachedRigidbody());
    EXPECT_NEAR(hitGround.contact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(hitGround.relativeVelocity.y, -hitBall.relativeVelocity.y, 1e-4f);

    // Lifted off and dropped again: a new enter.
    ball.transform().localPosition = {0, 2, 0};
    // Moving the Transform does not by itself set a velocity, so it is zeroed to make the second
    // drop start from rest like the first.
    ball.attachedRigidbody()->setVelocity({0, 0, 0});
    step(100);
    EXPECT_EQ(ballSpy.take(), Events{"collide:Ground"});
}

TEST_F(ContactTest, IgnoredPairsPassThroughEachOther) {
    physics::BoxCollider& g = ground();
    auto& groundSpy = g.object().addComponent<ContactSpy>();
    physics::SphereCollider& ball = sphere("Ball", {0, 1, 0}, 0.5f);
    body(ball.object());
    // A trigger under the slab, from y = -3.5 to -2.5, in the path of the falling ball. It shows
    // that ignoring a pair silences trigger events as well as collisions.
    physics::BoxCollider& zone = box("Zone", {0, -3, 0}, {4, 1, 4}, true);
    auto& zoneSpy = zone.object().addComponent<ContactSpy>();

    physics().ignoreCollision(ball, g);
    physics().ignoreCollision(ball, zone);
    // Asked with the arguments the other way round from the ignoreCollision() call: an ignored
    // pair has no order.
    EXPECT_TRUE(physics().isIgnoring(g, ball));
    // 60 steps are 1.2 s, in which free fall covers about 0.5 * 9.81 * 1.44 = 7 m. From y = 1 that
    // ends near -6, past the slab and the zone.
    step(60);
    EXPECT_LT(ball.transform().position().y, -5.0f) << "fell through the ground";
    EXPECT_EQ(groundSpy.take(), Events{});
    EXPECT_EQ(zoneSpy.take(), Events{});
    // Queries are not affected by ignored pairs.
    EXPECT_TRUE(physics().raycast({0, 5, 0}, {0, -1, 0}).has_value());

    // Pairs already touching stop touching when ignored later.
    physics::SphereCollider& second = sphere("Second", {3, 1, 0}, 0.5f);
    body(second.object());
    step(60);
    // Shows that the ball is really resting on the slab, so the next call ends an existing contact
    // rather than preventing a new one.
    EXPECT_NEAR(second.transform().position().y, 0.5f, 0.02f);
    physics().ignoreCollision(second, g);
    // 0.6 s of free fall is about 1.8 m, enough to take the centre from 0.5 to below 0.
    step(30);
    EXPECT_LT(second.transform().position().y, 0.0f);

    // And un-ignoring restores collisions.
    physics::SphereCollider& third = sphere("Third", {-3, 1, 0}, 0.5f);
    body(third.object());
    physics().ignoreCollision(third, g);
    // The third argument false takes the ignore back before any step has run, so the ball must
    // land as if it had never been set.
    physics().ignoreCollision(third, g, false);
    EXPECT_FALSE(physics().isIgnoring(third, g));
    step(60);
    EXPECT_NEAR(third.transform().position().y, 0.5f, 0.02f);
}

// One force mode with the velocity it must produce. The expected values use the mass or the step
// length according to the mode, so mixing up two modes changes the result.
struct ForceCase {
    const char* name;
    physics::ForceMode mode;
    float mass;
    glm::vec3 push;
    glm::vec3 expectedVelocity; // after exactly one physics step
};

TEST_F(ContactTest, ForceModesChangeVelocityAsDocumented) {
    // With kDt = 0.02 the rows come to 10 / 2 * 0.02 = 0.1 m/s for the force, 10 / 2 = 5 for the
    // impulse, 3 for the velocity change and 50 * 0.02 = 1 for the acceleration. The last two have
    // mass 4, so a wrong division by mass would show.
    const ForceCase cases[] = {
        {"force acts over one step", physics::ForceMode::Force, 2.0f, {10, 0, 0}, {10.0f / 2.0f * kDt, 0, 0}},
        {"impulse acts at once", physics::ForceMode::Impulse, 2.0f, {10, 0, 0}, {5, 0, 0}},
        {"velocity change ignores mass", physics::ForceMode::VelocityChange, 4.0f, {0, 3, 0}, {0, 3, 0}},
        {"acceleration ignores mass", physics::ForceMode::Acceleration, 4.0f, {0, 0, 50}, {0, 0, 50 * kDt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        physics::SphereCollider& s = sphere("Ball", {0, 0, 0});
        physics::Rigidbody& rb = body(s.object(), c.mass, false);
        step(); // in the world, at rest
        rb.addForce(c.push, c.mode);
        step();
        EXPECT_NEAR(glm::length(rb.velocity() - c.expectedVelocity), 0.0f, 1e-4f);
        // Nothing pushes during these five steps and gravity is off, so a force that was not
        // cleared after its step would keep raising the velocity.
        step(5);
        EXPECT_NEAR(glm::length(rb.velocity() - c.expectedVelocity), 0.0f, 1e-4f) << "no lasting push";
        // Six steps have run since the push. The distance is velocity * 6 * 0.02, or 0.6 m for the
        // impulse row, which requires a step to update the velocity before it moves the body.
        EXPECT_NEAR(glm::length(s.transform().position() - c.expectedVelocity * (6 * kDt)), 0.0f, 1e-3f)
            << "the Transform follows the body";
        world.destroy(s.object());
        // Runs the destruction to its end, so that the next ball does not start inside this one at
        // the origin.
        step();
    }
}

TEST_F(ContactTest, ForcesOnABodySpawnedThisFrameApplyAtItsFirstStep) {
    // A thrown bottle: spawned and pushed in the same frame, before it is in the world.
    core::SceneObject& prefab = object("Bottle", {0, 0, 0});
    prefab.addComponent<physics::SphereCollider>().radius = 0.1f;
    body(prefab, 0.5f, false);
    // The prefab itself stays out of the simulation; the spawned copies are activated one by one.
    prefab.setActive(false);

    core::SceneObject& thrown = *world.spawn(prefab, {0, 10, 0}, glm::quat(1, 0, 0, 0));
    thrown.setActive(true);
    physics::Rigidbody& rb = *thrown.getComponent<physics::Rigidbody>();
    // No step has run since the spawn. The force has to be kept until the body's first step, where
    // it gives 100 / 0.5 * 0.02 = 4 m/s.
    rb.addForce({0, 0, 100});
    step();
    EXPECT_NEAR(rb.velocity().z, 100.0f / 0.5f * kDt, 1e-4f);
    EXPECT_NEAR(thrown.transform().position().y, 10.0f, 1e-4f) << "starts where it was spawned";

    core::SceneObject& launched = *world.spawn(prefab, {0, 20, 0}, glm::quat(1, 0, 0, 0));
    launched.setActive(true);
    launched.getComponent<physics::Rigidbody>()->addForce({0, 0, 2}, physics::ForceMode::Impulse);
    // An impulse shows in velocity() right away, 2 / 0.5 = 4 m/s, even before the first step. The
    // check after the step makes sure that it is carried over once and not added again.
    EXPECT_NEAR(launched.getComponent<physics::Rigidbody>()->velocity().z, 4.0f, 1e-5f);
    step();
    EXPECT_NEAR(launched.getComponent<physics::Rigidbody>()->velocity().z, 4.0f, 1e-4f);
}

TEST_F(ContactTest, AKinematicTriggerPropTurnsIntoAFallingSolid) {
    // A lamp hanging as a kinematic trigger is knocked loose: from the next step on it is a
    // solid body that falls, lands and can be hit by rays that ignore triggers.
    ground();
    physics::BoxCollider& lamp = box("Lamp", {0, 3, 0}, glm::vec3(0.5f), true);
    physics::Rigidbody& rb = body(lamp.object());
    rb.isKinematic = true;
    step(10);
    // Compared exactly on purpose: a kinematic body must not drift at all, although gravity is
    // switched on for it.
    EXPECT_EQ(lamp.transform().position().y, 3.0f);
    // The result is dereferenced without a check, which relies on the ground below: with triggers
    // ignored the ray still hits the slab.
    EXPECT_FALSE(
        physics()
            .raycast({0, 10, 0}, {0, -1, 0}, 100, physics::kAllLayers, physics::QueryTriggers::Ignore)
            ->object == &lamp.object());

    // Both flags have to change. As a trigger the lamp would fall through the ground, and as a
    // kinematic body it would not fall.
    lamp.isTrigger = false;
    rb.isKinematic = false;
    step(100);
    // Half of the 0.5 m box, resting on a ground whose top is at 0.
    EXPECT_NEAR(lamp.transform().position().y, 0.25f, 0.02f);
    auto hit =
        physics().raycast({0, 10, 0}, {0, -1, 0}, 100, physics::kAllLayers, physics::QueryTriggers::Ignore);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &lamp.object());
    EXPECT_EQ(hit->rigidbody(), &rb);
}

TEST_F(ContactTest, SleepingBodiesWakeWhenTheirSupportMovesOrGoes) {
    struct Case {
        const char* name;
        bool removeSupport; // else: move it away
    };
    for (const Case c : {Case{"support deactivated", true}, Case{"support moved away", false}}) {
        SCOPED_TRACE(c.name);
        physics::BoxCollider& shelf = box("Shelf", {0, 0, 0}, {2, 0.2f, 2});
        // The shelf's top is at 0.1 and the radius is 0.5, so the ball starts at its resting
        // height of 0.6 and can settle without a bounce.
        physics::SphereCollider& ball = sphere("Ball", {0, 0.6f, 0}, 0.5f);
        body(ball.object());
        // 300 steps are 6 s without anything touching the ball. Afterwards the support changes and
        // the ball itself is left alone, so the engine has to wake it.
        step(300); // settles and falls asleep
        const float resting = ball.transform().position().y;
        EXPECT_NEAR(resting, 0.6f, 0.02f);
        if (c.removeSupport)
            shelf.object().setActive(false);
        else
            shelf.transform().localPosition = {0, 0, 10};
        // A ball that wakes promptly falls about 1.8 m in these 0.6 s; one that stayed asleep
        // would still be at its old height.
        step(30);
        EXPECT_LT(ball.transform().position().y, resting - 0.5f) << "fell";
        world.destroy(shelf.object());
        world.destroy(ball.object());
        step();
    }
}

TEST_F(ContactTest, DragSlowsAndFrozenRotationHolds) {
    physics::SphereCollider& s = sphere("Ball", {0, 0, 0});
    physics::Rigidbody& rb = body(s.object(), 1.0f, false);
    rb.drag = 5.0f;
    rb.freezeRotation = true;
    rb.setVelocity({10, 0, 0});
    step();
    rb.setVelocity({10, 0, 0}); // the body now exists: this step is the measured one
    rb.addTorque({0, 50, 0}, physics::ForceMode::Impulse);
    step();
    // Drag divides the velocity by 1 + drag * dt: 10 / 1.1 = 9.091. Multiplying by 1 - drag * dt
    // would give 9.0, which the tolerance tells apart.
    EXPECT_NEAR(rb.velocity().x, 10.0f / (1.0f + 5.0f * kDt), 1e-3f);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 0.0f, 1e-5f);
}

TEST_F(ContactTest, GravityKinematicAndSwitchingModes) {
    physics::SphereCollider& s = sphere("Ball", {0, 100, 0});
    physics::Rigidbody& rb = body(s.object());
    step(50); // 1 s
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.05f);
    // Half of g after 1 s is 4.905 m. Stepping velocity first falls about 0.1 m further than the
    // exact formula over 50 steps, which is why the tolerance is 0.15.
    EXPECT_NEAR(s.transform().position().y, 100.0f - 0.5f * 9.81f, 0.15f);

    rb.isKinematic = true;
    step();
    // Taken after one step in kinematic mode, so the switch has already happened and the position
    // can be compared exactly.
    const glm::vec3 held = s.transform().position();
    rb.addForce({0, 1000, 0}, physics::ForceMode::Impulse);
    step(10);
    EXPECT_EQ(s.transform().position(), held) << "kinematic bodies ignore gravity and forces";

    // A kinematic body moved by code pushes dynamic ones out of its way.
    physics::SphereCollider& other = sphere("Other", {2, 0, 0}, 0.5f);
    physics::Rigidbody& otherRb = body(other.object(), 1.0f, false);
    s.transform().localPosition = {0, 0, 0};
    // Lets the jump from high up to the origin finish by itself, so that the small moves below do
    // the pushing.
    step();
    for (int i = 0; i < 20; ++i) {
        // 0.1 m per step is 5 m/s. With both radii at 0.5 the spheres touch when this one reaches
        // x = 1, and it goes on to x = 2, so the other has to give way.
        s.transform().localPosition += glm::vec3(0.1f, 0, 0);
        step();
    }
    EXPECT_GT(other.transform().position().x, 2.5f);
    EXPECT_GT(otherRb.velocity().x, 0.0f);

    // Back to dynamic, without gravity: it keeps still.
    rb.isKinematic = false;
    rb.useGravity = false;
    rb.setVelocity({0, 0, 0});
    const glm::vec3 before = s.transform().position();
    step(10);
    EXPECT_NEAR(glm::length(s.transform().position() - before), 0.0f, 1e-3f);
}

TEST_F(ContactTest, BodyTakesTheCollidersOfItsChildren) {
    // A body with two child boxes: it lands on whichever reaches the ground first.
    core::SceneObject& root = object("Cart", {0, 3, 0});
    // The body is added before the child colliders exist, so it has to take in colliders that
    // appear later below it.
    body(root);
    core::SceneObject& wheel = object("Wheel", {0, -1, 0}, &root);
    wheel.addComponent<physics::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    core::SceneObject& top = object("Top", {0, 1, 0}, &root);
    top.addComponent<physics::BoxCollider>();
    // The spy sits on the child that owns the collider, not on the root that owns the body, and it
    // is the child that must hear the collision.
    auto& spy = wheel.addComponent<ContactSpy>();
    ground();
    step(150);
    // The wheel's centre is 1 m below the root and half its size is 0.25, so its underside meets
    // the ground when the root is at 1.25.
    EXPECT_NEAR(root.transform().position().y, 1.25f, 0.05f);
    EXPECT_EQ(spy.take(), Events{"collide:Ground"});
    auto hit = physics().raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &top);
    EXPECT_EQ(hit->rigidbody(), root.getComponent<physics::Rigidbody>());
    EXPECT_EQ(top.getComponent<physics::BoxCollider>()->attachedRigidbody(),
              root.getComponent<physics::Rigidbody>());

    // Without the body, the children are static colliders where they were left.
    root.getComponent<physics::Rigidbody>()->setEnabled(false);
    const float y = root.transform().position().y;
    step(20);
    // Exact equality, since a static collider has nothing that could move it, not even gravity.
    EXPECT_EQ(root.transform().position().y, y);
    EXPECT_EQ(physics().raycast({0, 10, 0}, {0, -1, 0})->object, &top);
}

TEST(ContactDeterminism, SameSceneSameSteps) {
    // Two worlds side by side, the same pile of bodies: every pose and event agrees exactly.
    auto run = [](std::vector<std::string>& events) {
        core::World w{core::World::Settings{3, 0.02f}};
        physics::registerTypes(w.types());
        core::Scene& s = w.openScene(std::make_unique<core::Scene>("Pile"));
        auto& g = s.createObject("Ground").addComponent<physics::BoxCollider>();
        g.size = {20, 1, 20};
        g.transform().localPosition = {0, -0.5f, 0};
        std::vector<core::SceneObject*> bodies;
        for (int i = 0; i < 12; ++i) {
            core::SceneObject& o = s.createObject("B" + std::to_string(i));
            // The small sideways offsets make the pile topple instead of balancing: for i = 5 the
            // position is (0.6, 6.5, 0.2). The vertical spacing of 1.1 is larger than any two
            // neighbours need, so nothing overlaps at the start.
            o.transform().localPosition = {0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)};
            if (i % 2)
                o.addComponent<physics::BoxCollider>().size = glm::vec3(0.8f);
            else
                o.addComponent<physics::SphereCollider>().radius = 0.45f;
            o.addComponent<physics::Rigidbody>();
            auto& spy = o.addComponent<ContactSpy>();
            bodies.push_back(&o);
            (void)spy;
        }
        w.run(150, 0.02f);
        std::vector<glm::vec3> poses;
        for (auto* o : bodies) {
            poses.push_back(o->transform().position());
            // Adds the receiver's name in front, giving lines of the form "B3>collide:Ground", and
            // goes through the bodies in creation order so that both runs list their events alike.
            for (auto& e : o->getComponent<ContactSpy>()->events)
                events.push_back(o->name() + ">" + e);
        }
        return poses;
    };
    std::vector<std::string> eventsA, eventsB;
    const auto a = run(eventsA);
    const auto b = run(eventsB);
    // Positions are compared without a tolerance: the last bit has to agree as well.
    EXPECT_EQ(a, b);
    EXPECT_EQ(eventsA, eventsB);
    // Two empty lists would also be equal, so this makes sure that there was something to compare.
    EXPECT_FALSE(eventsA.empty());
}

} // namespace
