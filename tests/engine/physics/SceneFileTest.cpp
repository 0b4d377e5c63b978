// Physics components set up from scene files, and copied by spawning.

#include "engine/scene/SceneLoader.hpp"
#include "tests/engine/physics/PhysicsFixture.hpp"

using namespace hm;
using hm::test::PhysicsTest;

namespace {

// Adds nothing of its own: world, step() and physics(), used below, come from PhysicsTest.
class SceneFileTest : public PhysicsTest {};

// The objects are laid out so that one ray can single out one of them. The ground is 1 thick and
// centred at y = -0.5, so its top is y = 0 and it ends at 10 along x and z. The crate's box is
// centred 0.5 above its object, so a resting crate has position y = 0. The player's middle is at
// 1.02: half its height of 2 plus the skin width of 0.02. Moving an object can change what the
// rays in the tests meet.
constexpr const char* kScene = R"({
  "scene": "Yard",
  "objects": [
    { "id": "ground", "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "fields": { "size": [20, 1, 20] } } ] },
    { "id": "crate", "name": "Crate", "position": [0, 3, 0], "layer": 9,
      "components": [
        { "type": "BoxCollider", "fields": { "size": [1, 1, 1], "center": [0, 0.5, 0] } },
        { "type": "Rigidbody", "fields": { "mass": 3, "drag": 0, "velocity": [1, 0, 0] } } ] },
    { "id": "zone", "name": "Zone", "position": [10, 0, 0],
      "components": [ { "type": "SphereCollider", "fields": { "radius": 2, "isTrigger": true } } ] },
    { "id": "off", "name": "Off", "position": [0, 0, 15],
      "components": [ { "type": "CapsuleCollider", "enabled": false, "fields": { "radius": 1, "height": 4, "direction": 2 } } ] },
    { "id": "player", "name": "Player", "position": [-5, 1.02, 0],
      "components": [ { "type": "CharacterController",
                        "fields": { "radius": 0.4, "height": 2, "slopeLimit": 40, "stepOffset": 0.25, "skinWidth": 0.02 } } ] },
    { "id": "floor", "name": "Floor", "position": [0, -10, 0],
      "components": [ { "type": "PlaneCollider" },
                      { "type": "MeshCollider", "fields": { "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 2, 1] } } ] }
  ]
})";

TEST_F(SceneFileTest, ComponentsComeUpWithTheirSceneSettings) {
    auto opened = scene::openSceneFromString(world, kScene, "Yard.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    core::SceneObject* crate = world.find("Crate");
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->getComponent<physics::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass, 3.0f);
    EXPECT_EQ(rb->velocity(), glm::vec3(1, 0, 0));

    step(100);
    EXPECT_NEAR(crate->transform().position().y, 0.0f, 0.03f)
        << "the box (centred 0.5 up) rests on the ground";
    EXPECT_GT(crate->transform().position().x, 0.5f) << "started with its scene velocity";

    // The mask admits layer 9 alone, the layer the file gives the crate, so this hit shows that
    // the layer reached the collider. The ray starts above wherever the crate has slid to.
    auto hit =
        physics().raycast({crate->transform().position().x, 10, 0}, {0, -1, 0}, 100, physics::layerBit(9));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, crate);

    // The sphere's top is at y = 2, 8 units down, while the ground's top is 10 units down. A
    // length of 9 therefore reaches only the trigger, and the same ray with triggers ignored must
    // find nothing.
    EXPECT_TRUE(physics().raycast({10, 10, 0}, {0, -1, 0}, 9.0f).has_value()) << "the trigger";
    EXPECT_FALSE(
        physics()
            .raycast({10, 10, 0}, {0, -1, 0}, 9.0f, physics::kAllLayers, physics::QueryTriggers::Ignore)
            .has_value());
    // Enabled, the capsule of radius 1 around y = 0 would lie within these 11 units. The ground
    // ends at z = 10, so it can't be hit here instead.
    EXPECT_FALSE(physics().raycast({0, 10, 15}, {0, -1, 0}, 11.0f, physics::kAllLayers).has_value())
        << "disabled in the file";

    auto* cc = world.find("Player")->getComponent<physics::CharacterController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->slopeLimit, 40.0f);
    // The feet start 0.02 above the ground, so a move of 0.1 down must meet it and report contact
    // below and nowhere else.
    EXPECT_EQ(cc->move({0, -0.1f, 0}), physics::CollisionFlags::Below);
    // The ray starts on the ground's top face and is expected to pass it and hit the plane and
    // triangle at y = -10.
    auto floor = physics().raycast({0.2f, 0, 0.2f}, {0, -1, 0});
    ASSERT_TRUE(floor.has_value());
    EXPECT_NEAR(floor->point.y, -10.0f, 1e-3f);
}

// One string where a number belongs must fail the whole scene, with the field's name in the error.
TEST_F(SceneFileTest, WrongFieldTypesAreRejectedByName) {
    const char* bad = R"({ "scene": "Bad", "objects": [ { "id": "a", "name": "A",
        "components": [ { "type": "SphereCollider", "fields": { "radius": "big" } } ] } ] })";
    auto opened = scene::openSceneFromString(world, bad, "Bad.scene.json");
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("radius"), std::string::npos) << opened.error();
    EXPECT_EQ(physics().colliderCount(), 0u) << "nothing of the failed scene entered the world";
}

TEST_F(SceneFileTest, SpawnedCopiesAreIndependentBodies) {
    ASSERT_TRUE(scene::openSceneFromString(world, kScene, "Yard.scene.json").ok());
    core::SceneObject& original = *world.find("Crate");
    core::SceneObject& copy = *world.spawn(original, {5, 5, 5}, glm::quat(1, 0, 0, 0));
    physics::Rigidbody& copyRb = *copy.getComponent<physics::Rigidbody>();
    EXPECT_NE(&copyRb, original.getComponent<physics::Rigidbody>());
    EXPECT_EQ(copyRb.mass, 3.0f);
    // Clears any sideways speed, so the copy drops straight down and x has to stay at 5.
    copyRb.setVelocity({0, 0, 0});
    step(100);
    EXPECT_NEAR(copy.transform().position().x, 5.0f, 0.05f);
    EXPECT_NEAR(copy.transform().position().y, 0.0f, 0.03f);

    // With the original gone, the copy's collider must still be there and still lead back to the
    // copy.
    world.destroy(original);
    step();
    auto hit = physics().raycast({5, 10, 5}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &copy);
}

} // namespace
