// UI declared in scene files, driven by input scripts: the path the game's menus take.
#include "engine/input/Input.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Localization.hpp"
#include "engine/ui/MenuStateMachine.hpp"
#include "engine/ui/Selectable.hpp"
#include "tests/engine/ui/UiFixture.hpp"

#include <gtest/gtest.h>

using namespace uitest;

namespace {

// STORE starts active although the initial state is MAIN, so the state machine has to hide it. The
// Store Button's two anchors coincide, which makes sizeDelta its actual size. The Locked Button
// has no rectangle or image and is reached by name only. "Gaze Target" sits at the origin, outside
// the canvas.
constexpr const char* kMenu = R"({
  "scene": "Menu",
  "assets": { "sprite:Selected": {} },
  "objects": [
    { "id": "canvas", "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "id": "menu", "name": "Menu", "components": [ { "type": "MenuStateMachine", "fields": { "initialState": "MAIN" } },
                                                      { "type": "Target" } ],
        "children": [
          { "name": "MAIN", "children": [
            { "name": "Store Button", "components": [
              { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0],
                                                     "anchoredPosition": [100, 100], "sizeDelta": [80, 40] } },
              { "type": "Image", "fields": { "fillAmount": 3.5 } },
              { "type": "Button", "fields": { "selectedSprite": "sprite:Selected",
                "onClick": [ { "target": "@menu/MenuStateMachine", "method": "setState", "arg": "STORE" } ] } } ] },
            { "name": "Locked Button", "components": [
              { "type": "Button", "fields": { "interactable": false,
                "onClick": [ { "target": "@menu/Target", "method": "ping" } ] } } ] } ] },
          { "name": "STORE", "active": true },
          { "name": "NOCOINS", "active": false } ] } ] },
    { "id": "gaze", "name": "Gaze Target", "components": [
      { "type": "PointerTarget" },
      { "type": "EventTrigger", "fields": {
        "pointerEnter": [ { "target": "@menu/Target", "method": "go", "arg": "on" } ],
        "pointerExit": [ { "target": "@menu/Target", "method": "go", "arg": "off" } ] } } ] }
  ]
})";

// Every test gets a new world with the menu scene already open, and keeps pointers to the menu
// object and to the Target component that records calls.
class SceneUi : public ::testing::Test {
protected:
    hm::core::World world;
    input::Input& input = world.service<input::Input>();
    hm::core::SceneObject* menu = nullptr;
    Target* target = nullptr;

    void SetUp() override {
        // Types come before the scene, because the loader rejects components it does not know. If
        // an assertion here fails, the test body is skipped, so the tests can use menu and target
        // without checking them.
        registerTestTypes(world);
        ui::installScriptVerbs(world);
        world.log().capture();
        auto scene = scene::openSceneFromString(world, kMenu, "Menu.scene.json");
        ASSERT_TRUE(scene.ok()) << scene.error();
        menu = world.find("Canvas/Menu");
        ASSERT_NE(menu, nullptr);
        target = menu->getComponent<Target>();
    }
    // Joins the names of the active children in child order, so with exactly one state showing the
    // result is just its name, such as "MAIN". It reads each child's own flag, not that of its
    // parents.
    std::string visible() const {
        std::string out;
        for (const auto& c : menu->children())
            if (c->activeSelf()) out += (out.empty() ? "" : ",") + c->name();
        return out;
    }
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void. The
    // parsed script is moved into the input service, which plays it as the world steps.
    void play(const char* text) {
        auto s = input::InputScript::parse(text);
        ASSERT_TRUE(s.ok()) << s.error();
        input.playScript(std::move(s.value()));
    }
};

TEST_F(SceneUi, InitialStateAndSceneSetFillAreApplied) {
    EXPECT_EQ(visible(), "MAIN");
    auto* img = world.find("Store Button")->getComponent<Image>();
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.0f) << "a scene-set fill above 1 reads as 1";
}

// Two steps of 0.1 s reach the locked button's line at 0.2, the third reaches the store button at
// 0.3 and the fourth the missing one at 0.4. Script lines count from one in messages.
TEST_F(SceneUi, ScriptedClickPressesTheBoundButtonInItsFrame) {
    play("0.2 click \"Locked Button\"\n0.3 click \"Store Button\"\n0.4 click \"Nowhere\"\n");
    world.run(2, 0.1f);
    EXPECT_EQ(visible(), "MAIN");
    EXPECT_TRUE(target->calls.empty()) << "the locked button is not interactable";
    world.step(0.1f);
    EXPECT_EQ(visible(), "STORE");
    world.step(0.1f);
    EXPECT_TRUE(world.log().contains("input script line 3: click: no active object 'Nowhere'"));
}

// The argument is plain text in the script and is converted to what the operation takes: "7" fits
// level, "seven" does not. All four lines are due in the same step, and a line that fails is
// logged without stopping the ones after it.
TEST_F(SceneUi, ScriptedCallInvokesTheOperationWithItsArgumentKind) {
    play("0.1 call \"Canvas/Menu/MenuStateMachine.setState\" NOCOINS\n"
         "0.1 call \"Canvas/Menu/Target.level\" 7\n"
         "0.1 call \"Canvas/Menu/Target.level\" seven\n"
         "0.1 call \"Canvas/Menu/Nope.level\" 1\n");
    world.step(0.1f);
    EXPECT_EQ(visible(), "NOCOINS");
    EXPECT_EQ(target->calls, std::vector<std::string>{"level 7"});
    EXPECT_TRUE(
        world.log().contains("input script line 3: call: argument 'seven' does not fit Target.level"));
    EXPECT_TRUE(world.log().contains("input script line 4: call: 'Canvas/Menu' has no Nope"));
}

TEST_F(SceneUi, RealTapSelectsTheButtonAndShowsItsSelectedSprite) {
    // Touch down and touch up go into separate steps, so the press is processed before the release
    // that completes the tap.
    input.beginTouch(1, {100, 100});
    world.step(0.1f);
    input.endTouch(1);
    world.step(0.1f);
    EXPECT_EQ(visible(), "STORE");
    // The button's parent MAIN is hidden by now, yet the button is still the current selection.
    auto* button = world.findService<EventSystem>()->currentSelected();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name(), "Store Button");
    EXPECT_TRUE(button->getComponent<Button>()->isSelected());
}

TEST_F(SceneUi, EventTriggerRunsGazeEnterAndExitBindings) {
    hm::core::SceneObject& cam = world.activeScene()->createObject("Main Camera");
    cam.setTag("MainCamera");
    // From z = -5 the camera looks along +Z at the target at the origin, so a pointer at the
    // screen centre hits it.
    cam.transform().localPosition = {0, 0, -5};
    auto& events = world.service<EventSystem>();
    events.pointerMove(events.screenSize() * 0.5f);
    // Turned to face +X, the centre ray misses the target. The hover is worked out again on the
    // next pointer move, which brings the exit; enter and exit pass "on" and "off" to the same
    // operation.
    cam.transform().setEulerAngles({0, 90, 0});
    events.pointerMove(events.screenSize() * 0.5f + 1.0f);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"go on", "go off"}));
}

} // namespace
