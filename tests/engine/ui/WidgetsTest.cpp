/*
 * Drives the UI widgets inside an in-process World and checks what they report. Input arrives
 * either through the EventSystem service, as clicks or screen positions, or by calling a widget's
 * own methods directly. Results are read back from the calls a Target recorded, from widget
 * getters, from the Input service or from the captured log. Where a test reads Input, it steps the
 * world between the pointer event and the check. Plain value checks build a Slider or Image on the
 * stack without a scene object, and the fill shapes run as a table with one test per row.
 */
#include "engine/core/Scene.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/InputButton.hpp"
#include "engine/ui/Joystick.hpp"
#include "engine/ui/Localization.hpp"
#include "engine/ui/MenuStateMachine.hpp"
#include "engine/ui/Selectable.hpp"
#include "tests/engine/ui/UiFixture.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace uitest;

namespace {

// GoogleTest builds a new fixture object for each test, so the world, its services and its log
// start fresh and no state carries over between cases.
class Widgets : public ::testing::Test {
protected:
    hm::core::World world;
    // Must stay below world: members initialise in declaration order and this initialiser calls
    // openScene on it. The scene itself is handed over in a unique_ptr, so the fixture keeps just
    // a reference.
    hm::core::Scene& scene = world.openScene(std::make_unique<hm::core::Scene>("T"));
    void SetUp() override {
        // Registration has to come before a test adds a component such as Target or Button, which
        // is why it sits in SetUp and not in the tests.
        registerTestTypes(world);
        world.log().capture();
    }
    // The target is held through a Ref, so a binding can outlive its component. Leaving out arg
    // stores an empty Value, which the slider test relies on to have the new value passed in
    // instead.
    UiBinding bind(hm::core::Component& c, std::string method, reflect::Value arg = {}) {
        return UiBinding{hm::core::Ref<hm::core::Component>(&c), std::move(method), std::move(arg)};
    }
};

TEST_F(Widgets, ButtonInvokesBindingsInOrderOnlyWhileInteractable) {
    hm::core::SceneObject& host = scene.createObject("Host");
    auto& target = host.addComponent<Target>();
    hm::core::SceneObject& bo = scene.createObject("Button");
    auto& button = bo.addComponent<Button>();
    // Three bindings with a string, an int and no argument cover the argument kinds Target offers,
    // and their recorded order shows that the list runs front to back.
    button.onClick = {bind(target, "go", std::string("STORE")), bind(target, "level", 2),
                      bind(target, "ping")};

    auto& events = world.service<EventSystem>();
    events.click(bo);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"go STORE", "level 2", "ping"}));

    target.calls.clear();
    // Click, submit and a direct press are three ways into the same button, and each must be
    // stopped by this one flag; press also tells its caller by returning false.
    button.setInteractable(false);
    events.click(bo);
    events.submit(bo);
    EXPECT_FALSE(button.press());
    EXPECT_TRUE(target.calls.empty());

    // Interactable goes back on before the component is disabled, so the silence that follows can
    // be blamed on the enabled state alone.
    button.setInteractable(true);
    button.setEnabled(false);
    events.click(bo);
    EXPECT_TRUE(target.calls.empty()) << "a disabled button does not react";

    button.setEnabled(true);
    // Uses submit where the first round used click: both must run the same list, and the bindings
    // must have survived the button being disabled.
    events.submit(bo);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"go STORE", "level 2", "ping"}));
}

TEST_F(Widgets, BindingToAGoneTargetIsSkippedWithAWarning) {
    hm::core::SceneObject& host = scene.createObject("Host");
    auto& keep = scene.createObject("Keep").addComponent<Target>();
    hm::core::SceneObject& bo = scene.createObject("Button");
    auto& button = bo.addComponent<Button>();
    // One binding loses its target, one is good and one names an operation Target lacks. The good
    // one sits between the two bad ones, so the test shows that a skipped binding does not stop
    // those after it.
    button.onClick = {bind(host.addComponent<Target>(), "ping"), bind(keep, "ping"), bind(keep, "nosuch")};
    world.destroy(host);
    // A frame passes between the destroy and the press, so the first binding is tried once host is
    // gone.
    world.step(0.01f);
    // The press still counts as done although two of its three bindings could not run; the
    // failures show up in the log instead.
    EXPECT_TRUE(button.press());
    EXPECT_EQ(keep.calls, std::vector<std::string>{"ping"});
    EXPECT_TRUE(world.log().contains("UI binding 'ping' skipped: its target is gone"));
    EXPECT_TRUE(world.log().contains("'Target' has no operation 'nosuch'"));
}

TEST_F(Widgets, SliderClampsAndReportsNormalizedValue) {
    struct Case {
        float min, max, set, value, normalized;
        bool whole;
    };
    // Columns are min, max, the value set, the value read, its normalized form and whether to
    // round. With 2..6 and whole numbers, 3.6 rounds to 4 and (4 - 2) / (6 - 2) gives 0.5. The
    // 5..5 range has zero width, so its normalized value is pinned to 0 rather than 0 / 0, and NaN
    // lands on the minimum.
    const Case cases[] = {
        {0, 1, 0.25f, 0.25f, 0.25f, false}, {0, 10, 15, 10, 1, false},   {0, 10, -3, 0, 0, false},
        {-1, 1, 0, 0, 0.5f, false},         {2, 6, 3.6f, 4, 0.5f, true}, {5, 5, 7, 5, 0, false},
        {0, 1, std::nanf(""), 0, 0, false},
    };
    for (const auto& c : cases) {
        Slider s;
        // The range and the rounding flag are set before the value, so setValue works against this
        // case's limits and not the defaults.
        s.minValue = c.min;
        s.maxValue = c.max;
        s.wholeNumbers = c.whole;
        s.setValue(c.set);
        EXPECT_FLOAT_EQ(s.value(), c.value) << c.min << ".." << c.max << " set " << c.set;
        EXPECT_FLOAT_EQ(s.normalizedValue(), c.normalized) << c.min << ".." << c.max << " set " << c.set;
    }
    Slider s;
    s.minValue = 10;
    s.maxValue = 20;
    // 10 + 0.3 * (20 - 10) is 13. The later 2.0 is cut to 1 and so gives the maximum, 20.
    s.setNormalizedValue(0.3f);
    EXPECT_FLOAT_EQ(s.value(), 13.0f);
    s.setNormalizedValue(2.0f);
    EXPECT_FLOAT_EQ(s.value(), 20.0f);
}

TEST_F(Widgets, SliderCallsOnValueChangedWithTheNewValueOnlyOnChange) {
    auto& target = scene.createObject("Host").addComponent<Target>();
    auto& slider = scene.createObject("Slider").addComponent<Slider>();
    slider.maxValue = 10;
    // The first binding has no argument and receives the new value; the second carries its own and
    // keeps it, whatever the slider reports.
    slider.onValueChanged = {bind(target, "level"), bind(target, "go", std::string("fixed"))};
    slider.setValue(4);
    slider.setValue(4);
    slider.setValue(40); // clamps to 10
    // Three sets give two reports, since the repeated 4 changes nothing. Each report runs both
    // bindings, hence four entries.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"level 4", "go fixed", "level 10", "go fixed"}));
}

TEST_F(Widgets, ImageFillAmountStaysWithinZeroAndOne) {
    struct Case {
        float set, read;
    };
    // NaN compares false against both limits, so an ordinary clamp could let it through; the table
    // fixes its result at 0. Infinity is treated like any other value that is too large.
    const Case cases[] = {{0.5f, 0.5f},
                          {-0.2f, 0.0f},
                          {1.7f, 1.0f},
                          {std::nanf(""), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        Image img;
        img.setFillAmount(c.set);
        EXPECT_FLOAT_EQ(img.fillAmount(), c.read) << "set " << c.set;
    }
}

// Which parts of a 100 x 100 image a fill shows: the middles of its quarters and its area.
struct FillShape {
    const char* name;
    FillMethod method;
    // Where the fill starts, read according to method: 0 left and 1 right for Horizontal, 0 bottom
    // and 1 top for Vertical, and 0 top, 1 right, 2 bottom, 3 left for Radial360.
    int origin;
    // Turns the radial sweep round: a quarter from the top covers the top-right when true and the
    // top-left when false. The linear rows simply pass true.
    bool clockwise;
    float amount;
    bool tl, tr, bl, br; // quarter middles inside the shown part
    // Differs from amount when a radial sweep ends between the symmetric angles: a tenth of a turn
    // covers 50 * 50 * tan 36 / 2, about 908 of 10000, so 0.0908.
    float area;          // of the whole rectangle
};

// The quarter flags follow from the sweep. Three quarters clockwise from the right passes bottom,
// left and top, leaving out the top-right. The tenth stops at 36 degrees, short of the top-right
// middle at 45, so no flag is set.
const FillShape kFillShapes[] = {
    {"full horizontal", FillMethod::Horizontal, 0, true, 1.0f, true, true, true, true, 1.0f},
    {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.5f, true, false, true, false, 0.5f},
    {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.5f, false, true, false, true, 0.5f},
    {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.3f, false, false, true, true, 0.3f},
    {"vertical from the top", FillMethod::Vertical, 1, true, 0.5f, true, true, false, false, 0.5f},
    {"empty", FillMethod::Radial360, 0, true, 0.0f, false, false, false, false, 0.0f},
    {"radial quarter from the top, clockwise", FillMethod::Radial360, 0, true, 0.25f, false, true, false,
     false, 0.25f},
    {"radial quarter from the top, counter-clockwise", FillMethod::Radial360, 0, false, 0.25f, true, false,
     false, false, 0.25f},
    {"radial quarter from the bottom", FillMethod::Radial360, 2, true, 0.25f, false, false, true, false,
     0.25f},
    {"radial half from the left", FillMethod::Radial360, 3, true, 0.5f, true, true, false, false, 0.5f},
    {"radial three quarters from the right", FillMethod::Radial360, 1, true, 0.75f, true, false, true, true,
     0.75f},
    // 36 degrees from the top: the triangle from the centre to the top edge's middle and to x = 50 tan 36.
    {"radial a tenth stops short of the corner", FillMethod::Radial360, 0, true, 0.1f, false, false, false,
     false, 0.0908f},
    {"radial full turn", FillMethod::Radial360, 0, true, 1.0f, true, true, true, true, 1.0f},
};

class ImageFillOutline : public ::testing::TestWithParam<FillShape> {};

TEST_P(ImageFillOutline, ShowsTheFilledPart) {
    const FillShape& c = GetParam();
    Image img;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.setFillAmount(c.amount);
    const Rect rect{{0.0f, 0.0f}, {100.0f, 100.0f}};
    const std::vector<glm::vec2> poly = img.fillOutline(rect);

    // Shoelace sum: its sign depends on the winding, so the absolute value is taken later. An
    // empty outline skips the loop, which also avoids a modulo by zero, and gives area 0.
    float twiceArea = 0.0f;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    EXPECT_NEAR(std::abs(twiceArea) * 0.5f, c.area * 100.0f * 100.0f, 1.0f);
    // Inside a fan around its first point: inside one of its triangles.
    auto inside = [&](glm::vec2 p) {
        // Twice the signed area of the triangle o, a, b, positive when the three run
        // counter-clockwise; its sign tells on which side of the line o-a the point b lies.
        auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
            return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
        };
        // Writing i + 1 < size keeps the unsigned arithmetic from wrapping on an empty outline.
        // The fan suits the concave three-quarter shape as long as the first point sees the whole
        // outline, as the centre does.
        for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
            const float d1 = cross(poly[0], poly[i], p), d2 = cross(poly[i], poly[i + 1], p),
                        d3 = cross(poly[i + 1], poly[0], p);
            // Both sign patterns are accepted because the outline may wind either way; a zero
            // means the point lies on an edge line and counts as inside.
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
        }
        return false;
    };
    EXPECT_EQ(inside({25, 75}), c.tl) << "top-left";
    EXPECT_EQ(inside({75, 75}), c.tr) << "top-right";
    EXPECT_EQ(inside({25, 25}), c.bl) << "bottom-left";
    EXPECT_EQ(inside({75, 25}), c.br) << "bottom-right";
}

INSTANTIATE_TEST_SUITE_P(Ui, ImageFillOutline, ::testing::ValuesIn(kFillShapes), [](const auto& info) {
    std::string n = info.param.name;
    // GoogleTest parameter names may hold only letters, digits and underscores, so "horizontal
    // from the left" becomes "horizontal_from_the_left". The cast matters because isalnum is
    // undefined for negative char values.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(Widgets, MenuStateMachineShowsExactlyOneChild) {
    hm::core::SceneObject& menu = scene.createObject("Menu");
    for (const char* n : {"MAIN", "STORE", "NOCOINS"})
        scene.createObject(n, &menu);
    auto& sm = menu.addComponent<MenuStateMachine>(); // no initial state: the first active child stays
    auto visible = [&] {
        std::vector<std::string> out;
        for (const auto& c : menu.children())
            if (c->activeSelf()) out.push_back(c->name());
        return out;
    };
    // No step lies between adding the component and this check, so the other two children must
    // already be hidden by then.
    EXPECT_EQ(visible(), std::vector<std::string>{"MAIN"});
    // Each pair is the state asked for and the child expected to show. The unknown MISSING must
    // leave NOCOINS in place rather than hide everything.
    const char* steps[][2] = {
        {"STORE", "STORE"}, {"NOCOINS", "NOCOINS"}, {"MISSING", "NOCOINS"}, {"MAIN", "MAIN"}};
    for (auto& step : steps) {
        sm.setState(step[0]);
        EXPECT_EQ(visible(), std::vector<std::string>{step[1]}) << "after " << step[0];
        EXPECT_EQ(sm.currentState(), step[1]);
    }
    EXPECT_TRUE(world.log().contains("MenuStateMachine 'Menu': no state named 'MISSING'"));
    // Reaches the machine by operation name with a string argument, the way a UI binding names its
    // target's method.
    world.invoke(sm, "changeState", std::string("STORE"));
    EXPECT_EQ(visible(), std::vector<std::string>{"STORE"});
}

TEST_F(Widgets, SelectableSwapsSpritesWithoutClobberingOnesSetByGameCode) {
    auto normal = std::make_shared<Sprite>(), hover = std::make_shared<Sprite>(),
         chosen = std::make_shared<Sprite>();
    hm::core::SceneObject& bo = scene.createObject("Toggle");
    auto& img = bo.addComponent<Image>();
    img.sprite = normal;
    auto& button = bo.addComponent<Button>();
    button.highlightedSprite = hover;
    // The handlers are called directly with a default event, so the test needs no canvas, no
    // RectTransform and no hit testing.
    PointerEvent e;
    button.onPointerEnter(e);
    EXPECT_EQ(img.sprite, hover);
    button.onPointerExit(e);
    EXPECT_EQ(img.sprite, normal);

    button.onPointerEnter(e);
    img.sprite = chosen; // a settings screen marks its choice while hovered
    // Leaving may restore the old sprite only while the image still shows the highlighted one;
    // putting normal back here would wipe out the choice.
    button.onPointerExit(e);
    EXPECT_EQ(img.sprite, chosen);
}

TEST_F(Widgets, JoystickAxesFollowTheDragInsideTheUnitCircle) {
    auto& events = world.service<EventSystem>();
    events.setScreenSize({1000, 500});
    hm::core::SceneObject& root = canvas(scene, "Canvas");
    hm::core::SceneObject& pad = widget(scene, root, "Pad", {200, 200}, {200, 200}); // 100..300
    auto& stick = pad.addComponent<Joystick>();
    struct Case {
        glm::vec2 at;
        float h, v;
    };
    // The offset from the centre is divided by the half width of 100: (200,150) gives -50 / 100 =
    // -0.5. (400,400) gives (2,2), which is longer than 1 and is scaled back to length 1, about
    // 0.7071 on each axis.
    const Case cases[] = {{{200, 200}, 0, 0},
                          {{300, 200}, 1, 0},
                          {{200, 150}, 0, -0.5f},
                          {{400, 400}, 0.70710677f, 0.70710677f}};
    // Pressing at the centre starts the drag with a zero offset and ties the later moves to this
    // pad, even the one to (400,400) outside it.
    events.pointerDown({200, 200});
    for (const auto& c : cases) {
        events.pointerMove(c.at);
        EXPECT_NEAR(stick.Horizontal(), c.h, 1e-5f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(stick.Vertical(), c.v, 1e-5f) << c.at.x << "," << c.at.y;
    }
    events.pointerUp({400, 400});
    EXPECT_EQ(stick.Horizontal(), 0.0f);
    EXPECT_EQ(stick.Vertical(), 0.0f);
}

TEST_F(Widgets, AJoystickStandsInForAPadStickOnTheInputAxes) {
    auto& events = world.service<EventSystem>();
    auto& input = world.service<input::Input>();
    events.setScreenSize({1000, 500});
    hm::core::SceneObject& root = canvas(scene, "Canvas");
    hm::core::SceneObject& pad = widget(scene, root, "Pad", {200, 200}, {200, 200});
    hm::core::SceneObject& knob = scene.createObject("Knob", &pad);
    auto& knobRect = knob.addComponent<RectTransform>();
    auto& stick = pad.addComponent<Joystick>();
    stick.horizontalAxis = "Horizontal";
    stick.verticalAxis = "Vertical";
    stick.handle = &knobRect;
    world.step(1.0f / 60.0f);

    events.pointerDown({200, 200});
    // The offset (100,-50) becomes (1,-0.5), whose length of 1.118 is scaled down to 1, leaving
    // about (0.894,-0.447).
    events.pointerMove({300, 150});
    world.step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), stick.Horizontal());
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), stick.Vertical());
    EXPECT_LT(input.getAxis("Vertical"), 0.0f);
    // The knob moves in pixels, so the axes are multiplied by the pad's half width of 100, giving
    // roughly (89.4,-44.7) here.
    EXPECT_NEAR(glm::length(knobRect.anchoredPosition - glm::vec2(stick.Horizontal(), stick.Vertical()) * 100.0f),
                0.0f, 1e-4f)
        << "the knob shows the offset";

    events.pointerUp({300, 150});
    world.step(1.0f / 60.0f);
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(knobRect.anchoredPosition, glm::vec2(0.0f));

    // Resting, it leaves the axes to the keyboard.
    input.pressKey("D");
    world.step(1.0f / 60.0f);
    world.step(1.0f / 60.0f);
    EXPECT_EQ(input.getAxis("Horizontal"), 1.0f);

    // Held when its canvas goes away: it lets go.
    input.releaseKey("D");
    events.pointerDown({200, 200});
    events.pointerMove({300, 200});
    world.step(1.0f / 60.0f);
    // An ASSERT, because the final check for 0 would mean nothing had the axis not risen first. D
    // is released by now, so the 1.0 comes from the stick.
    ASSERT_EQ(input.getAxis("Horizontal"), 1.0f);
    // Hides the canvas above the pad and sends no pointerUp, so the stick has to notice by itself
    // that it is no longer active.
    root.setActive(false);
    world.step(1.0f / 60.0f);
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
}

TEST_F(Widgets, AnInputButtonHoldsItsButtonWhileThePointerIsDown) {
    auto& events = world.service<EventSystem>();
    auto& input = world.service<input::Input>();
    events.setScreenSize({1000, 500});
    hm::core::SceneObject& root = canvas(scene, "Canvas");
    hm::core::SceneObject& jump = widget(scene, root, "Jump", {800, 200}, {100, 100});
    jump.addComponent<InputButton>().button = "Jump";
    world.step(1.0f / 60.0f);

    events.pointerDown({800, 200});
    world.step(1.0f / 60.0f);
    EXPECT_TRUE(input.getButtonDown("Jump"));
    // Five more frames separate the two queries: getButton stays true while held, whereas
    // getButtonDown holds just for the frame of the press.
    for (int i = 0; i < 5; ++i)
        world.step(1.0f / 60.0f);
    EXPECT_TRUE(input.getButton("Jump"));
    EXPECT_FALSE(input.getButtonDown("Jump"));
    events.pointerMove({100, 100}); // sliding off does not let go: the press belongs to the button
    events.pointerUp({100, 100});
    world.step(1.0f / 60.0f);
    EXPECT_TRUE(input.getButtonUp("Jump"));

    events.pointerDown({800, 200});
    world.step(1.0f / 60.0f);
    root.setActive(false);
    world.step(1.0f / 60.0f);
    EXPECT_FALSE(input.getButton("Jump")) << "a hidden button lets go";
}

TEST_F(Widgets, LocalizedTextFollowsTheCurrentLanguage) {
    auto& loc = world.service<Localization>();
    loc.addString("English", "play", "Play");
    loc.addString("Polish", "play", "Graj");
    hm::core::SceneObject& o = scene.createObject("Label");
    // Kept inactive while it is put together, so that key is already set when LocalizedText first
    // becomes active.
    o.setActive(false);
    auto& text = o.addComponent<Text>();
    o.addComponent<LocalizedText>().key = "play";
    o.setActive(true);
    EXPECT_EQ(text.text, "Play");
    loc.setLanguage("Polish");
    EXPECT_EQ(loc.currentLanguage(), "Polish");
    EXPECT_EQ(text.text, "Graj");
    // No German strings were added, yet the switch is accepted and the label falls back to its
    // key.
    loc.setLanguage("German");
    EXPECT_EQ(text.text, "play") << "a missing entry shows its key";
    loc.setLanguage("");
    EXPECT_EQ(loc.currentLanguage(), "German");
}

} // namespace
