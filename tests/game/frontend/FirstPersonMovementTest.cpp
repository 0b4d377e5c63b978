// The first-person rig on flat ground: the movement modes the stored settings give, the
// one-step move command, jumping and landing, the footstep cycle, the camera effects and pushing
// bodies.

#include "game/frontend/FirstPersonMovement.hpp"

#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Camera.hpp"
#include "tests/game/frontend/LevelFixture.hpp"

#include <nlohmann/json.hpp>
#include <optional>

namespace hm {
namespace {

using game::frontend::FirstPersonMovement;
using nlohmann::json;
using test::level::kDt;

// The rig as a level has it: mover, audio source and movement on the root, the main camera a
// child at eye height, the two move icons elsewhere in the scene. The ground is 100 m square:
// sweeps against the default 10 km slab are only good to a few millimetres. `fields` overrides the
// movement's scene values; `extra` adds objects.
std::string rigScene(const json& fields = json::object(), const json& extra = json::array(),
                     glm::vec3 at = {0.0f, 0.0f, 0.0f}) {
    json movement = {{"MoveIconUp", "@up"},
                     {"MoveIconDown", "@down"},
                     {"m_FootstepSounds", {"audio:Step0", "audio:Step1", "audio:Step2", "audio:Step3"}},
                     {"m_JumpSound", "audio:Jump"},
                     {"m_LandSound", "audio:Land"},
                     {"m_StepInterval", 2.0}};
    for (const auto& [k, v] : fields.items())
        movement[k] = v;
    json objects = {
        {{"name", "Ground"},
         {"components", {{{"type", "PlaneCollider"}, {"fields", {{"size", {100, 100}}}}}}}},
        {{"id", "rig"},
         {"name", "Player"},
         {"position", {at.x, at.y, at.z}},
         {"components",
          {{{"type", "CharacterController"},
            {"fields", {{"radius", 0.3}, {"height", 1.8}, {"center", {0, 0.9, 0}}}}},
           {{"type", "AudioSource"}},
           {{"type", "FirstPersonMovement"}, {"fields", movement}}}},
         {"children",
          {{{"id", "cam"},
            {"name", "Main Camera"},
            {"tag", "MainCamera"},
            {"position", {0, 1.7, 0}},
            {"components", {{{"type", "Camera"}}}}}}}},
        {{"id", "up"}, {"name", "MoveIconUp"}},
        {{"id", "down"}, {"name", "MoveIconDown"}},
    };
    for (const auto& o : extra)
        objects.push_back(o);
    json doc = {{"scene", "Walk"},
                {"assets",
                 {{"audio:Step0", json::object()},
                  {"audio:Step1", json::object()},
                  {"audio:Step2", json::object()},
                  {"audio:Step3", json::object()},
                  {"audio:Jump", json::object()},
                  {"audio:Land", json::object()}}},
                {"objects", objects}};
    return doc.dump();
}

struct Rig : test::level::LevelWorld {
    explicit Rig(const json& fields = json::object(), const json& extra = json::array(),
                 glm::vec3 at = {0.0f, 0.0f, 0.0f}) {
        scene_ = rigScene(fields, extra, at);
    }
    // Stored settings go in before the scene opens, as a menu would have left them.
    void open() { test::level::LevelWorld::open(scene_); }

    FirstPersonMovement& fpm() { return comp<FirstPersonMovement>("Player"); }
    physics::CharacterController& mover() { return comp<physics::CharacterController>("Player"); }
    glm::vec3 position() { return obj("Player").transform().position(); }
    core::Transform& camera() { return obj("Main Camera").transform(); }
    /// Steps until the mover stands on the ground (bounded).
    void settle() {
        for (int i = 0; i < 200 && !mover().isGrounded(); ++i)
            step();
        ASSERT_TRUE(mover().isGrounded());
        step(4);
    }
    /// Horizontal speed over `frames` frames, with `each` run before every frame. An axis set
    /// now is sampled after this frame's physics step, so one frame runs before measuring.
    template <class F> float walkSpeed(int frames, F each) {
        each();
        step();
        const glm::vec3 from = position();
        for (int i = 0; i < frames; ++i) {
            each();
            step();
        }
        const glm::vec3 d = position() - from;
        return glm::length(glm::vec2(d.x, d.z)) / (static_cast<float>(frames) * kDt);
    }
    int count(std::string_view clip) const {
        const auto played = clipsPlayed();
        return static_cast<int>(std::count(played.begin(), played.end(), clip));
    }

private:
    std::string scene_;
};

// ---- the movement modes ----------------------------------------------------------------------

enum class Forward { Commands, Axis, Always };

struct ModeCase {
    const char* name;
    std::optional<int> vrPref;
    std::optional<int> gamepadPref;
    std::optional<float> speedPref;
    bool autoMove;
    std::optional<bool> sceneJoystickMode; // unset: the component's default (true)
    // expected
    bool gazeMove;
    bool iconsShown;
    Forward forward;
    float speed;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class MovementModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MovementModes, SpeedForwardSourceAndIcons) {
    const ModeCase& c = GetParam();
    json fields = {{"autoMove", c.autoMove}};
    if (c.sceneJoystickMode) fields["joystickMode"] = *c.sceneJoystickMode;
    Rig rig(fields);
    if (c.vrPref) rig.prefs().setInt("VRPref", *c.vrPref);
    if (c.gamepadPref) rig.prefs().setInt("GamepadPref", *c.gamepadPref);
    if (c.speedPref) rig.prefs().setFloat("Speed", *c.speedPref);
    rig.open();
    rig.settle();

    FirstPersonMovement& fpm = rig.fpm();
    EXPECT_EQ(fpm.gazeMove, c.gazeMove);
    EXPECT_EQ(rig.obj("MoveIconUp").activeSelf(), c.iconsShown);
    EXPECT_EQ(rig.obj("MoveIconDown").activeSelf(), c.iconsShown);

    // Forward from the "Vertical" axis alone...
    rig.input().setAxis("Vertical", 1.0f);
    const float byAxis = rig.walkSpeed(32, [] {});
    rig.input().setAxis("Vertical", 0.0f);
    rig.step(2);
    // ...and from move commands alone, repeated before every step as a gazed-at button does.
    const float byCommands = rig.walkSpeed(32, [&] { fpm.move(1); });
    fpm.stop();
    rig.step(2);
    const float idle = rig.walkSpeed(16, [] {});

    const float walks = c.speed;
    switch (c.forward) {
    case Forward::Axis:
        EXPECT_NEAR(byAxis, walks, 1e-3f);
        EXPECT_NEAR(byCommands, 0.0f, 1e-4f);
        EXPECT_NEAR(idle, 0.0f, 1e-4f);
        break;
    case Forward::Commands:
        EXPECT_NEAR(byAxis, 0.0f, 1e-4f);
        EXPECT_NEAR(byCommands, walks, 1e-3f);
        EXPECT_NEAR(idle, 0.0f, 1e-4f);
        break;
    case Forward::Always:
        EXPECT_NEAR(byAxis, walks, 1e-3f);
        EXPECT_NEAR(byCommands, walks, 1e-3f);
        EXPECT_NEAR(idle, walks, 1e-3f) << "autoMove keeps walking; stop() has no lasting effect";
        break;
    }
    for (const auto& line : rig.world.log().texts())
        EXPECT_EQ(line.find("arning"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    FirstPersonMovement, MovementModes,
    ::testing::Values(
        // A fresh install reads "VRPref" as 1 here: gaze movement with the icons, 1.0 + 4.5.
        ModeCase{"FreshInstall", {}, {}, {}, false, {}, true, true, Forward::Commands, 5.5f},
        ModeCase{"FreshInstallAutoMove", {}, {}, {}, true, {}, true, true, Forward::Always, 1.5f},
        ModeCase{"VrGazeStoredSpeed", 1, 0, 2.0f, false, {}, true, true, Forward::Commands, 6.5f},
        ModeCase{"VrWithGamepad", 1, 1, {}, false, {}, false, false, Forward::Axis, 1.5f},
        ModeCase{"VrWithGamepadSceneCommands", 1, 1, {}, false, false, false, false, Forward::Commands, 1.5f},
        ModeCase{"VrWithGamepadAutoMove", 1, 1, {}, true, {}, false, false, Forward::Always, 1.5f},
        ModeCase{"FlatNoGamepad", 0, 0, {}, false, {}, false, false, Forward::Commands, 1.5f},
        ModeCase{"FlatNoGamepadAutoMove", 0, 0, {}, true, {}, false, false, Forward::Always, 1.5f},
        ModeCase{"FlatOtherVrValue", 2, 0, {}, false, {}, false, false, Forward::Commands, 1.5f},
        ModeCase{"FlatWithGamepad", 0, 1, {}, false, {}, false, false, Forward::Axis, 1.5f},
        // Stored "Speed" 3.0 with the gamepad on: 3.5 from the axis.
        ModeCase{"GamepadSpeedThree", {}, 1, 3.0f, false, {}, false, false, Forward::Axis, 3.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- move commands -----------------------------------------------------------------------------

TEST(FirstPersonMovement, OneMoveCommandWalksForExactlyOnePhysicsStep) {
    Rig rig;
    rig.open();
    rig.settle();
    const glm::vec3 before = rig.position();
    rig.fpm().move(1);
    rig.step();
    EXPECT_FALSE(rig.fpm().isMoving) << "used up by the step that read it";
    const glm::vec3 afterOne = rig.position();
    rig.step(10);
    EXPECT_NEAR(afterOne.z - before.z, 5.5f * kDt, 1e-5f);
    EXPECT_NEAR(rig.position().z, afterOne.z, 1e-5f);

    rig.fpm().move(-1);
    rig.step();
    EXPECT_NEAR(rig.position().z - afterOne.z, -5.5f * kDt, 1e-5f) << "a negative direction walks backward";
    EXPECT_EQ(rig.fpm().direction, -1);
}

TEST(FirstPersonMovement, SidewaysFromTheHorizontalAxisInEveryMode) {
    Rig rig;
    rig.open();
    rig.settle();
    rig.input().setAxis("Horizontal", 1.0f);
    rig.step();
    const glm::vec3 from = rig.position();
    rig.step(32);
    EXPECT_NEAR(rig.position().x - from.x, 5.5f * 32 * kDt, 1e-3f);
    EXPECT_NEAR(rig.position().z, from.z, 1e-4f);
}

TEST(FirstPersonMovement, WalksWhereThePlayerLooksAndStandsStillLookingStraightDown) {
    Rig rig(json{{"autoMove", true}});
    rig.open();
    rig.settle();
    // Yaw 90 degrees: forward is +X. Pitched down 60 degrees the walk is still horizontal and
    // at full speed (the ground plane takes the downward part).
    rig.camera().setLocalEulerAngles({60.0f, 90.0f, 0.0f});
    glm::vec3 from = rig.position();
    rig.step(32);
    EXPECT_NEAR(rig.position().x - from.x, 1.5f * 32 * kDt, 1e-3f);
    EXPECT_NEAR(rig.position().z - from.z, 0.0f, 1e-3f);

    // In a viewer the head turns the view on top of the camera: yaw 90 + head yaw 90 is -Z.
    rig.xr().loadDevice("cardboard");
    rig.xr().setEnabled(true);
    rig.xr().setHeadPose({0.0f, 90.0f, 0.0f});
    rig.step();
    from = rig.position();
    rig.step(32);
    EXPECT_NEAR(rig.position().z - from.z, -1.5f * 32 * kDt, 1e-3f);
    EXPECT_NEAR(rig.position().x - from.x, 0.0f, 1e-3f);
    rig.xr().setEnabled(false);

    rig.camera().setLocalEulerAngles({90.0f, 0.0f, 0.0f});
    rig.step();
    from = rig.position();

    rig.step(32);
    EXPECT_NEAR(glm::length(rig.position() - from), 0.0f, 1e-4f);
}

// ---- jumping and landing -------------------------------------------------------------------------

TEST(FirstPersonMovement, OneJumpPerPressAndAPressInTheAirWaitsForTheGround) {
    Rig rig(json{{"m_JumpSpeed", 5.0}});
    rig.open();
    rig.settle();

    rig.input().pressButton("Jump");
    rig.step(3);
    EXPECT_TRUE(rig.fpm().jumping());
    EXPECT_FALSE(rig.mover().isGrounded());
    EXPECT_EQ(rig.count("Jump"), 1);
    // Held through the whole jump and the landing: no second jump.
    for (int i = 0; i < 200 && !rig.mover().isGrounded(); ++i)
        rig.step();
    rig.step(30);
    EXPECT_EQ(rig.count("Jump"), 1);
    EXPECT_FALSE(rig.fpm().jumping());
    rig.input().releaseButton("Jump");
    rig.step();

    // A second press, and a third one while still in the air: the third waits for the landing
    // and is performed on the first grounded physics step.
    rig.input().pressButton("Jump");
    rig.step();
    rig.input().releaseButton("Jump");
    rig.step(4);
    ASSERT_FALSE(rig.mover().isGrounded());
    rig.input().pressButton("Jump");
    rig.step();
    rig.input().releaseButton("Jump");
    EXPECT_TRUE(rig.fpm().jumpPending());
    int landedAt = -1;
    for (int i = 0; i < 200; ++i) {
        rig.step();
        if (rig.mover().isGrounded()) {
            landedAt = i;
            break;
        }
    }
    ASSERT_GE(landedAt, 0);
    EXPECT_EQ(rig.count("Jump"), 2);
    rig.step();
    EXPECT_EQ(rig.count("Jump"), 3) << "performed on the first physics step that starts on the ground";
    EXPECT_FALSE(rig.fpm().jumpPending());
    EXPECT_GT(rig.fpm().moveDir().y, 0.0f);
}

TEST(FirstPersonMovement, LandingPlaysItsSoundDipsTheCameraAndEndsTheJump) {
    // Dropped from 1 m: the first touch of the ground is a landing.
    Rig rig(json::object(), json::array(), {0.0f, 1.0f, 0.0f});
    rig.open();
    const float restHeight = 1.7f;
    int frames = 0;
    while (!rig.mover().isGrounded() && frames++ < 200)
        rig.step();
    EXPECT_EQ(rig.count("Land"), 1);
    EXPECT_FLOAT_EQ(rig.fpm().moveDir().y, 0.0f);
    EXPECT_FLOAT_EQ(rig.fpm().nextStep(), rig.fpm().stepCycle() + 0.5f);
    rig.step(6);
    EXPECT_LT(rig.camera().localPosition.y, restHeight - 0.01f) << "the jump bob dips the camera";
    rig.step(60);
    EXPECT_NEAR(rig.camera().localPosition.y, restHeight, 1e-5f) << "and brings it back";
    EXPECT_EQ(rig.count("Land"), 1);
}

TEST(FirstPersonMovement, ARigStartingOnTheGroundDoesNotLand) {
    Rig rig;
    rig.open();
    rig.step(30);
    EXPECT_TRUE(rig.mover().isGrounded());
    EXPECT_EQ(rig.count("Land"), 0);
    EXPECT_NEAR(rig.camera().localPosition.y, 1.7f, 1e-5f) << "no dip";
}

TEST(FirstPersonMovement, WalkingOffAnEdgeFallsFromRest) {
    // A 1 m high block under the rig; walking forward runs off its far edge at z = 1.
    const json block = {{{"name", "Block"},
                         {"position", {0, 0.5, 0}},
                         {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {4, 1, 2}}}}}}}}};
    Rig rig(json{{"autoMove", true}}, block, {0.0f, 1.0f, 0.0f});
    rig.open();
    bool wasGrounded = false;
    for (int i = 0; i < 400; ++i) {
        rig.step();
        const bool grounded = rig.mover().isGrounded();
        if (wasGrounded && !grounded && rig.position().z > 1.0f) {
            EXPECT_FLOAT_EQ(rig.fpm().moveDir().y, 0.0f) << "the ground-stick speed is dropped, not kept";
            EXPECT_FALSE(rig.fpm().jumping());
            rig.step();
            EXPECT_NEAR(rig.fpm().moveDir().y, -9.81f * 2.0f * kDt, 1e-4f);
            return;
        }
        wasGrounded = grounded;
    }
    FAIL() << "never walked off the block";
}

// ---- footsteps, head bob and the field-of-view kick ----------------------------------------------

TEST(FirstPersonMovement, FootstepsNeverRepeatAClipAndKeepTheLastOneFirst) {
    Rig rig(json{{"autoMove", true}});
    rig.open();
    rig.settle();
    rig.mixer().clear();
    std::vector<std::string> steps;
    for (int i = 0; i < 64 * 20; ++i) {
        const std::size_t before = rig.clipsPlayed().size();
        rig.step();
        const auto played = rig.clipsPlayed();
        for (std::size_t k = before; k < played.size(); ++k) {
            steps.push_back(played[k]);
            ASSERT_TRUE(rig.fpm().m_FootstepSounds[0]);
            EXPECT_EQ(rig.fpm().m_FootstepSounds[0]->name, played[k]) << "entry 0 is the clip just played";
        }
    }
    ASSERT_GE(steps.size(), 10u);
    std::set<std::string> distinct(steps.begin(), steps.end());
    EXPECT_EQ(distinct.size(), 4u);
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_NE(steps[i], steps[i - 1]) << "step " << i;
    // Steps come every m_StepInterval of cycle: cycle grows by (mover speed + speed) per second.
    const float perSecond = (1.5f + 1.5f) / 2.0f;
    EXPECT_NEAR(static_cast<float>(steps.size()), 20.0f * perSecond, 2.0f);
}

TEST(FirstPersonMovement, HeadBobWhileWalkingAndTheRestingHeightWhenStill) {
    Rig rig(json{{"autoMove", true}});
    rig.open();
    rig.settle();
    float lowest = 10.0f, highest = -10.0f, widest = 0.0f;
    for (int i = 0; i < 128; ++i) {
        rig.step();
        lowest = std::min(lowest, rig.camera().localPosition.y);
        highest = std::max(highest, rig.camera().localPosition.y);
        widest = std::max(widest, std::abs(rig.camera().localPosition.x));
    }
    EXPECT_LT(lowest, highest - 0.02f);
    EXPECT_GT(widest, 0.02f);

    rig.fpm().autoMove = false;
    rig.step(64);
    EXPECT_NEAR(rig.camera().localPosition.y, 1.7f, 1e-5f);
}

TEST(FirstPersonMovement, RunningWidensTheFieldOfViewAndWalkingNarrowsItBack) {
    Rig rig(json{{"autoMove", true},
                 {"m_FovKick", {{"fovIncrease", 10.0}, {"timeToIncrease", 0.5}, {"timeToDecrease", 0.5}}}});
    rig.open();
    rig.settle();
    auto& cam = rig.comp<render::Camera>("Main Camera");
    const float original = cam.fieldOfView;
    rig.input().pressKey("LeftShift");
    rig.step(64);
    EXPECT_FALSE(rig.fpm().walking());
    EXPECT_NEAR(cam.fieldOfView, original + 10.0f, 1e-3f);
    rig.input().releaseKey("LeftShift");
    rig.step(64);
    EXPECT_TRUE(rig.fpm().walking());
    EXPECT_NEAR(cam.fieldOfView, original, 1e-3f);

    // Standing still, Left Shift changes nothing on screen.
    rig.fpm().autoMove = false;
    rig.step(4);
    rig.input().pressKey("LeftShift");
    rig.step(64);
    EXPECT_NEAR(cam.fieldOfView, original, 1e-3f);
}

// ---- pushing bodies --------------------------------------------------------------------------------

TEST(FirstPersonMovement, WalkingIntoALooseBodyPushesItAway) {
    const json crate = {{{"name", "Crate"},
                         {"position", {0, 0.5, 2}},
                         {"components",
                          {{{"type", "Rigidbody"}, {"fields", {{"mass", 1.0}}}},
                           {{"type", "BoxCollider"}, {"fields", {{"size", {1, 1, 1}}}}}}}}};
    Rig rig(json{{"autoMove", true}}, crate);
    rig.open();
    float fastest = 0.0f, nearest = 2.0f;
    for (int i = 0; i < 2 * 64; ++i) {
        rig.step();
        fastest = std::max(fastest, rig.comp<physics::Rigidbody>("Crate").velocity().z);
        nearest = std::min(nearest, rig.obj("Crate").transform().position().z);
    }
    // An impulse of 0.1 x the walking speed of 1.5 m/s, as the rig came in, on 1 kg (friction
    // and the turn it gives take some of it); never pulled back.
    EXPECT_GT(fastest, 0.05f);
    EXPECT_LE(fastest, 0.15f + 1e-3f);
    EXPECT_GE(nearest, 2.0f - 1e-4f);
    EXPECT_GT(rig.obj("Crate").transform().position().z, 2.0f);
}

} // namespace
} // namespace hm
