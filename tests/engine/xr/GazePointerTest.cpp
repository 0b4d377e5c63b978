// The XR layer's gaze pointer: what lies at the view centre gets pointer-enter and pointer-exit,
// whether it is UI on a world-space canvas or a world object with a collider; the head turns the
// view; the reticle rests where the gaze does.

#include "engine/xr/GazePointer.hpp"

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/Register.hpp"
#include "engine/xr/XrDevice.hpp"

#include <gtest/gtest.h>

namespace hm {
namespace {

/// Records "<object>:enter" / "<object>:exit" into a journal shared by every spy.
class GazeSpy : public core::Behaviour, public ui::PointerEnterHandler, public ui::PointerExitHandler {
    HM_COMPONENT(GazeSpy)
public:
    GazeSpy() { setHooks(None); }
    // The handlers dereference this without a check, so it must point at a live vector before any
    // pointer event arrives. Being static, it serves the spies on Button, Crate and Far alike,
    // which puts their events into one ordered list.
    static inline std::vector<std::string>* journal = nullptr;
    void onPointerEnter(const ui::PointerEvent&) override { journal->push_back(object().name() + ":enter"); }
    void onPointerExit(const ui::PointerEvent&) override { journal->push_back(object().name() + ":exit"); }
};

const reflect::TypeInfo& GazeSpy::staticType() {
    static const auto info = reflect::TypeBuilder<GazeSpy>("GazeSpy").build();
    return info;
}

constexpr float kDt = 1.0f / 60.0f;

// The eye at the origin looking down +Z. A world-space canvas 3 m ahead holds a 1 m button; a
// 1 m box stands 3 m off to the right (yaw 45 degrees); the reticle is a child of the camera.
const char* kScene = R"({
  "scene": "Gaze",
  "objects": [
    { "id": "cam", "name": "Main Camera", "tag": "MainCamera",
      "components": [ { "type": "GazePointer", "fields": { "reticleDistance": 2, "hoverScale": 1.5 } } ],
      "children": [ { "name": "Reticle", "scale": [0.02, 0.02, 0.02] } ] },
    { "name": "Menu", "position": [0, 0, 3],
      "components": [ { "type": "Canvas", "fields": { "renderMode": 1 } },
                      { "type": "RectTransform", "fields": { "sizeDelta": [2, 2] } } ],
      "children": [
        { "name": "Button",
          "components": [ { "type": "RectTransform", "fields": { "sizeDelta": [1, 1] } },
                          { "type": "Image" }, { "type": "GazeSpy" } ] } ] },
    { "name": "Crate", "position": [3, 0, 3],
      "components": [ { "type": "BoxCollider" }, { "type": "GazeSpy" } ] },
    { "name": "Far", "position": [-30, 0, 30],
      "components": [ { "type": "BoxCollider" }, { "type": "GazeSpy" } ] }
  ]
})";

class GazePointerTest : public ::testing::Test {
protected:
    // Order matters here: the component types go in first because the scene text names them, and
    // the journal is set before a spy can exist. A failed ASSERT in SetUp keeps the test body from
    // running. No frame is stepped, so each test starts with an empty journal and no gaze cast
    // yet.
    void SetUp() override {
        ui::registerTypes(world.types());
        physics::registerTypes(world.types());
        xr::registerTypes(world.types());
        world.types().add<GazeSpy>();
        GazeSpy::journal = &journal;
        world.log().capture();
        auto opened = scene::openSceneFromString(world, kScene, "Gaze.scene.json");
        ASSERT_TRUE(opened.ok()) << opened.error();
    }
    // The vector belongs to the fixture and dies with it, while the static pointer outlives each
    // test.
    void TearDown() override { GazeSpy::journal = nullptr; }
    // Angles are in degrees: positive yaw turns right, negative pitch looks up. The gaze is
    // released first so that a target pinned by setGazeTarget does not carry over into the new
    // view, even when the pose is the same as before. The single step then casts with the new
    // pose.
    void look(float yaw, float pitch = 0.0f) {
        xr.releaseGaze();
        xr.setHeadPose({pitch, yaw, 0.0f});
        world.step(kDt);
    }
    core::SceneObject& named(const char* name) { return *world.find(name); }

    core::World world;
    // Initialised from world, so it has to stay declared after it.
    xr::XrDevice& xr = world.service<xr::XrDevice>();
    std::vector<std::string> journal;
};

TEST_F(GazePointerTest, UiAndWorldObjectsGetEnterAndExitAsTheHeadTurns) {
    world.step(kDt);
    EXPECT_EQ(journal, (std::vector<std::string>{"Button:enter"}));
    EXPECT_EQ(xr.gazeTarget(), &named("Button"));
    look(45.0f);
    EXPECT_EQ(xr.gazeTarget(), &named("Crate"));
    look(45.0f);
    // The three entries are Button:enter, Button:exit and Crate:enter; the second look at the same
    // yaw adds nothing.
    EXPECT_EQ(journal.size(), 3u) << "no second enter while the gaze stays";
    look(-45.0f);
    EXPECT_EQ(xr.gazeTarget(), &named("Far")) << "42 m off, inside the default 100 m reach";
    look(0.0f, -60.0f);
    EXPECT_EQ(xr.gazeTarget(), nullptr);
    // The whole list is compared, so order counts too: the object being left gets its exit before
    // the next one gets its enter, and turning to empty sky sends an exit alone.
    EXPECT_EQ(journal, (std::vector<std::string>{"Button:enter", "Button:exit", "Crate:enter", "Crate:exit",
                                                 "Far:enter", "Far:exit"}));
}

TEST_F(GazePointerTest, NothingBeyondTheReachIsHit) {
    xr.gazePointer()->setMaxDistance(10.0f);
    // Far stands at (-30, 0, 30), about 42.4 m away, so a 10 m reach falls short of it. The
    // journal stays empty because this is the first frame stepped, and Button was never looked at.
    look(-45.0f);
    EXPECT_EQ(xr.gazeTarget(), nullptr);
    EXPECT_TRUE(journal.empty());
    // Emptied here so that the count below covers only what the rejected value logs.
    world.log().clearCaptured();
    xr.gazePointer()->setMaxDistance(-1.0f);
    EXPECT_FLOAT_EQ(xr.gazePointer()->maxDistance(), 10.0f) << "a bad value keeps the old one";
    EXPECT_EQ(world.log().lines().size(), 1u) << "and says so";
}

TEST_F(GazePointerTest, TheNearerOfAColliderAndACanvasWins) {
    core::SceneObject& crate = named("Crate");
    // The 1 m box now spans z = 1 to 2, ahead of the canvas at z = 3. At z = 6 it starts at 5.5,
    // so the same ray meets the button first.
    crate.transform().localPosition = {0.0f, 0.0f, 1.5f}; // between the eye and the canvas
    world.step(kDt);
    EXPECT_EQ(xr.gazeTarget(), &crate);
    crate.transform().localPosition = {0.0f, 0.0f, 6.0f}; // behind it
    world.step(kDt);
    world.step(kDt);
    EXPECT_EQ(xr.gazeTarget(), &named("Button"));
}

TEST_F(GazePointerTest, WithVrOffTheHeadTurnsTheViewOnlyWhenThePointerAsks) {
    xr.gazePointer()->setFollowHeadWithVrOff(false);
    // Yaw 45 would land on Crate if the head counted, so staying on Button shows that the pose is
    // stored but not applied to the view.
    look(45.0f);
    EXPECT_FALSE(xr.viewFollowsHead());
    EXPECT_EQ(xr.gazeTarget(), &named("Button")) << "the head is ignored in mono";
    xr.loadDevice(xr::XrDevice::kCardboard);
    xr.setEnabled(true);
    // One step is enough for both changes: the device loads at the frame begin, and the cast later
    // in that frame already uses the head. The pose is still the 45 degrees set by look above,
    // which is why Crate is hit without another turn.
    world.step(kDt);
    EXPECT_TRUE(xr.viewFollowsHead()) << "in stereo the view always follows the head";
    EXPECT_EQ(xr.gazeTarget(), &named("Crate"));
}

TEST_F(GazePointerTest, TheReticleRestsWhereTheGazeDoesAtAConstantApparentSize) {
    core::SceneObject& reticle = named("Reticle");
    world.step(kDt);
    // The canvas is 3 m ahead: the reticle sits just short of it, 1.5 times larger than at 2 m
    // for the distance and 1.5 times again over something that takes pointer events.
    EXPECT_NEAR(reticle.transform().position().z, 3.0f * 0.98f, 1e-4f);
    // Worked through: the distance is 3 * 0.98 = 2.94, and 2.94 / 2 = 1.47 is the growth that
    // keeps the apparent size constant. Times the hoverScale of 1.5 and the authored scale of
    // 0.02, that gives 0.0441.
    EXPECT_NEAR(reticle.transform().localScale.x, 0.02f * (3.0f * 0.98f / 2.0f) * 1.5f, 1e-5f);
    look(0.0f, -60.0f); // up at the sky
    EXPECT_EQ(xr.gazeTarget(), nullptr);
    EXPECT_NEAR(glm::length(reticle.transform().position()), 2.0f, 1e-4f) << "at rest, 2 m out";
    EXPECT_NEAR(reticle.transform().localScale.x, 0.02f, 1e-6f);
    // With nothing hit, the gaze point lies at the reticle's rest distance along the view: 2 *
    // sin(60) is about 1.73 m up, positive because negative pitch looks up.
    EXPECT_NEAR(xr.gazePoint().y, 2.0f * std::sin(glm::radians(60.0f)), 1e-4f);
}

TEST_F(GazePointerTest, APinnedTargetHoldsUntilTheHeadMoves) {
    world.step(kDt);
    // The head still faces Button, so without the pin the next cast would go back to it. Two steps
    // show that the pin lasts longer than one frame.
    xr.setGazeTarget(&named("Crate"));
    world.step(kDt);
    world.step(kDt);
    EXPECT_EQ(xr.gazeTarget(), &named("Crate"));
    // "none" pins an empty target, which counts as success and sends Crate its exit. Button stays
    // straight ahead but is not entered until look releases the gaze.
    EXPECT_TRUE(xr.setGazeTargetByName("none"));
    world.step(kDt);
    EXPECT_EQ(xr.gazeTarget(), nullptr);
    look(0.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"Button:enter", "Button:exit", "Crate:enter", "Crate:exit",
                                                 "Button:enter"}));
}

TEST_F(GazePointerTest, TheMouseTurnsTheHeadOnlyWhereTheViewFollowsIt) {
    auto& input = world.service<input::Input>();
    // Axis values set here persist across steps, so each later step would turn the head again if
    // nothing held it back.
    input.setAxis("Mouse X", 5.0f);
    input.setAxis("Mouse Y", 1.0f);
    world.step(kDt);
    EXPECT_EQ(xr.headPose(), glm::vec3(0.0f)) << "off until asked for";
    xr.setMouseTurnsHead(true, 2.0f);
    world.step(kDt);
    // The sensitivity of 2 scales both axes: yaw gains 5 * 2 = 10, and pitch loses 1 * 2 = 2,
    // since moving the mouse up looks up.
    EXPECT_EQ(xr.headPose(), glm::vec3(-2.0f, 10.0f, 0.0f));
    // Two separate gates are tried in turn, each with the device's own mouse setting still on:
    // first a view that ignores the head, then the pointer's own refusal. Had either let the mouse
    // through, the pose would have become (-4, 20, 0).
    xr.gazePointer()->setFollowHeadWithVrOff(false);
    world.step(kDt);
    EXPECT_EQ(xr.headPose(), glm::vec3(-2.0f, 10.0f, 0.0f)) << "a view that ignores the head leaves it be";
    xr.gazePointer()->setFollowHeadWithVrOff(true);
    xr.gazePointer()->setMouseTurnsHead(false);
    world.step(kDt);
    EXPECT_EQ(xr.headPose(), glm::vec3(-2.0f, 10.0f, 0.0f)) << "a scene whose camera has its own mouse look";
    xr.gazePointer()->setMouseTurnsHead(true);
    input.setAxis("Mouse Y", -100.0f);
    world.step(kDt);
    // Unclamped, the pitch would be -2 + 200 = 198.
    EXPECT_FLOAT_EQ(xr.headPose().x, 89.0f) << "pitch stops short of straight down";
}

TEST_F(GazePointerTest, TheEventSystemCastsThroughTheHeadAndFromEyeImagePoints) {
    auto& events = world.service<ui::EventSystem>();
    look(45.0f);
    // Crate is dead ahead at this yaw, yet the list is empty: this cast reports UI only, not
    // colliders.
    EXPECT_TRUE(events.raycastAll(events.screenSize() * 0.5f).empty()) << "the canvas is off to the left now";
    look(0.0f);
    // The second argument is the size of the image the point belongs to, so (640, 720) is the
    // exact middle of 1280 by 1440. The corner (0, 0) of the same image misses the canvas.
    const auto centre = events.raycastAll({640.0f, 720.0f}, {1280.0f, 1440.0f});
    ASSERT_FALSE(centre.empty());
    EXPECT_EQ(centre.front().object, &named("Button")) << "an eye image's centre is the view centre";
    EXPECT_TRUE(events.raycastAll({0.0f, 0.0f}, {1280.0f, 1440.0f}).empty());
    EXPECT_TRUE(events.raycastAll({1.0f, 1.0f}, {0.0f, 0.0f}).empty()) << "no image, no ray";
}

TEST_F(GazePointerTest, ADeactivatedPointerStopsCasting) {
    world.step(kDt);
    named("Main Camera").getComponent<xr::GazePointer>()->setEnabled(false);
    world.step(kDt);
    EXPECT_EQ(xr.gazePointer(), nullptr);
    // Disabling also ends the hover: the target is cleared and Button gets its exit, so it is not
    // left thinking it is still gazed at.
    EXPECT_EQ(xr.gazeTarget(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"Button:enter", "Button:exit"}));
}

} // namespace
} // namespace hm

namespace hm {
namespace {

TEST(XrViewerKey, PutsThePhoneIntoTheViewerAndTakesItOutAsTheGameWould) {
    core::World world;
    auto& xr = world.service<xr::XrDevice>();
    auto& input = world.service<input::Input>();
    input.pressKey("F2");
    world.step(1 / 60.0f);
    EXPECT_FALSE(xr.stereoActive()) << "no key set: nothing happens";
    input.releaseKey("F2");
    world.step(1 / 60.0f);

    // The key is up when it becomes the toggle, so the press that follows is a fresh one.
    xr.setViewerToggleKey("F2");
    input.pressKey("F2");
    world.step(1 / 60.0f);
    // A device load waits for a frame begin, so after this step the device is only requested and
    // the flag is still off.
    EXPECT_EQ(xr.requestedDeviceName(), "cardboard");
    EXPECT_FALSE(xr.enabled());
    input.releaseKey("F2");
    world.step(1 / 60.0f);
    EXPECT_TRUE(xr.stereoActive()) << "device first, the flag one frame later";
    input.pressKey("F2");
    world.step(1 / 60.0f);
    // Leaving the viewer also gets two frames, and the checks come after both, so they do not fix
    // which of the flag and the device goes first.
    world.step(1 / 60.0f);
    EXPECT_FALSE(xr.enabled());
    EXPECT_EQ(xr.loadedDeviceName(), "");
}

} // namespace
} // namespace hm
