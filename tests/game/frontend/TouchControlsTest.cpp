// The touch controls driven the way a finger (or the mouse) drives them: pointer positions and
// presses through the Input service, the UI event system turning them into pointer events on
// the on-screen joystick and jump button, MyMobileControlls moving a body from those.

#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Joystick.hpp"
#include "game/frontend/JoyButton.hpp"
#include "game/frontend/MoveUIScript.hpp"
#include "game/frontend/MyMobileControlls.hpp"
#include "game/frontend/RotateAroundFirstPersonUI.hpp"
#include "tests/game/frontend/LevelFixture.hpp"

namespace hm {
namespace {

using game::frontend::JoyButton;
using game::frontend::MyMobileControlls;

// Screen 1920 x 1080 (the headless default). The stick's pad spans 100..300 on both axes, the
// jump button 1625..1775 x 125..275. The body floats (no gravity) so its vertical velocity is
// whatever jumps and the test make it.
constexpr const char* kTouchScene = R"({
  "scene": "Touch",
  "objects": [
    {"name": "Controls", "components": [{"type": "Canvas"}], "children": [
      {"name": "Stick", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                                             "anchoredPosition": [200, 200], "sizeDelta": [200, 200]}},
        {"type": "Image"}, {"type": "Joystick"}]},
      {"name": "JumpButton", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                                             "anchoredPosition": [1700, 200], "sizeDelta": [150, 150]}},
        {"type": "Image"}, {"type": "JoyButton"}]}
    ]},
    {"name": "Ball", "components": [
      {"type": "Rigidbody", "fields": {"useGravity": false}},
      {"type": "SphereCollider"},
      {"type": "MyMobileControlls"}]}
  ]
})";

constexpr glm::vec2 kStickCentre{200.0f, 200.0f};
constexpr glm::vec2 kJump{1700.0f, 200.0f};

struct Touch : test::level::LevelWorld {
    Touch() {
        world.service<ui::EventSystem>(); // as the game has it: the pointer drives the UI
        open(kTouchScene);
        step();
    }
    physics::Rigidbody& body() { return comp<physics::Rigidbody>("Ball"); }
    MyMobileControlls& controls() { return comp<MyMobileControlls>("Ball"); }
    // The mouse stands for the finger: a touch is pointer button 0.
    void press(glm::vec2 at) {
        input().setMousePosition(at);
        input().pressMouseButton(0);
        step();
    }
    void drag(glm::vec2 to) {
        input().setMousePosition(to);
        step();
    }
    void release() {
        input().releaseMouseButton(0);
        step();
    }
};

TEST(TouchControls, StartFindsTheSceneStickAndButton) {
    Touch t;
    EXPECT_EQ(t.controls().joystick.get(), &t.comp<ui::Joystick>("Stick"));
    EXPECT_EQ(t.controls().joybutton.get(), &t.comp<JoyButton>("JumpButton"));
}

TEST(TouchControls, TheStickSetsTheHorizontalVelocityAndLetsGoAtOnce) {
    Touch t;
    t.body().setVelocity({0.0f, -3.0f, 0.0f});
    t.press(kStickCentre);
    t.drag(kStickCentre + glm::vec2(100.0f, 0.0f)); // full right
    EXPECT_FLOAT_EQ(t.body().velocity().x, 100.0f);
    EXPECT_FLOAT_EQ(t.body().velocity().y, -3.0f) << "the vertical part is left alone";
    EXPECT_FLOAT_EQ(t.body().velocity().z, 0.0f);

    t.drag(kStickCentre + glm::vec2(0.0f, -50.0f)); // half down: backward along world Z
    EXPECT_FLOAT_EQ(t.body().velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(t.body().velocity().z, -50.0f);

    t.drag(kStickCentre + glm::vec2(100.0f, 0.0f));
    t.release(); // the finger lifts off: stopped in the same frame, no coasting
    EXPECT_FLOAT_EQ(t.body().velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(t.body().velocity().z, 0.0f);
    EXPECT_FLOAT_EQ(t.body().velocity().y, -3.0f);
}

TEST(TouchControls, AHeldJumpButtonJumpsOncePerPress) {
    Touch t;
    auto& button = t.comp<JoyButton>("JumpButton");
    t.press(kJump);
    EXPECT_TRUE(button.Pressed);
    EXPECT_TRUE(t.controls().jump);
    EXPECT_FLOAT_EQ(t.body().velocity().y, 10.0f);
    for (int i = 0; i < 20; ++i)
        t.step();
    EXPECT_FLOAT_EQ(t.body().velocity().y, 10.0f) << "held: no second impulse";

    t.release();
    EXPECT_FALSE(button.Pressed);
    EXPECT_FALSE(t.controls().jump);
    t.press(kJump);
    EXPECT_FLOAT_EQ(t.body().velocity().y, 20.0f) << "a new press, a new impulse";
}

TEST(TouchControls, APressThatStartsOffTheButtonNeverHoldsIt) {
    Touch t;
    auto& button = t.comp<JoyButton>("JumpButton");
    t.press({1000.0f, 600.0f});
    t.drag(kJump);
    EXPECT_FALSE(button.Pressed) << "pointer-down went to whatever was under it, not the button";
    t.release();
    EXPECT_FLOAT_EQ(t.body().velocity().y, 0.0f);
}

TEST(TouchControls, MoveButtonsRaiseAndLowerTheFlag) {
    test::level::LevelWorld w;
    w.open(R"({"scene": "Flag", "objects": [{"name": "Mover", "components": [{"type": "MoveUIScript"}]}]})");
    auto& flag = w.comp<game::frontend::MoveUIScript>("Mover");
    ASSERT_TRUE(w.world.invoke(flag, "move"));
    EXPECT_TRUE(flag.isMoving);
    ASSERT_TRUE(w.world.invoke(flag, "stop"));
    EXPECT_FALSE(flag.isMoving);
}

TEST(TouchControls, ThePanelFollowsThePointerAcrossTheGroundAndFacesTheCamera) {
    test::level::LevelWorld w;
    w.open(R"({"scene": "Panel", "objects": [
      {"id": "cam", "name": "Main Camera", "position": [0, 1.7, 0],
       "children": [{"id": "ptr", "name": "Pointer", "position": [0, 0, 2]}]},
      {"name": "Panel", "position": [5, 0.6, 5], "components": [
        {"type": "RotateAroundFirstPersonUI", "fields": {"MainCamera": "@cam", "CameraPointer": "@ptr"}}]}
    ]})");
    core::Transform& cam = w.obj("Main Camera").transform();
    core::Transform& panel = w.obj("Panel").transform();
    struct Case {
        glm::vec3 euler;
        glm::vec3 at;
    };
    // Pitching down brings the pointer (and the panel) closer; the panel keeps its height.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0.6f, 2}}, {{0, 90, 0}, {2, 0.6f, 0}}, {{60, 180, 0}, {0, 0.6f, -1}}};
    for (const auto& c : cases) {
        cam.setLocalEulerAngles(c.euler);
        w.step();
        EXPECT_NEAR(glm::distance(panel.position(), c.at), 0.0f, 1e-4f) << c.euler.y;
        const glm::vec3 toCamera = glm::normalize(cam.position() - panel.position());
        EXPECT_NEAR(glm::dot(panel.forward(), toCamera), 1.0f, 1e-4f) << c.euler.y;
    }
}

} // namespace
} // namespace hm
