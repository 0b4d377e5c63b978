// Operating UI by looking: the EyeRaycaster's dwell, activation and indicator, and the
// self-timed GazeButton, alone and driven by the XR layer's gaze pointer.

#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Selectable.hpp"
#include "game/frontend/EyeRaycaster.hpp"
#include "game/frontend/GazeButton.hpp"
#include "tests/game/frontend/FrontendFixture.hpp"

namespace hm::test {
namespace {

using game::frontend::EyeRaycaster;
using game::frontend::GazeButton;

/// What the controls did: "press A", and "A:enter" / "A:exit" for pointer events on a spied object.
class GazeJournal : public core::Behaviour, public ui::PointerEnterHandler, public ui::PointerExitHandler {
    HM_COMPONENT(GazeJournal)
public:
    // The journal needs no hooks; it acts when an operation or a pointer event reaches it.
    GazeJournal() { setHooks(None); }
    // The scene loader creates these components, so a test cannot hand them its list directly.
    // They share this pointer instead. It does not own the list, and it must be set before the
    // first press or pointer event, which write through it unchecked.
    static inline std::vector<std::string>* lines = nullptr;
    // The text comes from the "arg" of the scene's binding, which is how one journal object can
    // tell the buttons apart.
    void press(std::string what) { lines->push_back("press " + what); }
    // Prefixed with the object's own name. In the panel scene A alone carries a journal, so enters
    // and exits on B leave no line.
    void onPointerEnter(const ui::PointerEvent&) override { lines->push_back(object().name() + ":enter"); }
    void onPointerExit(const ui::PointerEvent&) override { lines->push_back(object().name() + ":exit"); }
};

// Built once, on the first call. The operation name "press" is what the "method" entries in the
// scenes refer to.
const reflect::TypeInfo& GazeJournal::staticType() {
    static const auto info =
        reflect::TypeBuilder<GazeJournal>("GazeJournal").operation("press", &GazeJournal::press).build();
    return info;
}

// The eye at the origin looking down +Z; a world-space panel 3 m ahead holds buttons A (yaw
// about -18.4 degrees) and B (+18.4), a slider straight below the middle and a label above it that
// nothing reacts to. The indicator's fill and centre stay out of ray casts.
const char* kPanel = R"({
  "scene": "Gaze",
  "objects": [
    { "name": "Main Camera", "tag": "MainCamera" },
    { "id": "log", "name": "Journal", "components": [ { "type": "GazeJournal" } ] },
    { "name": "Indicator",
      "components": [ { "type": "EyeRaycaster", "fields": {
          "loadingTime": 1, "sliderIncrement": 0.1, "activeColor": [1, 0, 0, 1] } } ],
      "children": [
        { "name": "IndicatorFill", "components": [ { "type": "RectTransform" },
                                                   { "type": "RawImage", "fields": { "raycastTarget": false } } ] },
        { "name": "Center", "components": [ { "type": "RawImage", "fields": { "raycastTarget": false } } ] } ] },
    { "name": "Panel", "position": [0, 0, 3],
      "components": [ { "type": "Canvas", "fields": { "renderMode": 1 } },
                      { "type": "RectTransform", "fields": { "sizeDelta": [4, 3] } } ],
      "children": [
        { "name": "A", "components": [
            { "type": "RectTransform", "fields": { "anchoredPosition": [-1, 0], "sizeDelta": [0.6, 0.6] } },
            { "type": "Image" }, { "type": "GazeJournal" },
            { "type": "Button", "fields": { "onClick": [ { "target": "@log/GazeJournal", "method": "press", "arg": "A" } ] } } ] },
        { "name": "B", "components": [
            { "type": "RectTransform", "fields": { "anchoredPosition": [1, 0], "sizeDelta": [0.6, 0.6] } },
            { "type": "Image" },
            { "type": "Button", "fields": { "onClick": [ { "target": "@log/GazeJournal", "method": "press", "arg": "B" } ] } } ] },
        { "name": "Volume", "components": [
            { "type": "RectTransform", "fields": { "anchoredPosition": [0, -1], "sizeDelta": [1, 0.3] } },
            { "type": "Image" }, { "type": "Slider", "fields": { "value": 0.95 } } ] },
        { "name": "Label", "components": [
            { "type": "RectTransform", "fields": { "anchoredPosition": [0, 1], "sizeDelta": [1, 0.3] } },
            { "type": "Image" } ] } ] }
  ]
})";

class EyeRaycasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The type has to be known before the scene opens, since the JSON names it. The list is
        // set first too, so that no event can find the pointer null.
        w.world.types().add<GazeJournal>();
        GazeJournal::lines = &journal;
        w.open(kPanel);
    }
    // The list is a member and ends with the fixture, while the static pointer lives on; clearing
    // it keeps the next test from writing to a dead vector.
    void TearDown() override { GazeJournal::lines = nullptr; }
    /// Turns the eye: yaw right, pitch down, degrees.
    void aim(float yaw, float pitch = 0.0f) {
        // Pitch turns about x and yaw about y. Positive pitch looks down, so the label above the
        // middle needs a negative one.
        w.object("Main Camera").transform().setLocalEulerAngles({pitch, yaw, 0.0f});
    }
    // The targets lie 1 m off the middle on a panel 3 m ahead, and atan(1/3) is about 18.43
    // degrees.
    static constexpr float kA = -18.43f, kB = 18.43f, kDown = 18.43f;
    /// Steps `frames` frames and returns the presses in them.
    std::vector<std::string> pressesOver(int frames) {
        // Each entry starts with the frame number counted from 1, so "9 press A" checks the moment
        // as well as the press. The journal is emptied before each frame, which discards earlier
        // lines, and enter and exit lines are left out.
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            journal.clear();
            w.step();
            for (const auto& l : journal)
                if (l.starts_with("press")) out.push_back(std::to_string(i + 1) + " " + l);
        }
        return out;
    }
    EyeRaycaster& eye() { return w.component<EyeRaycaster>("Indicator"); }

    FrontendWorld w;
    std::vector<std::string> journal;
};

TEST_F(EyeRaycasterTest, OnePressPerDwellAndAnotherOnlyAfterLookingAwayAndBack) {
    aim(kA);
    // 8 frames of 1/8 s after the first sight: exactly the loading time.
    EXPECT_EQ(pressesOver(9), std::vector<std::string>{"9 press A"});
    // Forty frames are five times the loading time, long enough for a repeat to show.
    EXPECT_TRUE(pressesOver(40).empty()) << "the gaze stays: no second press";
    aim(90.0f); // at nothing
    // One frame has to run while the eye looks at nothing; without it the raycaster would not
    // notice that the gaze had left, and A would still count as done.
    w.step();
    aim(kA);
    EXPECT_EQ(pressesOver(9), std::vector<std::string>{"9 press A"}) << "a whole new dwell";
}

TEST_F(EyeRaycasterTest, MovingStraightToAnotherButtonRestartsTheDwell) {
    aim(kA);
    // The first sight plus four frames: half of the dwell is done when the gaze moves.
    EXPECT_TRUE(pressesOver(5).empty());
    aim(kB);
    // Had the half dwell on A been carried over, B would be pressed before frame 9. The three
    // extra frames show that a single press follows.
    EXPECT_EQ(pressesOver(12), std::vector<std::string>{"9 press B"});
}

// One activation adds 0.1 to the slider. From 0.95 that would give 1.05, so it stops at 1; from
// full the next one goes to 0, and the one after that to 0.1.
TEST_F(EyeRaycasterTest, ASliderStepsEveryDwellThenSnapsToFullThenWraps) {
    auto& slider = w.component<ui::Slider>("Volume");
    ASSERT_FLOAT_EQ(slider.normalizedValue(), 0.95f);
    aim(0.0f, kDown);
    // Nine frames for the first activation, one of them the first sight. The later ones take
    // eight, because the target has not changed and the new dwell begins at the activation itself.
    w.step(9);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 1.0f);
    EXPECT_EQ(eye().lastActivatedTarget.get(), nullptr) << "a slider is never done";
    w.step(8);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.0f);
    w.step(8);
    EXPECT_NEAR(slider.normalizedValue(), 0.1f, 1e-6f);
}

TEST_F(EyeRaycasterTest, TheIndicatorGrowsDuringTheDwellFadesAfterAndResetsOnNothing) {
    // The helpers look the objects up on each call, so they report the state after the latest
    // frame.
    auto fillScale = [&] { return w.object("IndicatorFill").transform().localScale.x; };
    auto fillColor = [&] { return w.object("IndicatorFill").getComponent<ui::RawImage>()->color; };
    auto centerColor = [&] { return w.object("Center").getComponent<ui::RawImage>()->color; };
    // Starting on nothing gives a known empty indicator, so the changes seen afterwards come from
    // the gaze on A.
    aim(90.0f);
    w.step();
    EXPECT_FLOAT_EQ(fillScale(), 0.0f);
    EXPECT_EQ(centerColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f)) << "gray";

    aim(kA);
    w.step(); // first sight: a white fill and the active colour in the centre
    EXPECT_EQ(fillColor(), glm::vec4(1.0f));
    EXPECT_EQ(centerColor(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    w.step(4); // half the dwell, on the straight default curve
    EXPECT_FLOAT_EQ(eye().progress, 0.5f);
    EXPECT_FLOAT_EQ(fillScale(), 0.5f);
    // The active colour (1, 0, 0, 1) times the progress 0.5, alpha included. The centre is gray
    // again: it showed the active colour for the first sight alone.
    EXPECT_EQ(fillColor(), glm::vec4(0.5f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(centerColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    w.step(4); // pressed: full
    EXPECT_FLOAT_EQ(fillScale(), 1.0f);
    w.step(2); // a quarter of the dwell after: half faded, the scale left as it was
    // After the press the progress runs backwards at double speed: 0.25 s of a 1 s dwell takes it
    // from 1 to 0.5. The fill is now white times that value, not the active colour.
    EXPECT_FLOAT_EQ(eye().progress, 0.5f);
    EXPECT_FLOAT_EQ(fillScale(), 1.0f);
    EXPECT_EQ(fillColor(), glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));

    // Looking away clears the scale and the target in one frame, without waiting for the fade to
    // finish.
    aim(90.0f);
    w.step();
    EXPECT_FLOAT_EQ(fillScale(), 0.0f);
    EXPECT_EQ(centerColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(eye().target.get(), nullptr);
}

TEST_F(EyeRaycasterTest, TheCurveShapesTheIndicator) {
    eye().curve = core::EasingCurve::easeInOut();
    aim(kA);
    w.step(3); // a quarter of the dwell
    // The progress itself stays linear; the curve is applied just to the scale. At t = 0.25,
    // ease-in-out gives 3t² - 2t³ = 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(eye().progress, 0.25f);
    EXPECT_NEAR(w.object("IndicatorFill").transform().localScale.x, 0.15625f, 1e-6f);
}

TEST_F(EyeRaycasterTest, ASelectableHearsEnterWhileDwellingAndExitOnceActivated) {
    aim(kA);
    // Frames 1 to 8 send an enter. Frame 9 activates A and sends neither event, so the exits begin
    // with frame 10.
    w.step(9);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A:enter"), 8) << "every frame of the dwell";
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A:exit"), 0);
    journal.clear();
    w.step(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"A:exit", "A:exit", "A:exit"}))
        << "every frame, still gazed";
    journal.clear();
    aim(kB);
    w.step();
    // The single exit belongs to the change of target. B gets its own events, but it has no
    // journal to record them.
    EXPECT_EQ(journal, std::vector<std::string>{"A:exit"}) << "and once more as the gaze leaves";
}

// The label has an image, so the ray hits it and the dwell runs to its end. It is then marked as
// activated like a button, although nothing was there to take the submit.
TEST_F(EyeRaycasterTest, DwellingOnWhatTakesNoSubmitDoesNothing) {
    aim(0.0f, -kDown); // the label
    EXPECT_TRUE(pressesOver(20).empty());
    EXPECT_EQ(eye().lastActivatedTarget.get(), &w.object("Label"));
}

TEST_F(EyeRaycasterTest, WithAnEyeTextureTheRayLeavesFromItsCentre) {
    w.xr().loadDevice("cardboard");
    // The eye texture has its size after this frame. The camera still looks straight ahead,
    // between the buttons, so no dwell starts before aim().
    w.step();
    ASSERT_EQ(w.xr().eyeTextureWidth(), xr::XrDevice::kCardboardEyeWidth);
    // The same yaw and frame count as without a device: a ray taken from another point of the
    // texture would miss B or arrive late.
    aim(kB);
    EXPECT_EQ(pressesOver(9), std::vector<std::string>{"9 press B"});
}

TEST(EyeRaycaster, RefusesADwellOfNoTime) {
    FrontendWorld w;
    // buildScene is called directly because the fixture's open() expects success and then uses the
    // scene. The refusal comes back as an error value, and the check asks for the path of the
    // offending field, not for the exact wording.
    auto built = scene::buildScene(w.world, R"({ "scene": "Bad", "objects": [ { "name": "Indicator",
        "components": [ { "type": "EyeRaycaster", "fields": { "loadingTime": 0 } } ] } ] })",
                                   "Bad.scene.json");
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().find("/objects/0/components/0/fields/loadingTime"), std::string::npos)
        << built.error();
}

// ---- GazeButton ------------------------------------------------------------------------------

const char* kGazeButtons = R"({
  "scene": "Buttons",
  "assets": { "material:Idle": { "color": [0.2, 0.2, 0.2, 1] }, "material:Lit": { "color": [1, 1, 1, 1] } },
  "objects": [
    { "id": "log", "name": "Journal", "components": [ { "type": "GazeJournal" } ] },
    { "id": "gb", "name": "GB",
      "components": [ { "type": "MeshRenderer", "fields": { "materials": ["material:Idle"] } },
                      { "type": "GazeButton", "fields": {
                          "imgCircle": "@fill/Image", "totalTime": 2, "materialHover": true,
                          "inactiveMaterial": "material:Idle", "gazedAtMaterial": "material:Lit",
                          "GazeClick": [ { "target": "@log/GazeJournal", "method": "press", "arg": "GB" } ] } } ],
      "children": [ { "id": "fill", "name": "Fill", "components": [ { "type": "Image", "fields": { "fillAmount": 0 } } ] } ] }
  ]
})";

class GazeButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.world.types().add<GazeJournal>();
        GazeJournal::lines = &journal;
        w.open(kGazeButtons);
        // One frame runs before each test body, so GazeOn reaches a button that has already been
        // through a frame.
        w.step();
    }
    void TearDown() override { GazeJournal::lines = nullptr; }
    GazeButton& button() { return w.component<GazeButton>("GB"); }
    float fill() { return w.component<ui::Image>("Fill").fillAmount(); }
    long clicks() { return std::count(journal.begin(), journal.end(), "press GB"); }

    FrontendWorld w;
    std::vector<std::string> journal;
};

TEST_F(GazeButtonTest, ClicksEveryFramePastItsTimeUntilTheGazeLeaves) {
    button().GazeOn();
    // Sixteen frames of 1/8 s add up to exactly 2.0 without rounding. The fill is complete at that
    // point, but a click needs the timer to be greater than totalTime, so frame 17 brings the
    // first.
    w.step(16); // 2.0 s: not yet past
    EXPECT_EQ(clicks(), 0);
    EXPECT_FLOAT_EQ(fill(), 1.0f);
    w.step(4); // 2.5 s
    EXPECT_EQ(clicks(), 4) << "each frame after the 2-second mark";
    // GazeOff resets the timer and the fill at once, before another frame runs.
    button().GazeOff();
    EXPECT_FLOAT_EQ(fill(), 0.0f);
    EXPECT_FLOAT_EQ(button().gazeTimer, 0.0f);
    w.step(10);
    EXPECT_EQ(clicks(), 4);
}

// Hiding the button stops the clicks but keeps both the gaze and the timer. The timer stands at
// 2.125 s when the object goes away, so it is already past 2 s when it returns.
TEST_F(GazeButtonTest, HiddenPastItsTimeItClicksInItsFirstFrameBack) {
    button().GazeOn();
    w.step(17);
    EXPECT_EQ(clicks(), 1);
    w.object("GB").setActive(false);
    w.step(5);
    EXPECT_EQ(clicks(), 1);
    w.object("GB").setActive(true);
    w.step();
    EXPECT_EQ(clicks(), 2);
}

TEST_F(GazeButtonTest, GazingSwapsTheMaterialWhenBothAreGiven) {
    auto& renderer = w.component<render::MeshRenderer>("GB");
    EXPECT_EQ(renderer.sharedMaterial()->name, "Idle");
    // The material changes within the call, so no frame is needed before the check.
    button().GazeOn();
    EXPECT_EQ(renderer.sharedMaterial()->name, "Lit");
    button().GazeOff();
    EXPECT_EQ(renderer.sharedMaterial()->name, "Idle");
    // The button is back on Idle at this point, so staying there shows that GazeOn left the
    // renderer alone.
    button().gazedAtMaterial = nullptr;
    button().GazeOn();
    EXPECT_EQ(renderer.sharedMaterial()->name, "Idle") << "skipped without both materials";
}

// The XR layer's gaze pointer raises enter and exit on a world object with a collider; the
// scene binds them to GazeOn and GazeOff, and a GazeOff after the click makes it one per dwell.
TEST(GazeButtonByGaze, TheGazePointerDrivesAButtonOnAWorldObject) {
    FrontendWorld w;
    std::vector<std::string> journal;
    // This test has no fixture, so it registers the journal type and sets the shared pointer
    // itself, again before the scene opens.
    w.world.types().add<GazeJournal>();
    GazeJournal::lines = &journal;
    w.open(R"({
      "scene": "Box",
      "objects": [
        { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "GazePointer" } ] },
        { "id": "log", "name": "Journal", "components": [ { "type": "GazeJournal" } ] },
        { "id": "box", "name": "FlatMenuSign", "position": [0, 0, 4],
          "components": [
            { "type": "BoxCollider" },
            { "type": "EventTrigger", "fields": {
                "pointerEnter": [ { "target": "@box/GazeButton", "method": "GazeOn" } ],
                "pointerExit": [ { "target": "@box/GazeButton", "method": "GazeOff" } ] } },
            { "type": "GazeButton", "fields": { "totalTime": 1, "imgCircle": "@ring/Image", "GazeClick": [
                { "target": "@log/GazeJournal", "method": "press", "arg": "sign" },
                { "target": "@box/GazeButton", "method": "GazeOff" } ] } } ],
          "children": [ { "id": "ring", "name": "Ring", "components": [ { "type": "Image" } ] } ] }
      ]
    })");
    // The sign is straight ahead. Starting 60 degrees aside makes the later turn a real enter
    // event, and the check below proves that nothing was gazed at before it.
    w.xr().setHeadPose({0.0f, 60.0f, 0.0f}); // looking away
    w.step(4);
    EXPECT_FALSE(w.component<GazeButton>("FlatMenuSign").gazed());
    w.xr().setHeadPose({0.0f, 0.0f, 0.0f});
    // The timer must exceed 1 s, which takes nine frames of 1/8 s, so ten are enough for one
    // click. The GazeOff bound after the press then ends the gaze, and with the pointer still
    // resting on the sign no new enter comes to restart it.
    w.step(10);
    EXPECT_EQ(journal, std::vector<std::string>{"press sign"}) << "one press, though the gaze stays";
    w.xr().setHeadPose({0.0f, 60.0f, 0.0f});
    // The pointer needs this frame to see that the gaze has left; otherwise turning back would
    // raise no new enter and the second press would not come.
    w.step();
    w.xr().setHeadPose({0.0f, 0.0f, 0.0f});
    w.step(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"press sign", "press sign"})) << "again after looking back";
    // The list is local to this test, so the static pointer must not outlive it.
    GazeJournal::lines = nullptr;
}

} // namespace
} // namespace hm::test
