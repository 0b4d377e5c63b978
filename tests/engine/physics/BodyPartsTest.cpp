// Bodies built from parts that game code moves, and crowds of kinematic bodies among dynamic
// bodies, triggers and static colliders: the physics world only re-syncs what moved, and
// kinematic bodies never pair with each other, yet every pose change and every pair that can
// matter must still be seen.

#include "tests/engine/physics/PhysicsFixture.hpp"

#include <functional>

using namespace hm;
using hm::test::ContactSpy;
using hm::test::PhysicsTest;
using Events = std::vector<std::string>;

namespace {

/// The events that name `other`.
Events about(const Events& all, const std::string& other) {
    Events out;
    for (const std::string& e : all)
        if (e.size() > other.size() && e.compare(e.size() - other.size(), other.size(), other) == 0 &&
            e[e.size() - other.size() - 1] == ':')
            out.push_back(e);
    return out;
}

bool anyCollision(const Events& all) {
    for (const std::string& e : all)
        if (e.rfind("collide:", 0) == 0) return true;
    return false;
}

class BodyPartsTest : public PhysicsTest {
protected:
    /// The x where a straight-down ray at z = 0 first meets something solid, or nothing.
    std::optional<float> solidAtX(float x) {
        auto hit = physics().raycast({x, 10, 0}, {0, -1, 0}, 100, physics::kAllLayers,
                                     physics::QueryTriggers::Ignore);
        if (!hit) return std::nullopt;
        return hit->point.y;
    }
};

TEST_F(BodyPartsTest, PartsFollowWhateverMovesThemRelativeToTheirBody) {
    // A kinematic body at the origin whose one part, a 1 m box under an arm, starts at x = 2.
    // Each case moves the part some way relative to the body; rays then find it at x = 5,
    // its top at y = 0.5 unless the case says otherwise.
    struct Case {
        const char* name;
        std::function<void(core::SceneObject& root, core::SceneObject& arm, core::SceneObject& part,
                           physics::BoxCollider& box)>
            move;
        float top = 0.5f;
    };
    const Case cases[] = {
        {"the part's own object moves",
         [](core::SceneObject&, core::SceneObject&, core::SceneObject& part, physics::BoxCollider&) {
             part.transform().localPosition = {5, 0, 0};
         }},
        {"the arm between part and body moves",
         [](core::SceneObject&, core::SceneObject& arm, core::SceneObject&, physics::BoxCollider&) {
             arm.transform().localPosition = {3, 0, 0};
         }},
        {"the arm turns",
         [](core::SceneObject&, core::SceneObject& arm, core::SceneObject& part, physics::BoxCollider&) {
             part.transform().localPosition = {0, 0, 5};
             arm.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
         }},
        {"the collider's centre changes",
         [](core::SceneObject&, core::SceneObject&, core::SceneObject&, physics::BoxCollider& box) {
             box.center = {3, 0, 0};
         }},
        {"the part moves to another arm",
         [](core::SceneObject& root, core::SceneObject&, core::SceneObject& part, physics::BoxCollider&) {
             part.setParent(root.findChild("OtherArm"), false);
             part.transform().localPosition = {0, 0, 0};
         }},
        {"the body's object is scaled",
         [](core::SceneObject& root, core::SceneObject&, core::SceneObject&, physics::BoxCollider&) {
             root.transform().localScale = glm::vec3(2.5f); // the part, 2 m out, goes 5 m out
         },
         1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::SceneObject& root = object("Root");
        physics::Rigidbody& rb = body(root, 1.0f, false);
        rb.isKinematic = true;
        core::SceneObject& arm = object("Arm", {0, 0, 0}, &root);
        object("OtherArm", {5, 0, 0}, &root);
        core::SceneObject& part = object("Part", {2, 0, 0}, &arm);
        physics::BoxCollider& box = part.addComponent<physics::BoxCollider>();
        step(2);
        ASSERT_TRUE(solidAtX(2.0f).has_value());
        EXPECT_NEAR(*solidAtX(2.0f), 0.5f, 1e-3f);

        c.move(root, arm, part, box);
        step();
        EXPECT_FALSE(solidAtX(2.0f).has_value()) << "left its old place";
        ASSERT_TRUE(solidAtX(5.0f).has_value());
        EXPECT_NEAR(*solidAtX(5.0f), c.top, 1e-3f);
        EXPECT_EQ(box.attachedRigidbody(), &rb);

        // The body still carries the part once the part has settled in its new place.
        step(2);
        root.transform().localPosition = {0, -3, 0};
        step();
        ASSERT_TRUE(solidAtX(5.0f).has_value());
        EXPECT_NEAR(*solidAtX(5.0f), c.top - 3.0f, 1e-3f);

        world.destroy(root);
        step();
    }
}

TEST_F(BodyPartsTest, QueriesBetweenStepsSeePartsMovedThisFrame) {
    core::SceneObject& root = object("Root");
    body(root, 1.0f, false).isKinematic = true;
    core::SceneObject& part = object("Part", {2, 0, 0}, &root);
    part.addComponent<physics::BoxCollider>();
    step();
    ASSERT_TRUE(solidAtX(2.0f).has_value());
    part.transform().localPosition = {5, 0, 0};
    physics().syncTransforms();
    EXPECT_FALSE(solidAtX(2.0f).has_value());
    EXPECT_TRUE(solidAtX(5.0f).has_value());
}

TEST_F(BodyPartsTest, ABodyAddedLaterTakesTheCollidersAlreadyStandingUnderIt) {
    // A cart of two boxes, and a wheel that is a body of its own, all static at first.
    core::SceneObject& cart = object("Cart", {0, 3, 0});
    object("Front", {1, 0, 0}, &cart).addComponent<physics::BoxCollider>();
    object("Back", {-1, 0, 0}, &cart).addComponent<physics::BoxCollider>();
    core::SceneObject& wheel = object("Wheel", {0, -1, 0}, &cart);
    wheel.addComponent<physics::SphereCollider>().radius = 0.4f;
    physics::Rigidbody& wheelRb = body(wheel, 1.0f, false);
    wheelRb.isKinematic = true;
    step(2);
    EXPECT_EQ(solidAtX(1.0f).value_or(-1.0f), 3.5f);

    physics::Rigidbody& rb = body(cart);
    rb.freezeRotation = true;
    ground();
    step(150);
    EXPECT_NEAR(cart.transform().position().y, 0.5f, 0.05f) << "the cart lands on its boxes";
    auto hit = physics().raycast({1, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "Front");
    EXPECT_EQ(hit->rigidbody(), &rb);
    EXPECT_EQ(wheel.getComponent<physics::SphereCollider>()->attachedRigidbody(), &wheelRb);
}

// A crowd of kinematic walkers (a capsule on a child, a trigger "Reach" volume riding along)
// shuffling among each other, a resting ball and a static post.
class CrowdTest : public BodyPartsTest {
protected:
    struct Walker {
        core::SceneObject* root;
        ContactSpy* spy;      // on the body: collisions and the triggers it walks into
        ContactSpy* reachSpy; // on the reach volume
    };

    Walker walker(const std::string& name, glm::vec3 at) {
        core::SceneObject& root = object(name, at);
        physics::Rigidbody& rb = body(root, 1.0f, false);
        rb.isKinematic = true;
        core::SceneObject& b = object(name + "Body", {0, 0, 0}, &root);
        auto& capsule = b.addComponent<physics::CapsuleCollider>();
        capsule.radius = 0.4f;
        capsule.height = 1.8f;
        capsule.center = {0, 0.9f, 0};
        core::SceneObject& reach = object(name + "Reach", {0, 1, 0.6f}, &root);
        auto& r = reach.addComponent<physics::SphereCollider>();
        r.radius = 0.3f;
        r.isTrigger = true;
        return {&root, &root.addComponent<ContactSpy>(), &reach.addComponent<ContactSpy>()};
    }
};

TEST_F(CrowdTest, KinematicWalkersPairOnlyWithWhatCanReact) {
    ground();
    physics::SphereCollider& ball = sphere("Ball", {0, 0.5f, 3}, 0.5f);
    physics::Rigidbody& ballRb = body(ball.object());
    box("Post", {-3, 1, 0}, {0.3f, 2, 0.3f});
    std::vector<Walker> crowd;
    for (int i = 0; i < 12; ++i)
        crowd.push_back(walker("W" + std::to_string(i), {3.0f + 0.5f * (i % 4), 0, -3.0f + 0.5f * (i / 4)}));
    step(300); // the ball falls asleep; the walkers stand packed, overlapping each other
    const glm::vec3 resting = ball.transform().position();
    EXPECT_NEAR(resting.y, 0.5f, 0.02f);
    for (const Walker& w : crowd) {
        // Walkers overlap their neighbours' reach volumes (those are triggers), but solid
        // kinematic parts never report colliding with each other or with the ground.
        EXPECT_FALSE(anyCollision(w.spy->take()));
        w.reachSpy->take();
    }

    // The whole crowd shuffles about without touching the ball: it keeps sleeping, still.
    for (int s = 0; s < 30; ++s) {
        for (std::size_t i = 0; i < crowd.size(); ++i)
            crowd[i].root->transform().localPosition += glm::vec3(0, 0, (s % 2 ? 0.02f : -0.02f));
        step();
    }
    EXPECT_EQ(ball.transform().position(), resting);

    // One walks into the sleeping ball: it is pushed along and hears of it.
    Walker& pusher = crowd[0];
    auto& ballSpy = ball.object().addComponent<ContactSpy>();
    pusher.root->transform().localPosition = {0, 0, 0.5f};
    step();
    for (int s = 0; s < 40; ++s) {
        pusher.root->transform().localPosition += glm::vec3(0, 0, 0.05f);
        step();
    }
    EXPECT_GT(ball.transform().position().z, resting.z + 0.3f);
    EXPECT_GT(ballRb.velocity().z, 0.0f);
    EXPECT_EQ(about(ballSpy.take(), "W0Body"), Events{"collide:W0Body"});

    // Its reach volume swings onto the static post and off again: enter, then exit.
    Walker& w = crowd[1];
    w.reachSpy->take();
    w.root->transform().localPosition = {-3, 0, -0.6f};
    step();
    EXPECT_EQ(about(w.reachSpy->take(), "Post"), Events{"enter:Post"});
    w.root->transform().localPosition = {-3, 0, -5};
    step();
    EXPECT_EQ(about(w.reachSpy->take(), "Post"), Events{"exit:Post"});
}

TEST_F(CrowdTest, AWalkerTurnedDynamicFallsAndOneTurnedKinematicStopsPairing) {
    ground();
    Walker a = walker("A", {0, 2, 0});
    Walker b = walker("B", {0.3f, 2, 0});
    step(5);
    EXPECT_NEAR(a.root->transform().position().y, 2.0f, 1e-5f);
    // Released, A falls onto the ground and collides with it (and with B, which it overlaps).
    physics::Rigidbody* rb = a.root->getComponent<physics::Rigidbody>();
    rb->isKinematic = false;
    rb->useGravity = true;
    rb->freezeRotation = true;
    step(100);
    EXPECT_LT(a.root->transform().position().y, 0.1f);
    EXPECT_EQ(about(a.spy->take(), "Ground"), Events{"collide:Ground"});
    // Held again and lifted back among the crowd: no more collisions reported.
    rb->isKinematic = true;
    a.root->transform().localPosition = {0, 2, 0};
    step();
    a.spy->take();
    b.spy->take();
    for (int s = 0; s < 10; ++s) {
        a.root->transform().localPosition += glm::vec3(0.03f, 0, 0);
        step();
    }
    EXPECT_FALSE(anyCollision(a.spy->take()));
    EXPECT_FALSE(anyCollision(b.spy->take()));
}

} // namespace
