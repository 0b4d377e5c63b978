// The two prefabs every level is made of, in the smallest level there can be: the shipped
// LevelFrame (stage manager, ads, touch controls) and FirstPersonRig (the player), on a floor.
// What they promise a level: the rig starts with VR on; gazing at the forward icon walks and
// looking away stops; with VR off the touch controls show and the on-screen stick and jump
// button drive the rig.

#include "engine/physics/CharacterController.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/frontend/FirstPersonMovement.hpp"
#include "tests/game/frontend/LevelFixture.hpp"

namespace hm {
namespace {

using game::frontend::FirstPersonMovement;
using test::level::kDt;

constexpr const char* kLevel = R"({
  "scene": "Smallest",
  "objects": [
    {"instance": "prefab:LevelFrame", "id": "frame"},
    {"instance": "prefab:FirstPersonRig", "id": "player"},
    {"name": "Floor", "components": [{"type": "PlaneCollider", "fields": {"size": [200, 200]}}]}
  ]
})";

struct Level : test::level::LevelWorld {
    Level() {
        world.service<ui::EventSystem>(); // as the game has it: the pointer drives the UI
    }
    void start() {
        open(kLevel);
        step(8); // VR on a frame after the start; the rig lands on the floor
    }
    core::SceneObject& player() { return obj("Player"); }
    float z() { return player().transform().position().z; }
    bool shown(std::string_view name) { return obj(name).activeInHierarchy(); }
};

TEST(LevelPrefabs, AFreshInstallStartsInTheViewerAndWalksByGazeOnTheForwardIcon) {
    Level w;
    w.start();
    EXPECT_TRUE(w.player().activeSelf());
    EXPECT_TRUE(w.xr().stereoActive());
    EXPECT_TRUE(w.shown("MoveIconUp") && w.shown("MoveIconDown"));
    EXPECT_FALSE(w.shown("MobileControls")) << "no touch screen in the viewer";

    const float from = w.z();
    w.xr().setGazeTarget(&w.obj("MoveIconUp"));
    w.step(32); // half a second's dwell, then walking
    EXPECT_NEAR(w.z(), from, 1e-3f) << "nothing before the dwell is over";
    const float dwellEnd = w.z();
    w.step(64);
    EXPECT_NEAR(w.z() - dwellEnd, 5.5f, 0.2f) << "a second at 1.0 + 4.5 m/s";

    w.xr().setGazeTarget(nullptr); // looking away
    w.step(2);
    const float stopped = w.z();
    w.step(32);
    EXPECT_NEAR(w.z(), stopped, 1e-3f);

    w.xr().setGazeTarget(&w.obj("MoveIconDown"));
    w.step(64);
    EXPECT_LT(w.z(), stopped - 2.0f) << "the lower icon walks back";
}

TEST(LevelPrefabs, WithVrOffTheOnScreenStickWalksAndTheJumpButtonJumps) {
    Level w;
    w.prefs().setInt("VRPref", 0);
    w.prefs().setInt("GamepadPref", 1); // forward on the stick
    w.start();
    EXPECT_FALSE(w.shown("MoveIconUp"));
    w.xr().setEnabled(false); // the phone taken out of the viewer
    w.step();
    ASSERT_TRUE(w.shown("MobileControls"));

    // The stick's pad is 240 units square at (190, 190) from the bottom-left corner.
    auto& input = w.input();
    const float from = w.z();
    input.setMousePosition({190.0f, 190.0f});
    input.pressMouseButton(0);
    w.step();
    input.setMousePosition({190.0f, 310.0f}); // pushed all the way up
    w.step(65);
    EXPECT_NEAR(w.z() - from, 1.5f, 0.1f) << "a second at 1.0 + 0.5 m/s";
    input.releaseMouseButton(0);
    w.step(2);
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 0.0f) << "let go: the stick no longer holds the axis";

    // The jump button sits 170 units in from the bottom-right corner (screen 1920 x 1080).
    auto& mover = w.comp<physics::CharacterController>("Player");
    ASSERT_TRUE(mover.isGrounded());
    input.setMousePosition({1920.0f - 170.0f, 170.0f});
    input.pressMouseButton(0);
    w.step(4);
    EXPECT_FALSE(mover.isGrounded());
    EXPECT_TRUE(w.comp<FirstPersonMovement>("Player").jumping());
    input.releaseMouseButton(0);
}

} // namespace
} // namespace hm
