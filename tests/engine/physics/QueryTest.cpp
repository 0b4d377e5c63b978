// Ray casts, sphere casts and overlap queries: nearest hit, masks, triggers, shapes, and
// colliders that game code moves.

#include "tests/engine/physics/PhysicsFixture.hpp"

#include <cmath>
#include <optional>

using namespace hm;
using hm::test::PhysicsTest;

namespace {

// Asks the physics world what a ray, a moving sphere or a resting sphere touches, and compares the
// answer with distances worked out by hand from the placed shapes. Several tests share a lane of
// three boxes along +Z, which differ in trigger flag and layer so that a filter changes which one
// is found. Many queries run right after the objects are created, without a step, while changes to
// a Transform or to collider settings are given a step or syncTransforms() first. Tables of cases
// keep the inputs beside the expected hit, and a null name stands for a miss.
class QueryTest : public PhysicsTest {
protected:
    // Along +Z from the origin: a trigger at 3, a box on layer 8 at 5, a box at 10.
    void buildLane() {
        // The boxes are 1 m deep, so their front faces lie half a metre before their centres: 2.5,
        // 4.5 and 9.5. The expected distances below come from these.
        box("Zone", {0, 0, 3}, glm::vec3(1.0f), true);
        box("Near", {0, 0, 5}).object().setLayer(8);
        box("Far", {0, 0, 10});
    }
};

// One ray with its filter and the expected hit. The distance is in metres along the ray and is
// read only if a hit is expected.
struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    float maxDistance;
    physics::LayerMask mask;
    physics::QueryTriggers triggers;
    const char* expected; // nullptr: no hit
    float distance;
};

TEST_F(QueryTest, RaycastFindsTheNearestColliderThatPassesTheFilter) {
    buildLane();
    const float inf = std::numeric_limits<float>::infinity();
    // The rows change one thing at a time against the same lane. A direction of length 7 must
    // still give 4.5, because distances do not scale with it. Limits of 4.0 and 4.6 lie on either
    // side of the face at 4.5. From z = 20 looking back, the first face is that of Far at 10.5,
    // hence 9.5. From z = -5000 the distance is 5000 + 2.5.
    const RayCase cases[] = {
        {"trigger first by default",
         {0, 0, 0},
         {0, 0, 1},
         inf,
         physics::kAllLayers,
         physics::QueryTriggers::Collide,
         "Zone",
         2.5f},
        {"triggers ignored",
         {0, 0, 0},
         {0, 0, 1},
         inf,
         physics::kAllLayers,
         physics::QueryTriggers::Ignore,
         "Near",
         4.5f},
        {"layer masked out",
         {0, 0, 0},
         {0, 0, 1},
         inf,
         ~physics::layerBit(8),
         physics::QueryTriggers::Ignore,
         "Far",
         9.5f},
        {"only layer 8",
         {0, 0, 0},
         {0, 0, 1},
         inf,
         physics::layerBit(8),
         physics::QueryTriggers::Collide,
         "Near",
         4.5f},
        {"unnormalised direction",
         {0, 0, 0},
         {0, 0, 7},
         inf,
         physics::kAllLayers,
         physics::QueryTriggers::Ignore,
         "Near",
         4.5f},
        {"too short",
         {0, 0, 0},
         {0, 0, 1},
         4.0f,
         physics::kAllLayers,
         physics::QueryTriggers::Ignore,
         nullptr,
         0},
        {"just long enough",
         {0, 0, 0},
         {0, 0, 1},
         4.6f,
         physics::kAllLayers,
         physics::QueryTriggers::Ignore,
         "Near",
         4.5f},
        {"backwards",
         {0, 0, 0},
         {0, 0, -1},
         inf,
         physics::kAllLayers,
         physics::QueryTriggers::Collide,
         nullptr,
         0},
        {"zero direction",
         {0, 0, 0},
         {0, 0, 0},
         inf,
         physics::kAllLayers,
         physics::QueryTriggers::Collide,
         nullptr,
         0},
        {"from far away, unbounded",
         {0, 0, -5000},
         {0, 0, 1},
         inf,
         physics::kAllLayers,
         physics::QueryTriggers::Collide,
         "Zone",
         5002.5f},
        {"from the other side",
         {0, 0, 20},
         {0, 0, -1},
         inf,
         physics::kAllLayers,
         physics::QueryTriggers::Collide,
         "Far",
         9.5f},
        {"beside the lane",
         {3, 0, 0},
         {0, 0, 1},
         inf,
         physics::kAllLayers,
         physics::QueryTriggers::Collide,
         nullptr,
         0},
        {"empty mask", {0, 0, 0}, {0, 0, 1}, inf, 0u, physics::QueryTriggers::Collide, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No step has run since buildLane(): new colliders have to be visible to queries at once.
        auto hit = physics().raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value());
            // Leaves before the direction is normalised below. The row with a zero direction takes
            // this way, as normalising it would divide by zero.
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object->name(), c.expected);
        EXPECT_EQ(hit->collider->object().name(), c.expected);
        // Near 5002.5 neighbouring floats are about 0.0005 apart, so this tolerance leaves little
        // room for error in the far row.
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        const glm::vec3 dir = glm::normalize(c.direction);
        EXPECT_NEAR(glm::length(hit->point - (c.origin + dir * c.distance)), 0.0f, 1e-3f);
        // Holds because these rays meet the faces head-on; a slanted ray would give a value above
        // -1.
        EXPECT_NEAR(glm::dot(hit->normal, dir), -1.0f, 1e-3f) << "the face normal looks back along the ray";
    }
}

TEST_F(QueryTest, RaycastAllReportsEachColliderOnceNearestFirst) {
    buildLane();
    auto mesh = &object("Wall", {0, 0, 15}).addComponent<physics::MeshCollider>();
    // Two parallel quads 1 m apart: the ray crosses the mesh twice but hears of it once.
    mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                      {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    // Two triangles for each quad, sharing the diagonal from corner to corner. The ray at x = y =
    // 0 passes exactly through that diagonal, so it can meet both triangles of a quad as well as
    // both quads.
    mesh->indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    auto hits = physics().raycastAll({0, 0, 0}, {0, 0, 1});
    std::vector<std::string> names;
    std::vector<float> distances;
    for (const auto& h : hits) {
        names.push_back(h.object->name());
        distances.push_back(h.distance);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Near", "Far", "Wall"}));
    // Stops the test if the count is wrong, because the next line reads the fourth entry.
    ASSERT_EQ(distances.size(), 4u);
    // The wall's quads are at 15 and 16; the single hit reported must be the nearer one.
    EXPECT_NEAR(distances[3], 15.0f, 1e-3f);
    EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));
    // Without the trigger Zone, three of the four colliders remain.
    EXPECT_EQ(
        physics()
            .raycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, physics::kAllLayers, physics::QueryTriggers::Ignore)
            .size(),
        3u);
}

// A shape, the Transform it is put on and the height of its top. The build function receives an
// object that already has its position and scale.
struct ShapeCase {
    const char* name;
    std::function<void(core::SceneObject&)> build;
    glm::vec3 position;
    glm::vec3 scale;
    float expectedTop; // y where a ray cast straight down from y = 50 lands
};

TEST_F(QueryTest, EveryShapeSitsWhereItsSettingsAndTransformPutIt) {
    // The heights follow from position + scale * (centre + half height). The box with centre gives
    // 1 + 3 + 1 = 5, and the scaled box 3 * (1 + 0.5) = 4.5. The scaled sphere grows to radius 0.5
    // * 4 = 2, and the scaled mesh with centre reaches 2 * (1 + 1) = 4.
    const ShapeCase cases[] = {
        {"box",
         [](core::SceneObject& o) {
             o.addComponent<physics::BoxCollider>().size = {2, 4, 2};
         },
         {0, 1, 0},
         {1, 1, 1},
         3.0f},
        {"box with centre",
         [](core::SceneObject& o) {
             auto& b = o.addComponent<physics::BoxCollider>();
             b.size = {2, 2, 2};
             b.center = {0, 3, 0};
         },
         {0, 1, 0},
         {1, 1, 1},
         5.0f},
        {"scaled box with centre",
         [](core::SceneObject& o) {
             auto& b = o.addComponent<physics::BoxCollider>();
             b.center = {0, 1, 0};
         },
         {0, 0, 0},
         {1, 3, 1},
         4.5f},
        {"sphere",
         [](core::SceneObject& o) { o.addComponent<physics::SphereCollider>().radius = 1.5f; },
         {0, 2, 0},
         {1, 1, 1},
         3.5f},
        {"scaled sphere",
         [](core::SceneObject& o) { o.addComponent<physics::SphereCollider>().radius = 0.5f; },
         {0, 0, 0},
         {1, 4, 1},
         2.0f},
        {"upright capsule",
         [](core::SceneObject& o) {
             auto& c = o.addComponent<physics::CapsuleCollider>();
             c.radius = 0.5f;
             // The height includes the two round caps, so the top is at 3 / 2 = 1.5 and not at 1.5
             // + 0.5.
             c.height = 3.0f;
         },
         {0, 0, 0},
         {1, 1, 1},
         1.5f},
        {"lying capsule",
         [](core::SceneObject& o) {
             auto& c = o.addComponent<physics::CapsuleCollider>();
             c.radius = 0.5f;
             c.height = 3.0f;
             // Direction 0 lays the capsule along X, so just its radius of 0.5 points upwards.
             c.direction = 0;
         },
         {0, 0, 0},
         {1, 1, 1},
         0.5f},
        {"plane",
         [](core::SceneObject& o) { o.addComponent<physics::PlaneCollider>(); },
         {0, -2, 0},
         {1, 1, 1},
         -2.0f},
        {"plane with centre",
         [](core::SceneObject& o) {
             o.addComponent<physics::PlaneCollider>().center = {0, 1, 0};
         },
         {0, 0, 0},
         {1, 1, 1},
         1.0f},
        {"mesh",
         [](core::SceneObject& o) {
             auto& m = o.addComponent<physics::MeshCollider>();
             m.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
             // In this order the triangles wind so that their geometric normal points down, yet
             // the test expects a normal pointing up: the reported normal faces the ray.
             m.indices = {0, 1, 2, 0, 2, 3};
         },
         {0, 0.75f, 0},
         {1, 1, 1},
         0.75f},
        {"scaled mesh with centre",
         [](core::SceneObject& o) {
             auto& m = o.addComponent<physics::MeshCollider>();
             m.vertices = {{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}};
             // Wound the opposite way from the mesh above, so the two rows together show that a
             // mesh is hit from either side.
             m.indices = {0, 2, 1, 0, 3, 2};
             m.center = {0, 1, 0};
         },
         {0, 0, 0},
         {1, 2, 1},
         4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::SceneObject& o = object(c.name, c.position);
        o.transform().localScale = c.scale;
        c.build(o);
        auto hit = physics().raycast({0, 50, 0}, {0, -1, 0});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object, &o);
        EXPECT_NEAR(hit->point.y, c.expectedTop, 2e-3f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
        // The shapes all sit on the same vertical line, so the old one must be gone before the
        // next is built. The ray after the step checks this for each row.
        world.destroy(o);
        step();
        EXPECT_FALSE(physics().raycast({0, 50, 0}, {0, -1, 0}).has_value())
            << "destroyed colliders leave the world";
    }
}

TEST_F(QueryTest, LongRaysStayExactOnCurvedAndTurnedShapes) {
    // Rays from 1 km away that pass a millimetre inside or outside the surface: the gun's
    // unbounded ray must not graze what it misses or miss what it grazes.
    sphere("Ball", {0, 0, 0}, 0.5f);
    auto& cap = object("Pole", {10, 0, 0}).addComponent<physics::CapsuleCollider>();
    cap.radius = 0.5f;
    // Height 4 with radius 0.5 leaves a straight part up to y = 1.5 and caps whose centres are at
    // y = 1.5 and -1.5. The side rays at y = 1 meet the straight part, the cap rays the rounding
    // above it.
    cap.height = 4.0f;
    physics::BoxCollider& crate = box("Crate", {20, 0, 0}, {2, 2, 2});
    crate.transform().setLocalEulerAngles({0, 45, 0}); // corner towards -Z at x = 20 ± sqrt(2)
    struct Case {
        const char* name;
        glm::vec3 origin;
        const char* expected;
        float distance;
    };
    const float far = -1000.0f, r = 0.5f, corner = std::sqrt(2.0f);
    // A ray 1 mm inside the ball's edge meets the surface sqrt(0.25 - 0.499 * 0.499) = 0.032
    // before the centre plane, so at about 999.968. On the turned crate both faces run at 45
    // degrees, so 1 mm inwards from the corner is 1 mm nearer, and through the middle the edge is
    // met at 1000 - 1.414.
    const Case cases[] = {
        {"ball, just inside",
         {r - 1e-3f, 0, far},
         "Ball",
         1000.0f - std::sqrt(r * r - (r - 1e-3f) * (r - 1e-3f))},
        {"ball, just outside", {r + 1e-3f, 0, far}, nullptr, 0},
        {"pole side, just inside",
         {10 + r - 1e-3f, 1.0f, far},
         "Pole",
         1000.0f - std::sqrt(r * r - (r - 1e-3f) * (r - 1e-3f))},
        {"pole side, just outside", {10 + r + 1e-3f, 1.0f, far}, nullptr, 0},
        {"pole cap, just inside",
         {10, 1.5f + r - 1e-3f, far},
         "Pole",
         1000.0f - std::sqrt(r * r - (r - 1e-3f) * (r - 1e-3f))},
        {"pole cap, just outside", {10, 1.5f + r + 1e-3f, far}, nullptr, 0},
        {"crate corner, just inside", {20 + corner - 1e-3f, 0, far}, "Crate", 1000.0f - 1e-3f},
        {"crate corner, just outside", {20 + corner + 1e-3f, 0, far}, nullptr, 0},
        {"crate face", {20, 0, far}, "Crate", 1000.0f - corner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = physics().raycast(c.origin, {0, 0, 1});
        if (!c.expected) {
            // The text after << is evaluated only if the check fails, which is when a hit exists,
            // so reading hit here is allowed.
            EXPECT_FALSE(hit.has_value()) << hit->object->name() << " at " << hit->distance;
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
    }
}

TEST_F(QueryTest, StaticCollidersFollowTheirTransformAndActivation) {
    physics::BoxCollider& b = box("Crate", {0, 0, 5});
    ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}).has_value());

    b.transform().localPosition = {0, 0, 8};
    // Writing the Transform does not reach the physics world by itself; the step carries it over.
    // The near face is then at 8 - 0.5 = 7.5.
    step();
    auto hit = physics().raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);

    // Moved in the same frame phase: syncTransforms catches up at once.
    b.transform().localPosition = {0, 0, 3};
    physics().syncTransforms();
    EXPECT_NEAR(physics().raycast({0, 0, 0}, {0, 0, 1})->distance, 2.5f, 1e-3f);

    // A parent moving carries its child collider.
    core::SceneObject& holder = object("Holder", {50, 0, 0});
    // With false the local position (0, 0, 3) is kept and now counts from the holder, so the crate
    // jumps to x = 50 and the ray misses. Moving the holder to the origin brings it back.
    b.object().setParent(&holder, false);
    step();
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}).has_value());
    holder.transform().localPosition = {0, 0, 0};
    step();
    EXPECT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}).has_value());

    b.setEnabled(false);
    // No step in between: enabling, disabling and deactivating, even through the parent, affect
    // queries at once, unlike the Transform changes above.
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}).has_value());
    b.setEnabled(true);
    EXPECT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}).has_value());
    holder.setActive(false);
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}).has_value());

    // Settings changed by game code take effect at the next step.
    holder.setActive(true);
    // The centre is still at z = 3, so a depth of 3 brings the near face to 3 - 1.5 = 1.5.
    b.size = {1, 1, 3};
    step();
    EXPECT_NEAR(physics().raycast({0, 0, 0}, {0, 0, 1})->distance, 1.5f, 1e-3f);
    b.isTrigger = true;
    step();
    EXPECT_FALSE(physics()
                     .raycast({0, 0, 0}, {0, 0, 1}, 100, physics::kAllLayers, physics::QueryTriggers::Ignore)
                     .has_value());
}

TEST_F(QueryTest, SphereCastSweepsAndSkipsWhatItStartsIn) {
    buildLane();
    auto hit = physics().sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100.0f, physics::kAllLayers,
                                    physics::QueryTriggers::Ignore);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "Near");
    // The distance is how far the sphere's centre travels: the face at 4.5 less the radius 0.5.
    // The reported point lies on the face itself.
    EXPECT_NEAR(hit->distance, 4.0f, 1e-2f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-2f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    // A sphere that grazes past the box edge by the radius still touches it.
    EXPECT_TRUE(physics().sphereCast({0.9f, 0, 0}, 0.5f, {0, 0, 1}, 100.0f, physics::kAllLayers,
                                     physics::QueryTriggers::Ignore));
    // The box ends at x = 0.5 and the radius adds 0.5, so the limit is x = 1.0: a cast at 0.9
    // touches and one at 1.1 passes.
    EXPECT_FALSE(physics().sphereCast({1.1f, 0, 0}, 0.5f, {0, 0, 1}, 100.0f, physics::kAllLayers,
                                      physics::QueryTriggers::Ignore));

    // Started inside "Near": the cast goes on to "Far".
    auto inside = physics().sphereCast({0, 0, 5}, 0.25f, {0, 0, 1}, 100.0f, physics::kAllLayers,
                                       physics::QueryTriggers::Ignore);
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->object->name(), "Far");

    // The sphere would have to travel 4.0 to touch, so a limit of 3.0 finds nothing.
    EXPECT_FALSE(physics().sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 3.0f, physics::kAllLayers,
                                      physics::QueryTriggers::Ignore));
    // A radius of zero gives no hit instead of turning into a ray cast, even though this call
    // leaves triggers in.
    EXPECT_FALSE(physics().sphereCast({0, 0, 0}, 0.0f, {0, 0, 1}));
}

TEST_F(QueryTest, OverlapSphereListsTouchingColliders) {
    buildLane();
    auto names = [&](const std::vector<physics::Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs)
            out.push_back(c->object().name());
        return out;
    };
    // The sphere covers z from 2.8 to 5.2 and so reaches Zone, which ends at 3.5, and Near, which
    // starts at 4.5. Both are 0.5 from its centre, and the comparison expects them in creation
    // order.
    EXPECT_EQ(names(physics().overlapSphere({0, 0, 4}, 1.2f)), (std::vector<std::string>{"Zone", "Near"}));
    EXPECT_EQ(
        names(physics().overlapSphere({0, 0, 4}, 1.2f, physics::kAllLayers, physics::QueryTriggers::Ignore)),
        (std::vector<std::string>{"Near"}));
    // From 6.5 to 8.5 the sphere lies in the gap between Near, which ends at 5.5, and Far, which
    // starts at 9.5.
    EXPECT_TRUE(physics().overlapSphere({0, 0, 7.5f}, 1.0f).empty());
}

TEST_F(QueryTest, BadMeshDataIsReportedAndCollidesWithNothing) {
    // Capturing starts before the bad mesh exists, so that its message is among the recorded
    // texts.
    world.log().capture();
    auto& m = object("Broken").addComponent<physics::MeshCollider>();
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow the indices 0 to 2. The 7 stands at place 2 of the list, which is what
    // the message has to name together with the object.
    m.indices = {0, 1, 7};
    // The point (0.2, 0.2) lies inside the triangle, so a miss is due to the bad index and not to
    // the aim. No step runs before the log is read: the query is enough to bring up the message.
    EXPECT_FALSE(physics().raycast({0.2f, 5, 0.2f}, {0, -1, 0}).has_value());
    auto texts = world.log().texts();
    // Must stop the test if nothing was logged, as back() on an empty list is undefined.
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("'Broken'"), std::string::npos);
    EXPECT_NE(texts.back().find("index 2 is 7"), std::string::npos);

    // Fixed data is picked up at the next step.
    m.indices = {0, 1, 2};
    step();
    EXPECT_TRUE(physics().raycast({0.2f, 5, 0.2f}, {0, -1, 0}).has_value());
}

} // namespace
