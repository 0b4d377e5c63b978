/*
 * Pins the axis and angle conventions of transforms and how poses pass through parents. The axis
 * table fixes what each Euler angle does, and the later tests build on it: world positions apply
 * the parent's scale, rotation and position in turn, and looking and rotating are judged by where
 * forward ends up. Comparisons go through a tolerance because rotations leave small float errors.
 */
#include "engine/core/World.hpp"

#include <gtest/gtest.h>

using namespace hm;

namespace {
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Transform, AxesFollowEulerDegrees) {
    struct Case {
        glm::vec3 euler, forward, right, up;
    };
    // With +Z as forward, a yaw of 90 turns forward to +X, a pitch of 90 points it down, and a
    // roll of 90 lifts the right axis to +Y.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    };
    core::SceneObject o;
    for (const auto& c : cases) {
        o.transform().setLocalEulerAngles(c.euler);
        expectNear(o.transform().forward(), c.forward);
        expectNear(o.transform().right(), c.right);
        expectNear(o.transform().up(), c.up);
    }
}

TEST(Transform, EulerRoundTripsInZeroTo360) {
    core::SceneObject o;
    for (glm::vec3 e :
         {glm::vec3(10, 20, 30), glm::vec3(350, 200, 5), glm::vec3(45, 0, 0), glm::vec3(0, 270, 0)}) {
        o.transform().setLocalEulerAngles(e);
        expectNear(o.transform().localEulerAngles(), e, 1e-2f);
    }
    // Negative angles read back wrapped: -90 + 360 = 270.
    o.transform().setLocalEulerAngles({0, -90, 0});
    expectNear(o.transform().localEulerAngles(), {0, 270, 0}, 1e-2f);
}

TEST(Transform, WorldPoseThroughParents) {
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& parent = scene.createObject("P");
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().localScale = {2, 2, 2};
    auto& child = scene.createObject("C", &parent);
    child.transform().localPosition = {0, 0, 1};
    // Local (0, 0, 1) scaled by 2 is (0, 0, 2), the yaw of 90 turns that to (2, 0, 0), and the
    // parent's position adds 10.
    expectNear(child.transform().position(), {12, 0, 0});
    child.transform().setPosition({10, 5, 0});
    // The inverse path: the world offset from the parent is (0, 5, 0), the yaw leaves y alone, and
    // dividing by the scale of 2 gives 2.5.
    expectNear(child.transform().localPosition, {0, 2.5f, 0});
    child.setParent(nullptr);
    expectNear(child.transform().position(), {10, 5, 0}); // re-parenting keeps the world pose
}

TEST(Transform, LookAtAndRotate) {
    core::SceneObject o;
    o.transform().localPosition = {1, 0, 1};
    o.transform().lookAt({1, 0, 5});
    expectNear(o.transform().forward(), {0, 0, 1});
    o.transform().lookAt({5, 0, 1});
    expectNear(o.transform().forward(), {1, 0, 0});
    o.transform().rotate(glm::vec3(0, 90, 0));
    expectNear(o.transform().forward(), {0, 0, -1});
    // The object faces -Z here, so its own right axis is world -X. Pitching about world +X instead
    // would send forward up, to (0, 1, 0).
    o.transform().rotate(glm::vec3(1, 0, 0), 90.0f); // pitch about its own right axis
    expectNear(o.transform().forward(), {0, -1, 0});
}
