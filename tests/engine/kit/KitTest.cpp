/*
 * Tests the camera effects, the spring arm and the loading-screen components inside small worlds
 * stepped by a fixed time. Camera effects are plain objects owned by a behaviour, which runs their
 * timed parts as routines, so frame counts translate directly into progress. Spring arm cases are
 * tables, first with a stand-alone probe function and then against real colliders. The
 * loading-screen tests open a scene from JSON text and drive its components as the game would,
 * which needs the component types registered beforehand.
 */
#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/kit/CameraKit.hpp"
#include "engine/kit/LoadingScreenKit.hpp"
#include "engine/kit/Register.hpp"
#include "engine/kit/SpringArm.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Register.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace hm {
namespace {

// Frame counts below follow from this step: 0.2 s is 4 frames and 0.5 s is 10.
constexpr float kDt = 0.05f;

// A behaviour that owns the camera effects the way the first-person movement does.
class Walker : public core::Behaviour {
    HM_COMPONENT(Walker)
public:
    kit::HeadBob headBob;
    kit::JumpBob jumpBob;
    kit::FovKick fovKick;
};

const reflect::TypeInfo& Walker::staticType() {
    // These names are the keys a scene file uses for the effects; the last test loads them by
    // exactly these strings.
    static const auto info = reflect::TypeBuilder<Walker>("Walker")
                                 .field("m_HeadBob", &Walker::headBob)
                                 .field("m_JumpBob", &Walker::jumpBob)
                                 .field("m_FovKick", &Walker::fovKick)
                                 .build();
    return info;
}

// Members are initialised from top to bottom and each uses the ones above it, so their order must
// not change: world, scene, objects, then components.
struct Rig {
    core::World world;
    core::Scene& scene = world.openScene(std::make_unique<core::Scene>("T"));
    core::SceneObject& player = scene.createObject("Player");
    core::SceneObject& camObj = scene.createObject("Main Camera", &player);
    render::Camera& camera = camObj.addComponent<render::Camera>();
    Walker& walker = player.addComponent<Walker>();
    Rig() {
        camObj.transform().localPosition = {0.0f, 0.8f, 0.0f};
        // One frame passes before a test starts, so its own steps are not the components' first.
        world.step(kDt);
    }
};

// ---- head bob ----------------------------------------------------------------------------------

TEST(HeadBob, SwaysAroundTheRestPositionOncePerTwoStepsAndDipsEachStep) {
    Rig rig;
    kit::HeadBob& bob = rig.walker.headBob;
    bob.horizontalBobRange = 0.1f;
    bob.verticalBobRange = 0.05f;
    // The rest position is the camera's local position at this call, and 1.0 is the step length in
    // metres.
    bob.setup(rig.camObj.transform(), 1.0f);
    const glm::vec3 rest{0.0f, 0.8f, 0.0f};
    EXPECT_EQ(bob.doHeadBob(0.0f, kDt), rest) << "standing still: no sway";

    // Walk 2 m (two steps) at 2 m/s in 20 slices: one full sideways period.
    float minX = 1, maxX = -1, maxY = -1, minY = 1;
    glm::vec3 p{};
    for (int i = 0; i < 20; ++i) {
        p = bob.doHeadBob(2.0f, 0.05f);
        // The limits start on the wrong side of the values, for example minY at 1 against a rest
        // height of 0.8, so the first slice replaces them all.
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        EXPECT_EQ(p.z, rest.z);
    }
    // Each slice covers 0.1 m of the 2 m period, so a quarter and three quarters of it fall
    // exactly on slices 5 and 15. That lets the full swing to either side be sampled within the
    // tolerance.
    EXPECT_NEAR(maxX, 0.1f, 1e-3f);
    EXPECT_NEAR(minX, -0.1f, 1e-3f);
    EXPECT_LE(maxY, rest.y + 1e-6f) << "the head never rises above its rest height";
    EXPECT_NEAR(minY, rest.y - 0.05f, 1e-3f);
    EXPECT_NEAR(p.x, rest.x, 1e-4f) << "back at the start of the cycle";
    EXPECT_NEAR(p.y, rest.y, 1e-4f);
}

TEST(HeadBob, BadInputsLeaveTheCycleAlone) {
    kit::HeadBob bob;
    core::Transform t;
    t.localPosition = {1, 2, 3};
    // With a step length of 0, distance cannot be turned into a share of a step, so the head stays
    // at rest however fast the walk.
    bob.setup(t, 0.0f); // no step length
    EXPECT_EQ(bob.doHeadBob(5.0f, kDt), glm::vec3(1, 2, 3));
    bob.setup(t, 1.0f);
    // NaN added to the cycle would stay in it for good, since each later sum would be NaN too. A
    // negative speed must not run the cycle backwards either.
    bob.doHeadBob(NAN, kDt);
    bob.doHeadBob(-3.0f, kDt);
    EXPECT_EQ(bob.cycle(), 0.0f);
}

// ---- jump bob ----------------------------------------------------------------------------------

TEST(JumpBob, DipsToItsAmountAndBackOverTwiceItsDuration) {
    Rig rig;
    kit::JumpBob& bob = rig.walker.jumpBob;
    bob.bobDuration = 0.2f;
    bob.bobAmount = 0.1f;
    // The bob is a routine that the walker runs as the world steps; the test reads its offset
    // after each frame.
    rig.walker.startRoutine(bob.doBobCycle(rig.world));
    std::vector<float> seen;
    for (int i = 0; i < 10; ++i) {
        rig.world.step(kDt);
        seen.push_back(bob.offset());
    }
    const float peak = *std::max_element(seen.begin(), seen.end());
    EXPECT_NEAR(peak, 0.1f, 1e-5f);
    // Entry i is taken after i + 1 frames, so index 3 is at 0.2 s, the full duration, and index 1
    // is at 0.1 s, half way down. The way back ends at 0.4 s, or 8 frames, which leaves two frames
    // to spare in the loop.
    EXPECT_NEAR(seen[3], 0.1f, 1e-5f) << "deepest after one duration (4 frames of 0.05 s)";
    EXPECT_NEAR(seen[1], 0.05f, 1e-5f);
    EXPECT_EQ(seen.back(), 0.0f);
    // The routine has to end by itself and not idle on after the dip.
    EXPECT_EQ(rig.walker.runningRoutines(), 0u);
}

// ---- field-of-view kick ------------------------------------------------------------------------

TEST(FovKick, WidensThenNarrowsAndAStoppedKickContinuesFromWhereItWas) {
    Rig rig;
    kit::FovKick& kick = rig.walker.fovKick;
    kick.fovIncrease = 10.0f;
    kick.timeToIncrease = 0.5f;
    kick.timeToDecrease = 0.25f;
    rig.camera.setFieldOfView(60.0f);
    // Setup comes after the view is set to 60, the value the kick starts from and returns to.
    kick.setup(rig.camera);

    rig.walker.startRoutine(kick.fovKickUp(rig.world));
    for (int i = 0; i < 5; ++i)
        rig.world.step(kDt); // half way
    // Five frames are 0.25 s of the 0.5 s rise, so progress is 0.5 and the view is 60 + 10 x 0.5 =
    // 65.
    EXPECT_NEAR(kick.progress(), 0.5f, 1e-4f);
    EXPECT_NEAR(rig.camera.fieldOfView(), 65.0f, 1e-3f) << "eased: half the time, half the kick";
    const float mid = rig.camera.fieldOfView();

    // Running stops: the owner stops its routines and starts the narrowing one.
    rig.walker.stopAllRoutines();
    // The new routine must pick up from the progress the stopped one left behind. Starting from
    // the full kick or from the original view would show as a jump.
    rig.walker.startRoutine(kick.fovKickDown(rig.world));
    rig.world.step(kDt);
    EXPECT_LT(rig.camera.fieldOfView(), mid);
    EXPECT_GT(rig.camera.fieldOfView(), 60.0f) << "no jump back to the original";
    // With the frame above this makes 6 frames, or 0.3 s, more than the 0.25 s a complete
    // narrowing takes.
    for (int i = 0; i < 5; ++i)
        rig.world.step(kDt);
    // Compared exactly: the end value must be the original itself, or small errors would build up
    // over repeated kicks.
    EXPECT_EQ(rig.camera.fieldOfView(), 60.0f);
    EXPECT_EQ(rig.walker.runningRoutines(), 0u);

    rig.walker.startRoutine(kick.fovKickUp(rig.world));
    // 20 frames are 1 s, twice the rise time, so the view must stop at 60 + 10 and hold there.
    for (int i = 0; i < 20; ++i)
        rig.world.step(kDt);
    EXPECT_EQ(rig.camera.fieldOfView(), 70.0f);
}

TEST(FovKick, ACameraGoneMidKickIsNoCrash) {
    Rig rig;
    kit::FovKick& kick = rig.walker.fovKick;
    kick.setup(rig.camera);
    rig.walker.startRoutine(kick.fovKickUp(rig.world));
    // The routine has been started and still refers to the camera. It must run through to full
    // progress with nothing left to widen.
    rig.world.destroy(rig.camera);
    for (int i = 0; i < 30; ++i)
        rig.world.step(kDt);
    EXPECT_EQ(kick.progress(), 1.0f);
}

// ---- spring arm --------------------------------------------------------------------------------

struct ArmCase {
    const char* name;
    float target, speed;
    float probeFree; // < 0: no probe
    // Counted after a first frame that has already settled the arm at 1 m.
    int frames;
    float expectLength;
};

// A speed of 0 means no easing. The probe can only shorten the arm: the result is the smaller of
// target and free distance, so 1.25 wins over 3 while 8 does not.
const ArmCase kArms[] = {
    {"snaps with no speed", 3.0f, 0.0f, -1.0f, 1, 3.0f},
    {"eases at its speed", 3.0f, 10.0f, -1.0f, 2, 2.0f}, // from 1 m: +0.5 m per frame
    {"reaches and holds", 3.0f, 10.0f, -1.0f, 10, 3.0f},
    {"probe pulls it in", 3.0f, 0.0f, 1.25f, 1, 1.25f},
    {"probe never pushes it out", 3.0f, 0.0f, 8.0f, 1, 3.0f},
    {"negative target is zero", -2.0f, 0.0f, -1.0f, 1, 0.0f},
};

class SpringArmCases : public ::testing::TestWithParam<ArmCase> {};

TEST_P(SpringArmCases, KeepsTheCameraBehindThePivot) {
    const auto& c = GetParam();
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& rig = scene.createObject("CameraRig");
    rig.transform().setPosition({0, 2, 0});
    rig.transform().setLocalEulerAngles({0, 90, 0}); // facing +X
    auto& cam = scene.createObject("Cam", &rig);
    auto& arm = rig.addComponent<kit::SpringArm>();
    // Gives the rows a common starting length of 1 m before their own target is set.
    arm.targetLength = 1.0f;
    arm.lengthSpeed = c.speed;
    if (c.probeFree >= 0.0f) {
        const float free = c.probeFree;
        // Captured by value because the arm keeps the function and calls it after this block has
        // ended.
        arm.setProbe([free](const glm::vec3&, const glm::vec3&, float) { return free; });
    }
    world.step(kDt);
    arm.targetLength = c.target;
    for (int i = 0; i < c.frames; ++i)
        world.step(kDt);
    EXPECT_NEAR(arm.currentLength(), c.expectLength, 1e-4f);
    const glm::vec3 p = cam.transform().position();
    // The rig faces +X, so behind it is -X and the camera's x is minus the arm length, while y
    // stays at the pivot's height of 2.
    EXPECT_NEAR(p.x, -c.expectLength, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Arm, SpringArmCases, ::testing::ValuesIn(kArms), [](const auto& info) {
    std::string n = info.param.name;
    // Test names may not contain spaces or punctuation, so "snaps with no speed" turns into
    // "snaps_with_no_speed". The cast matters because isalnum is undefined for negative char
    // values.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The boom against the physics world: the pivot at (0, 2, 0) looks along +X, so the camera
// hangs towards -X; a box (0.2 m thick, its near face at x = -wall) may stand in the way.
struct BoomCase {
    const char* name;
    float wall;           // distance of the box's near face behind the pivot, m; <= 0: none
    bool trigger = false; // the box is a trigger volume
    int layer = 0;        // the box's layer
    // A bit mask with one bit per layer: ~(1 << 8) takes in every layer except 8.
    int probeLayers = static_cast<int>(physics::kDefaultRaycastLayers);
    float probeRadius = 0.2f;
    float expectLength = 3.0f;
    bool pulledIn = false;
};

const BoomCase kBooms[] = {
    {"nothing in the way", 0.0f},
    {"a wall pulls the camera in to where the sphere touches it", 1.9f, false, 0,
     static_cast<int>(physics::kDefaultRaycastLayers), 0.2f, 1.7f, true},
    {"a wall beyond the boom leaves it", 3.5f},
    {"a trigger volume does not stop it", 1.9f, true},
    {"nor a wall on the Ignore Raycast layer", 1.9f, false, physics::kIgnoreRaycastLayer},
    {"nor one on a layer left out of probeLayers", 1.9f, false, 8, ~(1 << 8)},
    {"no probe radius: no collisions", 1.9f, false, 0, static_cast<int>(physics::kDefaultRaycastLayers),
     0.0f},
    {"a wall the pivot is inside of is not seen", -0.5f},
};

class BoomCases : public ::testing::TestWithParam<BoomCase> {};

TEST_P(BoomCases, SweepsASphereAlongTheBoom) {
    const auto& c = GetParam();
    core::World world;
    physics::registerTypes(world.types());
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    // A value of 0 builds no wall, a positive one places the near face that far behind the pivot,
    // and a negative one puts the box around the pivot.
    if (c.wall != 0.0f) {
        auto& wall = scene.createObject("Wall");
        // A wall the pivot is inside of: the box spans x from -0.1 - 0.5 to +0.5 around it.
        const float x = c.wall > 0.0f ? -c.wall - 0.1f : 0.0f;
        wall.transform().setPosition({x, 2, 0});
        wall.setLayer(c.layer);
        auto& box = wall.addComponent<physics::BoxCollider>();
        // Half the 0.2 m thickness is the 0.1 in the centre above: for 1.9 the centre is -2.0 and
        // the faces are at -2.1 and -1.9. The 1.2 m box is centred on the pivot and reaches 0.6 m
        // to either side.
        box.size = c.wall > 0.0f ? glm::vec3(0.2f, 4, 4) : glm::vec3(1.2f, 4, 4);
        box.isTrigger = c.trigger;
    }
    auto& rig = scene.createObject("CameraRig");
    rig.transform().setPosition({0, 2, 0});
    rig.transform().setLocalEulerAngles({0, 90, 0});
    auto& cam = scene.createObject("Cam", &rig);
    auto& arm = rig.addComponent<kit::SpringArm>();
    arm.targetLength = 3.0f;
    arm.lengthSpeed = 10.0f; // pulling in does not ease: it is at once
    arm.probeRadius = c.probeRadius;
    arm.probeLayers = c.probeLayers;
    world.step(kDt);
    EXPECT_NEAR(arm.currentLength(), c.expectLength, 1e-3f) << c.name;
    EXPECT_EQ(arm.isPulledIn(), c.pulledIn) << c.name;
    EXPECT_NEAR(cam.transform().position().x, -c.expectLength, 1e-3f) << c.name;
}

// The names must still differ after the replacement, since duplicate test names are rejected.
INSTANTIATE_TEST_SUITE_P(Boom, BoomCases, ::testing::ValuesIn(kBooms), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(SpringArm, GrowsBackAtItsSpeedOnceTheWayIsClear) {
    core::World world;
    physics::registerTypes(world.types());
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& wall = scene.createObject("Wall");
    // The centre at -2 puts the near face at -1.9, and with the arm's default probe radius the
    // first frame gives 1.7 m.
    wall.transform().setPosition({-2.0f, 2, 0});
    wall.addComponent<physics::BoxCollider>().size = {0.2f, 4, 4};
    auto& rig = scene.createObject("CameraRig");
    rig.transform().setPosition({0, 2, 0});
    rig.transform().setLocalEulerAngles({0, 90, 0});
    scene.createObject("Cam", &rig);
    auto& arm = rig.addComponent<kit::SpringArm>();
    arm.targetLength = 3.0f;
    arm.lengthSpeed = 4.0f;
    world.step(kDt);
    ASSERT_NEAR(arm.currentLength(), 1.7f, 1e-3f);
    // An inactive object's collider no longer blocks the sweep, so the way is clear from the next
    // frame.
    wall.setActive(false);
    std::vector<float> lengths;
    for (int i = 0; i < 8; ++i) {
        world.step(kDt);
        // Rounded to millimetres so the list can be compared exactly despite float error in the
        // sums. The seventh entry would be 3.1 without the limit at the target.
        lengths.push_back(std::round(arm.currentLength() * 1000.0f) / 1000.0f);
    }
    // 4 m/s over 0.05 s frames: 0.2 m a frame from 1.7 m, then held at the target.
    EXPECT_EQ(lengths, (std::vector<float>{1.9f, 2.1f, 2.3f, 2.5f, 2.7f, 2.9f, 3.0f, 3.0f}));
    EXPECT_FALSE(arm.isPulledIn());
}

// ---- loading-screen kit, through scene files ---------------------------------------------------

struct KitWorld {
    core::World world;
    // Not owned: the world holds the factory, and this pointer, taken before the move, stays valid
    // as long as the world keeps it.
    scene::JsonSceneFactory* factory = nullptr;
    KitWorld() {
        // Scene text names its components by type, so the types must be registered before a scene
        // is opened.
        render::registerTypes(world.types());
        ui::registerTypes(world.types());
        kit::registerTypes(world.types());
        auto f = std::make_unique<scene::JsonSceneFactory>();
        factory = f.get();
        world.setSceneFactory(std::move(f));
        world.log().capture();
    }
};

// The loading screen starts inactive, and the "@" values refer to other entries by id, with a
// component type after the slash. The slider runs from 10 to 20 and not from 0 to 1, so the fill
// test has to convert.
const char* kMenu = R"({
  "scene": "Menu",
  "objects": [
    { "id": "loading", "name": "LoadingScreen", "active": false, "components": [ { "type": "Image" } ] },
    { "id": "kit", "name": "Kit", "components": [
        { "type": "LoadSceneWithLoadingScreen",
          "fields": { "sceneName": "Level1", "loadingScreen": "@loading", "progressBar": "@loading/Image" } },
        { "type": "OpenUrlButton", "fields": { "url": "https://play.example.invalid/store/apps/dev?id=1" } } ] },
    { "id": "slider", "name": "Slider", "components": [ { "type": "Slider", "fields": { "minValue": 10, "maxValue": 20 } } ] },
    { "id": "radial", "name": "Radial", "components": [
        { "type": "Image" },
        { "type": "RadialSliderFill", "fields": { "slider": "@slider/Slider", "image": "@radial/Image" } } ] }
  ]
})";

TEST(LoadingScreenKit, SceneChangeShowsTheScreenFollowsProgressAndReplacesTheScene) {
    KitWorld k;
    k.factory->addDocument("Level1", R"({ "scene": "Level1", "objects": [ { "name": "Ground" } ] })");
    auto menu = scene::openSceneFromString(k.world, kMenu, "menu.scene.json");
    ASSERT_TRUE(menu.ok()) << menu.error();
    k.world.step(kDt);
    // Searched through the scene because the world's lookup skips inactive objects.
    auto* loading = (*menu)->findAny("LoadingScreen");
    auto* action = k.world.find("Kit")->getComponent<kit::LoadSceneWithLoadingScreen>();
    ASSERT_TRUE(k.world.invoke(*action, "LoadScene"));
    // Shown by the call itself, before any step, so the screen is up while the load runs.
    EXPECT_TRUE(loading->activeSelf());
    k.world.step(kDt); // built
    // After the first step the load stands at 0.9, and the progress bar's fill has taken over that
    // number in the same frame.
    EXPECT_NEAR(loading->getComponent<ui::Image>()->fillAmount(), 0.9f, 1e-6f);
    k.world.step(kDt); // opened, replacing the menu
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(k.world.log().lines().empty()) << k.world.log().texts().front();
    EXPECT_NE(k.world.find("Ground"), nullptr);
    // The menu went with the change of scene, so the loading and action pointers must not be used
    // from here on.
    EXPECT_EQ(k.world.find("Kit"), nullptr);
}

TEST(LoadingScreenKit, AFailedLoadHidesTheScreenAgainAndAllowsAnotherTry) {
    KitWorld k;
    auto menu = scene::openSceneFromString(k.world, kMenu, "menu.scene.json");
    ASSERT_TRUE(menu.ok()) << menu.error();
    k.world.step(kDt);
    auto* loading = (*menu)->findAny("LoadingScreen");
    auto* action = k.world.find("Kit")->getComponent<kit::LoadSceneWithLoadingScreen>();
    // No scene can be loaded under this name, so the load has to end in the failure path.
    action->LoadSceneByName("../../etc/passwd");
    action->LoadSceneByName("Other"); // ignored while a load runs
    for (int i = 0; i < 3; ++i)
        k.world.step(kDt);
    EXPECT_FALSE(loading->activeSelf());
    // Cleared after a failure as well; otherwise later calls would be ignored like the second one
    // above.
    EXPECT_FALSE(action->loading());
    EXPECT_TRUE(k.world.log().contains("LoadSceneWithLoadingScreen: could not load '../../etc/passwd'"));
    // The second request was dropped, not queued: queued, it would have failed too and left its
    // own message.
    EXPECT_FALSE(k.world.log().contains("LoadSceneWithLoadingScreen: could not load 'Other'"));
}

TEST(LoadingScreenKit, UrlButtonOpensOnlyWebPages) {
    KitWorld k;
    auto menu = scene::openSceneFromString(k.world, kMenu, "menu.scene.json");
    ASSERT_TRUE(menu.ok()) << menu.error();
    auto* button = k.world.find("Kit")->getComponent<kit::OpenUrlButton>();
    // Called by name and without an argument, so it opens the address in the component's url
    // field; the calls below pass their own.
    ASSERT_TRUE(k.world.invoke(*button, "Open"));
    button->OpenUrl("file:///etc/passwd");
    button->OpenUrl("javascript:alert(1)");
    button->OpenUrl("HTTP://example.invalid/privacy/privacy_policy.html");
    const auto& opened = k.world.service<app::Application>().openedUrls();
    // Of four requests two get through. The scheme is compared without regard to case, and the
    // address is recorded as it was given, capitals included.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://play.example.invalid/store/apps/dev?id=1");
    EXPECT_EQ(opened[1], "HTTP://example.invalid/privacy/privacy_policy.html");
}

TEST(LoadingScreenKit, RadialFillMirrorsTheSliderEveryFrame) {
    KitWorld k;
    auto menu = scene::openSceneFromString(k.world, kMenu, "menu.scene.json");
    ASSERT_TRUE(menu.ok()) << menu.error();
    auto* slider = k.world.find("Slider")->getComponent<ui::Slider>();
    auto* image = k.world.find("Radial")->getComponent<ui::Image>();
    const float values[] = {15.0f, 20.0f, 10.0f, 12.5f};
    // The fill is (value - 10) / (20 - 10), so 12.5 gives 0.25. The values go up and down to show
    // that the fill follows both ways.
    const float fills[] = {0.5f, 1.0f, 0.0f, 0.25f};
    for (int i = 0; i < 4; ++i) {
        slider->setValue(values[i]);
        // The fill is brought up to date during the frame, so it is read after a step.
        k.world.step(kDt);
        EXPECT_NEAR(image->fillAmount(), fills[i], 1e-6f) << "value " << values[i];
    }
}

TEST(CameraKit, EffectSettingsAreSceneSetFieldsOfTheOwner) {
    core::World world;
    // The test's own type has to be added by hand, because the engine's register functions do not
    // know it.
    world.types().add<Walker>();
    render::registerTypes(world.types());
    const char* json =
        R"({ "scene": "S", "objects": [ { "name": "P", "components": [ { "type": "Walker", "fields": {
        "m_HeadBob": { "horizontalBobRange": 0.3, "verticalToHorizontalRatio": 1 },
        "m_JumpBob": { "bobDuration": 0.4, "bobAmount": 0.2 },
        "m_FovKick": { "fovIncrease": 5 } } } ] } ] })";
    auto opened = scene::openSceneFromString(world, json, "walker.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto* w = world.find("P")->getComponent<Walker>();
    // The settings sit one level down in the JSON, so these checks show that nested objects reach
    // the fields inside each effect.
    EXPECT_EQ(w->headBob.horizontalBobRange, 0.3f);
    EXPECT_EQ(w->headBob.verticalToHorizontalRatio, 1.0f);
    EXPECT_EQ(w->jumpBob.bobAmount, 0.2f);
    EXPECT_EQ(w->fovKick.fovIncrease, 5.0f);
}

} // namespace
} // namespace hm
