// The camera side of the shipped rig: aiming on and off (the boom's two lengths, the character
// turning to the camera's view), the orbit and its limits, and the boom pulled in behind a wall.

#include "engine/app/Application.hpp"
#include "engine/reflect/TypeInfo.hpp"
#include "tests/game/thirdperson/ThirdPersonFixture.hpp"

using namespace hm;
using namespace hm::test;

namespace {

// Turns the camera by `degrees` of yaw through "Mouse X" (the rig's 2 degrees per unit).
void turnCamera(Yard& yard, float degrees, const char* axis = "Mouse X") {
    // The turn is spread over 16 frames: for 90 degrees the axis reads 90 / 32 = 2.8125 units,
    // which is 5.625 degrees a frame, 16 times over.
    const int n = 16;
    yard.input().setAxis(axis, degrees / (2.0f * n));
    yard.step(n);
    // An axis keeps its value until it is set again, so without this reset later steps would go on
    // turning the camera. The frame after it runs with the mouse at rest.
    yard.input().setAxis(axis, 0.0f);
    yard.step();
}

// The key is down for exactly one frame. No frame runs after the release, so callers step the yard
// before they press again.
void pressF(Yard& yard) {
    yard.input().pressKey("F");
    yard.step();
    yard.input().releaseKey("F");
}

// The steps share one yard and build on each other, so their order matters. The camera's yaw goes
// 0, 90, then 90 - 135 = -45, then -45 + 60 = 15, and the character takes it over only in the
// aiming rows. That is why the last row expects 15 although the character stood at -45 just
// before.
TEST(Aiming, KeyFTogglesTheBoomLengthAndTheCharacterTurnsToTheViewOnlyWhileAiming) {
    Yard yard;
    ASSERT_TRUE(yard.settle());
    struct Step {
        const char* what;
        std::function<void(Yard&)> act;
        bool aiming;
        float boom;    // the arm's length once settled, m
        float heroYaw; // degrees
    } steps[] = {
        {"start: regular", [](Yard&) {}, false, 3.2f, 0},
        {"the camera turns, the character does not", [](Yard& y) { turnCamera(y, 90); }, false, 3.2f, 0},
        {"F: aiming, the character turns to the camera's yaw", [](Yard& y) { pressF(y); }, true, 1.6f, 90},
        {"the camera turns on, the character follows", [](Yard& y) { turnCamera(y, -135); }, true, 1.6f, -45},
        {"F again: regular", [](Yard& y) { pressF(y); }, false, 3.2f, -45},
        {"the camera turns, the character stays", [](Yard& y) { turnCamera(y, 60); }, false, 3.2f, -45},
        {"a call of SwitchAim, as F", [](Yard& y) { y.world.invoke(y.aimingController(), "SwitchAim"); },
         true, 1.6f, 15},
    };
    // The mode, the enabled flag and the arm's target length are checked before any settling,
    // because they must switch with the action itself. The arm's actual length and the character's
    // yaw only follow over the next frames.
    for (const auto& s : steps) {
        s.act(yard);
        EXPECT_EQ(yard.aimingController().isAiming(), s.aiming) << s.what;
        EXPECT_EQ(yard.aiming().enabled(), s.aiming) << s.what;
        EXPECT_FLOAT_EQ(yard.arm().targetLength, s.boom) << s.what;
        // One second is ample for both: 1.6 m of boom at 6 m/s takes about 0.27 s, and a turn that
        // leaves 1 - 15/64, or 77%, of the gap each frame brings 135 degrees far below the 0.5
        // allowed.
        yard.step(frames(1.0)); // the boom eases at 6 m/s; the turn closes in at 15/s
        EXPECT_NEAR(yard.arm().currentLength(), s.boom, 1e-4f) << s.what;
        // Measured between the transforms as well, so that the camera is shown to stand where the
        // arm reports it.
        EXPECT_NEAR(glm::distance(yard.cameraT().position(), yard.rigT().position()), s.boom, 1e-3f)
            << s.what;
        EXPECT_LT(headingGap(yawOf(yard.heroT()), s.heroYaw), 0.5f) << s.what << ": " << yawOf(yard.heroT());
        EXPECT_NEAR(glm::dot(yard.heroT().up(), glm::vec3(0, 1, 0)), 1.0f, 1e-5f) << s.what << ": upright";
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(yard.problems().empty()) << yard.problems().front();
}

// The aiming character has turned to yaw 90 before the walk starts, so "Vertical" carries it along
// +x. At yaw 0 the same input would carry it along +z, which the check on z rules out.
TEST(Aiming, WalkingWhileAimingGoesWhereTheCameraLooks) {
    Yard yard;
    ASSERT_TRUE(yard.settle());
    pressF(yard);
    turnCamera(yard, 90);
    yard.step(frames(0.5));
    const glm::vec3 from = yard.heroT().position();
    yard.input().setAxis("Vertical", 1);
    yard.step(frames(0.25) + 1);
    const glm::vec3 moved = yard.heroT().position() - from;
    EXPECT_GT(moved.x, 2.0f) << "the camera looks along +x";
    EXPECT_NEAR(moved.z, 0.0f, 0.05f);
}

// Aiming is enabled directly here, without the controller, so that a single frame of a chosen
// length can be measured. At 1/64 s the share is 15/64 and the yaw after one frame is 90 × 15/64,
// about 21.1 degrees.
TEST(Aiming, TurnsByItsShareOfTheRemainingAngleEachFrame) {
    struct Case {
        float dt;
        float expectYaw; // after one frame, from 0 towards a camera at 90 degrees
    } cases[] = {
        {1.0f / 64.0f, 90.0f * 15.0f / 64.0f}, // a slerp covers that share of the angle
        {1.0f / 10.0f, 90.0f},                 // 15 × 0.1 s > 1: all of it, no overshoot
    };
    for (const auto& c : cases) {
        Yard yard;
        yard.step();
        yard.aiming().setEnabled(true);
        yard.rigT().setEulerAngles({30, 90, 0}); // pitch is not followed
        // With the orbit off, the rig keeps the rotation set just above for the measured frame.
        yard.orbit().setEnabled(false);
        yard.world.step(c.dt);
        EXPECT_NEAR(yawOf(yard.heroT()), c.expectYaw, 0.01f) << c.dt;
        EXPECT_NEAR(glm::dot(yard.heroT().up(), glm::vec3(0, 1, 0)), 1.0f, 1e-5f);
    }
}

TEST(Aiming, TheSceneSetModeIsAppliedAtTheStartAndAMissingArmIsSaid) {
    {
        Yard yard;
        // Nothing has been stepped yet, so the toggle only changes the mode that the start will
        // find. After a first frame this would test an ordinary switch instead.
        yard.world.invoke(yard.aimingController(), "SwitchAim"); // before the start: scene-set aiming
        yard.step();
        EXPECT_TRUE(yard.aiming().enabled());
        EXPECT_FLOAT_EQ(yard.arm().targetLength, 1.6f);
    }
    {
        Yard yard;
        // A scene that names no spring arm.
        auto& controller = yard.aimingController();
        const reflect::FieldInfo* field = controller.typeInfo().findField("_springArm");
        ASSERT_NE(field, nullptr);
        // The reference is cleared through reflection, as a scene file without it would leave it,
        // and before the first step, so the controller already starts without an arm.
        field->access.setComponent(field->address(static_cast<core::Component*>(&controller)), nullptr);
        yard.step();
        EXPECT_TRUE(yard.world.log().contains(
            "AimingController on 'Hero' has no spring arm: the camera mode leaves the boom alone"));
        pressF(yard);
        yard.step();
        EXPECT_TRUE(yard.aiming().enabled()) << "aiming still turns the character without a boom";
        EXPECT_FLOAT_EQ(yard.arm().targetLength, 3.2f) << "the boom nobody named is left alone";
    }
}

// ---- orbit ------------------------------------------------------------------------------------

float elevationOf(const core::Transform& t) {
    // Positive when the view points down: a forward vector with y = -0.5 gives 30 degrees.
    return glm::degrees(std::asin(-t.forward().y));
}

// Four facings show that tilt and yaw work from the rig's own heading and not from fixed world
// axes. Both character and rig are turned before the first frame, and the starting angles are read
// back after settling, so each check is relative to where the rig really stands.
TEST(Orbit, TheMouseTurnsAndTiltsTheRigAroundTheTargetPointWhicheverWayTheCharacterFaces) {
    for (float facing : {0.0f, 90.0f, 180.0f, -90.0f}) {
        Yard yard;
        yard.heroT().setEulerAngles({0, facing, 0});
        yard.rigT().setEulerAngles({12, facing, 0});
        ASSERT_TRUE(yard.settle());
        const float e0 = elevationOf(yard.rigT());
        const float y0 = yawOf(yard.rigT());
        turnCamera(yard, 30, "Mouse Y"); // mouse up: the view tilts up, the camera comes down behind
        EXPECT_NEAR(elevationOf(yard.rigT()), e0 - 30.0f, 0.05f) << "facing " << facing;
        EXPECT_NEAR(headingGap(yawOf(yard.rigT()), y0), 0.0f, 0.05f) << "facing " << facing;
        turnCamera(yard, 40);
        EXPECT_NEAR(headingGap(yawOf(yard.rigT()), y0 + 40.0f), 0.0f, 0.05f) << "facing " << facing;
        EXPECT_NEAR(elevationOf(yard.rigT()), e0 - 30.0f, 0.05f) << "facing " << facing;
        EXPECT_NEAR(glm::dot(yard.rigT().right(), glm::vec3(0, 1, 0)), 0.0f, 1e-4f) << "no roll";
        EXPECT_NEAR(glm::distance(yard.rigT().position(), yard.orbit().TargetPostion()), 0.0f, 1e-4f)
            << "distance 0: the rig sits at the target point";
    }
}

TEST(Orbit, TheTiltStopsShortOfStraightUpAndDown) {
    Yard yard;
    ASSERT_TRUE(yard.settle());
    // This is 25 degrees a frame for 16 frames, far more than the range allows, so the tilt has to
    // be held at the limit.
    turnCamera(yard, -400, "Mouse Y"); // far down
    EXPECT_NEAR(elevationOf(yard.rigT()), game::thirdperson::Orbit::kMaxElevation, 1e-3f);
    turnCamera(yard, 15); // yaw still works at the limit
    EXPECT_NEAR(elevationOf(yard.rigT()), game::thirdperson::Orbit::kMaxElevation, 1e-3f);
    turnCamera(yard, 1000, "Mouse Y"); // far up
    EXPECT_NEAR(elevationOf(yard.rigT()), -game::thirdperson::Orbit::kMaxElevation, 1e-3f);
    // The up vector's y is the cosine of the tilt: about 0.17 at 80 degrees, and negative once
    // past 90.
    EXPECT_NEAR(glm::dot(yard.rigT().up(), glm::vec3(0, 1, 0)), std::cos(glm::radians(80.0f)), 1e-3f)
        << "never upside down";
}

TEST(Orbit, WithADistanceTheRigStandsBackAndLooksAtTheTargetPoint) {
    Yard yard;
    yard.orbit().distance = 2.0f;
    ASSERT_TRUE(yard.settle());
    turnCamera(yard, 50);
    const glm::vec3 point = yard.orbit().TargetPostion();
    EXPECT_NEAR(glm::distance(yard.rigT().position(), point), 2.0f, 1e-4f);
    // A dot product above 0.99999 allows the view to miss the point by about a quarter of a
    // degree.
    EXPECT_GT(glm::dot(yard.rigT().forward(), glm::normalize(point - yard.rigT().position())), 0.99999f);
    // The offset is added in world axes, so it does not swing round with the character's yaw.
    EXPECT_EQ(point, yard.heroT().position() + yard.orbit().targetOffcet);
}

TEST(Orbit, LocksTheCursorWhileItRunsAndHandsItBack) {
    Yard yard;
    auto& app = yard.world.service<app::Application>();
    ASSERT_EQ(app.cursorLockState(), app::Application::CursorLock::None);
    yard.step();
    EXPECT_EQ(app.cursorLockState(), app::Application::CursorLock::Locked);
    // Deactivating and reactivating the rig must change the lock at once, so no frame is stepped
    // between these checks.
    yard.obj("CameraRig").setActive(false);
    EXPECT_EQ(app.cursorLockState(), app::Application::CursorLock::None);
    yard.obj("CameraRig").setActive(true);
    EXPECT_EQ(app.cursorLockState(), app::Application::CursorLock::Locked);
    yard.world.unloadScene("Yard");
    yard.step();
    EXPECT_EQ(app.cursorLockState(), app::Application::CursorLock::None)
        << "the menu after the scene gets its pointer";
}

// ---- the boom ---------------------------------------------------------------------------------

TEST(Camera, IsPulledInBehindAWallAndReleasedWhenTheWayIsClear) {
    Yard yard;
    ASSERT_TRUE(yard.settle());
    const float wallFront = -5.75f; // the back wall's face towards the start
    yard.input().setAxis("Vertical", -1);
    // Starts longer than the boom ever is, so the first frame's length replaces it.
    float shortest = 10.0f;
    bool pulled = false;
    for (int i = 0; i < frames(1.0); ++i) {
        yard.step();
        shortest = std::min(shortest, yard.arm().currentLength());
        pulled = pulled || yard.arm().isPulledIn();
        // Checked on every frame, since a camera that dips into the wall for a moment and comes
        // back would pass a check made only at the end. The limit is z = -5.75 + 0.25 = -5.5, less
        // a millimetre.
        EXPECT_GT(yard.cameraT().position().z, wallFront + 0.25f - 1e-3f)
            << "frame " << i << ": never in the wall";
    }
    EXPECT_TRUE(pulled);
    EXPECT_LT(shortest, 1.0f) << "backed against the wall, the boom is short";
    EXPECT_NEAR(yard.heroT().position().z, wallFront - 0.0f + 0.35f, 0.05f)
        << "the character stops at the wall";

    yard.input().setAxis("Vertical", 1);
    // Half a second of walking clears the way behind the camera. The second at rest then lets the
    // boom ease out: even the full 3.2 m takes only about 0.53 s at 6 m/s.
    yard.step(frames(0.5));
    yard.input().setAxis("Vertical", 0);
    yard.step(frames(1.0));
    EXPECT_FALSE(yard.arm().isPulledIn());
    EXPECT_NEAR(yard.arm().currentLength(), 3.2f, 1e-4f) << "released: back at the regular length";
}

} // namespace
