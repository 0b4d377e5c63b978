// Player feedback and control: camera shakes, floor zones and footsteps, mouse look, the body's
// aim, movement and the flashlight, the hit flash.

#include "engine/physics/Collider.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/encounter/ComboTest.hpp"
#include "game/encounter/PlayerHitEffect.hpp"
#include "tests/game/encounter/EncounterFixture.hpp"

using namespace hm;
using namespace hm::game::encounter;
using hm::test::Arena;

namespace {
// Shared setup that keeps the zombie from acting on its own. Tests call it before their first
// step, so no frame runs with the default switches.
void quietZombie(Arena& a) {
    a.logic().RandomMoves = false;
    a.logic().free = false;
    a.life().FirstAction = true;
}
} // namespace

TEST(CameraShakeQueue, RequestsInConsecutiveFramesShakeOneAfterTheOther) {
    Arena a;
    quietZombie(a);
    auto& shake = a.comp<CameraShake>("Zombie");
    auto& look = a.comp<CameraRotation>("Main Camera");
    // Intensity falls by SetDecay once per frame and the shake runs while it is above zero, so
    // these values make a shake short enough to list frame by frame.
    shake.SetDensity = 0.1f;
    shake.SetDecay = 0.04f; // three jitter frames: 0.1, 0.06, 0.02
    a.step();
    shake.Shaking = true;
    a.step();
    EXPECT_FLOAT_EQ(shake.ShakeIntensity, 0.1f) << "taken up in the late pass of the request's frame";
    EXPECT_FALSE(shake.Shaking);
    shake.Shaking = true; // the next frame's request waits for this shake
    std::vector<float> intensities;
    for (int i = 0; i < 8; ++i) {
        a.step();
        intensities.push_back(shake.ShakeIntensity);
        if (i == 0) {
            EXPECT_FALSE(look.enabled()) << "mouse look suspended while shaking";
        }
    }
    // The request's own frame already showed 0.1, so the list opens with the rest of the first
    // shake. The waiting request then starts again at 0.1 in the fourth frame. The value is not
    // clamped at zero: each shake ends on -0.02, and the last entry shows it resting there.
    const std::vector<float> want = {0.06f, 0.02f, -0.02f, 0.1f, 0.06f, 0.02f, -0.02f, -0.02f};
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(intensities[i], want[i], 1e-5f) << i;
    // Mouse look must come back once the queue has drained, not merely between two shakes.
    EXPECT_TRUE(look.enabled());
}

TEST(CameraShakeQueue, ZeroDensityChangesNothingAndZeroDecayNeverEnds) {
    Arena a;
    quietZombie(a);
    auto& shake = a.comp<CameraShake>("Zombie");
    auto& cam = a.obj("Main Camera").transform();
    a.step();
    const glm::quat before = cam.rotation();
    shake.SetDensity = 0.0f;
    shake.Shaking = true;
    a.step(3);
    // The dot product of two unit quaternions is 1 when they describe the same orientation, so
    // this one number shows that the camera did not turn at all.
    EXPECT_FLOAT_EQ(glm::dot(before, cam.rotation()), 1.0f);
    EXPECT_TRUE(a.comp<CameraRotation>("Main Camera").enabled());
    shake.SetDensity = 0.05f;
    shake.SetDecay = 0.0f;
    shake.Shaking = true;
    // 200 frames are about 3 s. With nothing subtracted per frame the intensity stays at its start
    // value, and mouse look stays suspended for as long as the shake lasts.
    a.step(200);
    EXPECT_FLOAT_EQ(shake.ShakeIntensity, 0.05f);
    EXPECT_FALSE(a.comp<CameraRotation>("Main Camera").enabled());
}

TEST(FloorZones, FootstepsTakeTheZoneThePlayerWalksIn) {
    Arena a;
    quietZombie(a);
    a.step();
    EXPECT_EQ(a.pc().FloorZoneType, 0);
    a.input().setAxis("Vertical", -1.0f); // backwards (-Z) at 1 m/s into zone 1, then zone 2
    std::vector<std::string> steps;
    for (int i = 0; i < Arena::frames(11); ++i) {
        // A footstep is noticed by the play count growing across one step, so the list holds the
        // clips in the order they were heard.
        const std::size_t before = a.mixer().playsFrom("Main Camera").size();
        a.step();
        const auto plays = a.mixer().playsFrom("Main Camera");
        if (plays.size() > before) steps.push_back(plays.back().clip);
    }
    // This has to be an ASSERT, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "Step0");
    EXPECT_EQ(steps.back(), "Step2");
    EXPECT_NE(std::find(steps.begin(), steps.end(), "Step1"), steps.end());
    EXPECT_EQ(a.pc().FloorZoneType, 2) << "leaving a zone changes nothing; the last one touched wins";
    for (const auto& e : a.mixer().playsFrom("Main Camera"))
        EXPECT_FLOAT_EQ(e.volumeScale, 0.7f);
}

TEST(PlayerMovement, SpeedsStatesAndClipDirection) {
    Arena a;
    quietZombie(a);
    auto& pc = a.pc();
    // A deliberately odd scene speed: 50 m/s for 1/64 s moves the player 0.78 m, while walking
    // speed would give only 0.016 m. The walking speed of 1 is stored during that same frame and
    // counts from the next one.
    pc.speed = 50.0f;
    auto& player = a.obj("Player").transform();
    a.input().setAxis("Vertical", 1.0f);
    a.step();
    EXPECT_NEAR(player.position().z, 50.0f * hm::test::kDt, 1e-4f)
        << "the first moving frame uses the scene speed";
    EXPECT_EQ(pc.stateAnim, 1);
    EXPECT_FLOAT_EQ(pc.speed, 1.0f);

    a.input().pressKey("LeftShift");
    a.step();
    EXPECT_TRUE(pc.run);
    EXPECT_EQ(pc.stateAnim, 2);
    EXPECT_FLOAT_EQ(pc.speed, 5.0f);
    a.input().releaseKey("LeftShift");
    a.step();
    EXPECT_FALSE(pc.run) << "released while moving: walking in the same frame";
    EXPECT_EQ(pc.stateAnim, 1);

    // Vertical is still 1 here, so both axes are held and the two direction tests compete for the
    // clip's speed.
    a.input().setAxis("Horizontal", -1.0f);
    a.step();
    EXPECT_FLOAT_EQ(a.comp<anim::ClipPlayer>("PlayerBody").state("Walk").speed(), 1.0f)
        << "the vertical test runs last";

    a.input().setAxis("Horizontal", 0.0f);
    a.input().setAxis("Vertical", 0.0f);
    a.input().pressKey("LeftShift");
    a.step();
    EXPECT_EQ(pc.stateAnim, 0);
    EXPECT_FALSE(pc.run) << "standing still, LeftShift changes nothing";
    EXPECT_TRUE(a.comp<anim::ClipPlayer>("PlayerBody").isPlaying("Idle"));
}

TEST(PlayerMovement, FlashlightToggles) {
    Arena a;
    quietZombie(a);
    core::SceneObject& light = a.obj("FlashLight");
    // The key is let go for a full step between rounds, so each round is a new press. The third
    // round shows that the light can come back on after being switched off.
    for (bool want : {true, false, true}) {
        a.input().pressKey("F");
        a.step();
        a.input().releaseKey("F");
        a.step();
        EXPECT_EQ(light.activeSelf(), want);
        EXPECT_EQ(a.pc().fl, want);
    }
}

TEST(PlayerHitFeedback, EnemyVolumeInTheHitTriggerPlaysSoundAndFlash) {
    Arena a;
    quietZombie(a);
    core::SceneObject& fist = a.scene->createObject("Fist");
    fist.setTag("Enemy");
    fist.addComponent<physics::SphereCollider>().isTrigger = true;
    // It starts well away from the player, so the Kick counted later can only come from the move
    // into the trigger.
    fist.transform().setPosition({3, 1, 3});
    a.step(2);
    EXPECT_EQ(a.plays("Kick"), 0u);
    fist.transform().setPosition({0, 1, 0.3f});
    // Three steps with the fist resting inside must still give one Kick: entering counts, staying
    // does not.
    a.step(3);
    ASSERT_EQ(a.plays("Kick"), 1u);
    EXPECT_FLOAT_EQ(a.mixer().playsOf("Kick")[0].volumeScale, 0.5f);
    EXPECT_EQ(a.mixer().playsOf("Kick")[0].source, "Music");
    EXPECT_FALSE(a.pc().PlayerKick);
    const float alpha = a.comp<ui::Image>("HitImage").color.a;
    EXPECT_GT(alpha, 0.5f) << "the flash clip drives the image's opacity";
    // The flash fades by itself, so a second later the opacity must have dropped below the copy
    // taken above.
    a.step(Arena::frames(1));
    EXPECT_LT(a.comp<ui::Image>("HitImage").color.a, alpha);
}

TEST(MouseLook, PitchIsClampedYawIsNot) {
    Arena a;
    quietZombie(a);
    auto& look = a.comp<CameraRotation>("Main Camera");
    a.input().setAxis("Mouse Y", 5.0f);
    a.input().setAxis("Mouse X", 10.0f);
    a.step(30);
    EXPECT_FLOAT_EQ(look.pitch, -20.0f) << "moving the mouse up lowers pitch";
    // 10 units for 30 frames give 600, so yaw gains 2 degrees per unit per frame and is not
    // wrapped at 360.
    EXPECT_FLOAT_EQ(look.yaw, 600.0f);
    a.input().setAxis("Mouse Y", -5.0f);
    a.step(30);
    // The limits are not symmetric: -20 looking up and 30 looking down.
    EXPECT_FLOAT_EQ(look.pitch, 30.0f);
}

TEST(BodyAim, RunningPointsTheBodyAtTheRunTarget) {
    Arena a;
    quietZombie(a);
    core::Scene& s = *a.scene;
    core::SceneObject& body = a.obj("PlayerBody");
    core::SceneObject& spine = s.createObject("LowerSpine", &body);
    core::SceneObject* targets[3];
    // Ahead, right and left-and-raised: each target lies in a different direction, so the body's
    // heading tells which one was chosen.
    const glm::vec3 at[3] = {{0, 0, 10}, {10, 0, 0}, {-10, 5, 0}};
    for (int i = 0; i < 3; ++i) {
        targets[i] = &s.createObject("Aim" + std::to_string(i));
        targets[i]->transform().setPosition(at[i]);
        // The pitches are 0, 10 and 20 degrees, so the spine's angle also identifies the target.
        // Index 2 gives the 20 checked at the end.
        targets[i]->transform().setEulerAngles({10.0f * i, 20.0f * i, 0});
    }
    auto& combo = body.addComponent<ComboTest>();
    combo.Parent = body;
    combo.MainCamera = a.obj("Main Camera");
    for (auto* t : targets)
        combo.target.emplace_back(t->transform());
    combo.lowerSpine = spine.transform();
    a.input().setAxis("Vertical", 1.0f);
    a.input().pressKey("LeftShift");
    a.step(2);
    // The running state doubles as the index into target, which is why target[2] is the one
    // expected below.
    EXPECT_EQ(combo.state, 2);
    const glm::vec3 fwd = body.transform().forward();
    EXPECT_NEAR(fwd.x, -1.0f, 1e-3f) << "towards target[2], levelled";
    EXPECT_NEAR(fwd.y, 0.0f, 1e-4f);
    EXPECT_NEAR(spine.transform().eulerAngles().x, 20.0f, 1e-3f);
}
