/*
 * Drives the UI event system with pointer, gaze, submit and mouse input and checks which objects
 * react and in what order. The fixture builds two overlapping canvases whose widgets all write
 * "name:event" entries to one shared journal, so a single list shows the order across objects.
 * Calls made directly on the event system take effect at once, while input set on the input
 * service is turned into events by the next world step. Components that are destroyed also get a
 * step before the test relies on their absence.
 */
#include "engine/core/Reflection.hpp"
#include "engine/core/Scene.hpp"
#include "engine/input/Input.hpp"
#include "tests/engine/ui/UiFixture.hpp"

#include <gtest/gtest.h>

using namespace uitest;

// These staticType definitions are not inline, so a program may contain each of them only once; a
// second copy in another source file would break the link.
const reflect::TypeInfo& uitest::Spy::staticType() {
    static const auto info = reflect::TypeBuilder<Spy>("Spy").build();
    return info;
}
const reflect::TypeInfo& uitest::HoverOnly::staticType() {
    static const auto info = reflect::TypeBuilder<HoverOnly>("HoverOnly").build();
    return info;
}
// Operations are the methods that can be called by name, with "go", "level" and "ping" as the
// names to use.
const reflect::TypeInfo& uitest::Target::staticType() {
    static const auto info = reflect::TypeBuilder<Target>("Target")
                                 .operation("go", &Target::go)
                                 .operation("level", &Target::level)
                                 .operation("ping", &Target::ping)
                                 .build();
    return info;
}

namespace {

// Keeps the order of the hits, front-most first, so the tests can compare both membership and
// order.
std::vector<std::string> names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits)
        out.push_back(h.object->name());
    return out;
}

// Screen 1000 x 500. Canvas "Back" (order 0): Panel covering (100..500, 100..300) with two
// overlapping children A (left) and B (right, drawn later); Canvas "Front" (order 5): Popup over
// the overlap. A Label child of B has no raycast target.
class EventSystemTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and the two references below are
    // obtained from the world, so it has to stay first.
    hm::core::World world;
    hm::core::Scene& scene = world.openScene(std::make_unique<hm::core::Scene>("T"));
    EventSystem& events = world.service<EventSystem>();
    std::vector<std::string> journal;
    hm::core::SceneObject *back, *panel, *a, *b, *label, *front, *popup;

    void SetUp() override {
        registerTestTypes(world);
        events.setScreenSize({1000, 500});
        back = &canvas(scene, "Back", 0);
        // Position is the centre, so 300 with a width of 400 spans 100..500. The children are
        // placed from the Panel's corner: on screen A spans x 120..280, B 220..380 and the Label
        // 250..350. The Popup spans 250..270.
        panel = &widget(scene, *back, "Panel", {300, 200}, {400, 200});
        a = &widget(scene, *panel, "A", {100, 100}, {160, 100}); // panel-local: 20..180
        b = &widget(scene, *panel, "B", {200, 100}, {160, 100}); // 120..280, overlaps A on 120..180
        label = &widget(scene, *b, "Label", {80, 50}, {100, 40});
        label->getComponent<Image>()->raycastTarget = false;
        front = &canvas(scene, "Front", 5);
        popup = &widget(scene, *front, "Popup", {260, 200}, {20, 20});
        for (hm::core::SceneObject* o : {panel, a, b, label, popup})
            o->addComponent<Spy>().journal = &journal;
    }
};

// At x = 230 the point lies in both A (120..280) and B (220..380), and B wins because it is drawn
// later. At 260 the Popup joins in front; the Label covers that point too but must not appear.
TEST_F(EventSystemTest, RaycastOrdersFrontMostFirst) {
    struct Case {
        glm::vec2 at;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {{150, 200}, {"A", "Panel"}},
        {{230, 200}, {"B", "A", "Panel"}},          // B drawn after A
        {{260, 200}, {"Popup", "B", "A", "Panel"}}, // higher sorting order first
        {{350, 200}, {"B", "Panel"}},               // the Label is not a raycast target
        {{450, 200}, {"Panel"}},
        {{600, 200}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(events.raycastAll(c.at)), c.hits) << "at " << c.at.x << "," << c.at.y;

    popup->setActive(false);
    EXPECT_EQ(names(events.raycastAll({260, 200})), (std::vector<std::string>{"B", "A", "Panel"}))
        << "inactive elements are not hit";
}

// A hover covers the object under the pointer and its ancestors. On a move only the difference
// between the old and new chains is reported, exits before enters.
TEST_F(EventSystemTest, EnterAndExitFollowTheHoveredChainDeepestFirst) {
    events.pointerMove({150, 200}); // over A
    EXPECT_EQ(journal, (std::vector<std::string>{"A:enter", "Panel:enter"}));
    journal.clear();
    events.pointerMove({230, 200}); // onto B: the shared Panel neither exits nor re-enters
    EXPECT_EQ(journal, (std::vector<std::string>{"A:exit", "B:enter"}));
    journal.clear();
    events.pointerMove({235, 200}); // still B: nothing
    EXPECT_TRUE(journal.empty());
    // x = 600 is beyond the Panel's right edge at 500, so the whole chain is left, child before
    // parent.
    events.pointerMove({600, 200});
    EXPECT_EQ(journal, (std::vector<std::string>{"B:exit", "Panel:exit"}));
}

// With their spies removed, A and B no longer handle presses, so a press on A has to travel up to
// the Panel.
TEST_F(EventSystemTest, ClickGoesToTheNearestHandlerAndNeedsTheUpOnTheSameObject) {
    // Only the Panel handles down/up/click; A merely watches hovering.
    for (hm::core::SceneObject* o : {a, b})
        world.destroy(*o->getComponent<Spy>());
    world.step(0.01f);
    a->addComponent<HoverOnly>().journal = &journal;
    journal.clear();

    // No move comes first, yet the enters are expected: pressing at a new position updates the
    // hover before the down is delivered.
    events.pointerDown({150, 200}, 0);
    events.pointerUp({150, 200}, 0);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"A:enter", "Panel:enter", "Panel:down", "Panel:up", "Panel:click"}));

    journal.clear();
    popup->getComponent<Spy>()->journal = nullptr;
    // The press belongs to the Popup, while the release finds the Panel as the nearest click
    // handler above A. The two differ, so there is no click. Other entries, such as hover changes,
    // are allowed.
    events.pointerDown({260, 200}, 0); // on the Popup
    events.pointerUp({150, 200}, 0);   // released over A: a different click handler
    for (const auto& j : journal)
        EXPECT_NE(j, "Panel:click");
}

// Submit starts at the given object and climbs until it meets an enabled handler. With B's spy
// gone the Label answers first; once its spy is removed too, the search passes B and ends at the
// Panel.
TEST_F(EventSystemTest, SubmitReachesTheNearestSubmitHandler) {
    world.destroy(*b->getComponent<Spy>());
    world.step(0.01f);
    journal.clear();
    EXPECT_TRUE(events.submit(*label)) << "Label has its own spy";
    world.destroy(*label->getComponent<Spy>());
    world.step(0.01f);
    EXPECT_TRUE(events.submit(*label));
    EXPECT_EQ(journal, (std::vector<std::string>{"Label:submit", "Panel:submit"}));
    panel->getComponent<Spy>()->setEnabled(false);
    EXPECT_FALSE(events.submit(*label)) << "disabled handlers are skipped";
}

// The gaze keeps a hover chain of its own. The Panel gets an enter although the pointer is already
// over it, and setting the same target twice reports nothing the second time.
TEST_F(EventSystemTest, GazeHoversOnItsOwnBesideThePointer) {
    events.pointerMove({230, 200}); // the pointer rests on B
    journal.clear();
    events.setGazeTarget(a);
    events.setGazeTarget(a);
    events.setGazeTarget(b);
    events.setGazeTarget(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"A:enter", "Panel:enter", "A:exit", "B:enter", "B:exit",
                                                 "Panel:exit"}));
    EXPECT_EQ(events.hovered(), b) << "the pointer's hover is untouched";
}

// The click supplies its own enter and exit around the press, so hover effects do not stay on
// after a tap made from code.
TEST_F(EventSystemTest, SyntheticClickIsAWholeTap) {
    events.click(*b);
    EXPECT_EQ(journal, (std::vector<std::string>{"B:enter", "Panel:enter", "B:down", "B:up", "B:click",
                                                 "B:exit", "Panel:exit"}));
}

// Each change of input is followed by a step, as one step turns the current state into events.
// (360, 210) is still inside B, so the release lands on the pressed object and the click follows
// even after a drag.
TEST_F(EventSystemTest, InputMouseDrivesThePointer) {
    auto& input = world.service<input::Input>();
    input.setMousePosition({350, 200});
    world.step(0.01f);
    input.pressMouseButton(0);
    world.step(0.01f);
    input.setMousePosition({360, 210});
    world.step(0.01f);
    input.releaseMouseButton(0);
    world.step(0.01f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"B:enter", "Panel:enter", "B:down", "B:drag", "B:up", "B:click"}));
}

TEST_F(EventSystemTest, WorldSpaceCanvasesAndTargetsSortByDistanceBehindScreenSpace) {
    // The Panel's right edge is at x = 500, exactly where the ray below is cast, so it is switched
    // off to keep it out of the result.
    panel->setActive(false);
    hm::core::SceneObject& cam = scene.createObject("Main Camera");
    cam.setTag("MainCamera"); // at the origin looking down +Z
    hm::core::SceneObject& near = scene.createObject("NearBox");
    near.transform().localPosition = {0, 0, 5};
    near.addComponent<PointerTarget>();
    hm::core::SceneObject& wc = scene.createObject("WorldCanvas");
    wc.transform().localPosition = {0, 0, 10};
    wc.addComponent<Canvas>().renderMode = RenderMode::WorldSpace;
    wc.addComponent<RectTransform>().sizeDelta = {4, 4};
    hm::core::SceneObject& card = scene.createObject("Card", &wc);
    card.addComponent<RectTransform>().sizeDelta = {2, 2};
    card.addComponent<Image>();
    hm::core::SceneObject& farBox = scene.createObject("FarBox");
    farBox.transform().localPosition = {0, 0, 20};
    farBox.addComponent<PointerTarget>().size = {3, 3, 3};
    hm::core::SceneObject& overlay = widget(scene, *back, "Overlay", {500, 250}, {10, 10});

    auto hits = events.raycastAll({500, 250}); // screen centre
    // The Overlay belongs to a screen-space canvas and comes first whatever the distances are; the
    // rest follow from near to far. "WorldCanvas" itself is not listed, only the Card that carries
    // an Image.
    EXPECT_EQ(names(hits), (std::vector<std::string>{"Overlay", "NearBox", "Card", "FarBox"}));
    ASSERT_EQ(hits.size(), 4u);
    // The box is centred at z = 5 and the ray meets its front face half a unit earlier, at 4.5.
    // The Card is flat, so its distance is the full 10.
    EXPECT_NEAR(hits[1].distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[2].distance, 10.0f, 1e-4f);

    overlay.setActive(false);
    near.setActive(false);
    // After half a turn the Card and FarBox are behind the camera, and objects behind it must not
    // be hit.
    cam.transform().setEulerAngles({0, 180, 0}); // looking away
    EXPECT_TRUE(events.raycastAll({500, 250}).empty());
}

} // namespace
