// Pins the frame order and the lifecycle hooks every game component relies on.

#include "tests/engine/core/Spy.hpp"

#include <gtest/gtest.h>

using namespace hm;
using hm::test::Spy;

namespace {

struct Fixture {
    std::vector<std::string> journal; // outlives the world: closing it still records hooks
    core::World world;
    core::Scene* scene = nullptr;

    // The World owns the scene; the fixture only keeps a pointer to it.
    Fixture() { scene = &world.openScene(std::make_unique<core::Scene>("Test")); }

    // Label and journal are set before the component is added, because on an active object
    // addComponent runs the create and activate hooks at once and they already write to the
    // journal.
    Spy& spyOn(core::SceneObject& o, std::string label) {
        auto s = std::make_unique<Spy>();
        s->label = std::move(label);
        s->journal = &journal;
        return static_cast<Spy&>(o.addComponent(std::move(s)));
    }
    // Hands over the lines and leaves the journal empty, so each check sees only what happened
    // since the last one.
    std::vector<std::string> take() { return std::exchange(journal, {}); }
};

using Lines = std::vector<std::string>;

} // namespace

TEST(Lifecycle, CreateAndActivateAtOnceStartBeforeFirstUpdate) {
    Fixture f;
    auto& o = f.scene->createObject("A");
    f.spyOn(o, "a");
    EXPECT_EQ(f.take(), (Lines{"a.create", "a.activate"}));
    // A frame of 0.02 s holds one physics step here, and start comes even before that. The next
    // frame shows that start runs only once.
    f.world.step(0.02f);
    EXPECT_EQ(f.take(), (Lines{"a.start", "a.physics", "a.update", "a.late"}));
    f.world.step(0.02f);
    EXPECT_EQ(f.take(), (Lines{"a.physics", "a.update", "a.late"}));
}

TEST(Lifecycle, InactiveObjectGetsNoHooksUntilActivated) {
    Fixture f;
    auto& o = f.scene->createObject("A");
    // Switched off before the spy is added; otherwise create and activate would run right away.
    o.setActive(false);
    f.spyOn(o, "a");
    f.world.step(1 / 60.0f);
    EXPECT_TRUE(f.take().empty());
    o.setActive(true);
    EXPECT_EQ(f.take(), (Lines{"a.create", "a.activate"}));
    // Going off and on again repeats deactivate and activate, but create has had its one turn.
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(f.take(), (Lines{"a.deactivate", "a.activate"}));
    f.world.step(1 / 60.0f);
    // Only the first line is compared, since whether a physics step falls into a frame of 1/60 s
    // depends on the fixed step.
    EXPECT_EQ(f.take().front(), "a.start");
}

TEST(Lifecycle, DisabledBehaviourIsCreatedButNotActivated) {
    Fixture f;
    auto& o = f.scene->createObject("A");
    // With the object inactive, the behaviour can be disabled before any hook has run. Create then
    // needs only an active object, while activate needs an enabled behaviour as well.
    o.setActive(false);
    auto& s = f.spyOn(o, "a");
    s.setEnabled(false);
    o.setActive(true);
    EXPECT_EQ(f.take(), (Lines{"a.create"}));
    f.world.step(1 / 60.0f);
    EXPECT_TRUE(f.take().empty());
    s.setEnabled(true);
    EXPECT_EQ(f.take(), (Lines{"a.activate"}));
}

TEST(Lifecycle, ParentDeactivationReachesChildren) {
    Fixture f;
    auto& parent = f.scene->createObject("P");
    auto& child = f.scene->createObject("C", &parent);
    f.spyOn(child, "c");
    f.take();
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag is untouched; only the state that takes its parents into account has
    // changed.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(f.take(), (Lines{"c.deactivate"}));
    // Already inactive through its parent, so this brings no second deactivate; its effect shows
    // when the parent comes back.
    child.setActive(false);
    parent.setActive(true);
    EXPECT_TRUE(f.take().empty()) << "a child inactive by itself stays inactive";
}

TEST(Lifecycle, PassesRunInCreationOrder) {
    Fixture f;
    auto& a = f.scene->createObject("A");
    auto& b = f.scene->createObject("B");
    // The spies are added in the opposite order to their objects, which shows that the passes
    // follow the order of the components.
    f.spyOn(b, "b");
    f.spyOn(a, "a");
    b.setActive(false);
    b.setActive(true); // re-activation must not move b behind a
    // A frame of zero length has no physics step, and this first one also gets the start hooks out
    // of the way.
    f.world.step(0.0f);
    f.take();
    f.world.step(0.0f);
    EXPECT_EQ(f.take(), (Lines{"b.update", "a.update", "b.late", "a.late"}));
}

TEST(Lifecycle, DestroyTakesEffectAtEndOfFrame) {
    Fixture f;
    auto& o = f.scene->createObject("A");
    auto& s = f.spyOn(o, "a");
    core::Ref<core::SceneObject> ref(o);
    core::Ref<Spy> spyRef(s);
    f.world.step(0.0f);
    f.take();
    f.world.destroy(o);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    f.world.step(0.0f);
    // The object still gets its update and late hooks in the frame that removes it; the teardown
    // follows them.
    EXPECT_EQ(f.take(), (Lines{"a.update", "a.late", "a.deactivate", "a.destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(spyRef);
}

TEST(Lifecycle, DelayedDestroyWaitsGameTime) {
    Fixture f;
    auto& o = f.scene->createObject("A");
    core::Ref<core::SceneObject> ref(o);
    f.world.destroy(o, 5.0f);
    // 5 s are 300 frames of 1/60 s. After 299 of them some 4.98 s have passed and the object must
    // still be there.
    for (int i = 0; i < 299; ++i)
        f.world.step(1 / 60.0f);
    EXPECT_TRUE(ref);
    f.world.step(1 / 60.0f);
    EXPECT_FALSE(ref) << "gone in the frame 5 s of game time later";
}

TEST(Lifecycle, PhysicsStepsFollowTheFixedStep) {
    // Declared before the World, so it is destroyed after it and can still take hooks recorded at
    // closing.
    std::vector<std::string> journal;
    core::World world(core::World::Settings{.seed = 1, .fixedDeltaTime = 0.02f});
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& o = scene.createObject("A");
    auto spy = std::make_unique<Spy>();
    spy->journal = &journal;
    // Asks for the physics hook alone, so the journal holds few other lines to skip when counting.
    spy->setHooks(core::Behaviour::PhysicsStep);
    o.addComponent(std::move(spy));
    int total = 0;
    // A frame is shorter than a physics step, so 10 of the 60 frames go without one; the time left
    // over must carry on, or the total would fall short of 50.
    for (int i = 0; i < 60; ++i) {
        world.step(1 / 60.0f);
    }
    for (auto& l : journal)
        total += l == "spy.physics";
    EXPECT_EQ(total, 50) << "one second of frames is 50 steps of 0.02 s";
}

TEST(Lifecycle, StartRunsForObjectActivatedDuringUpdateInNextFrame) {
    Fixture f;
    auto& later = f.scene->createObject("Later");
    later.setActive(false);
    f.spyOn(later, "l");
    // Is given no journal, so only the hooks of "l" show up in the lines compared below.
    struct Activator : Spy {
        core::SceneObject* target = nullptr;
        void onUpdate() override {
            if (target) target->setActive(true);
            // Cleared after use, so the activation happens in one frame only.
            target = nullptr;
        }
    };
    f.world.step(0.0f);
    f.take();
    auto act = std::make_unique<Activator>();
    act->target = &later;
    f.scene->createObject("Act").addComponent(std::move(act));
    f.world.step(0.0f);
    EXPECT_EQ(f.take(), (Lines{"l.create", "l.activate"})) << "no update before its start";
    f.world.step(0.0f);
    EXPECT_EQ(f.take(), (Lines{"l.start", "l.update", "l.late"}));
}

namespace {
// A spy that keeps one routine waiting for good; the routine's frame records when it is freed.
struct WaitingSpy : Spy {
    // Lives inside the coroutine's frame, so its destructor runs when that frame is freed. It
    // writes through its owner, which therefore has to be alive at that point.
    struct EndMark {
        WaitingSpy* owner;
        ~EndMark() { owner->record("routine ended"); }
    };
    core::Routine waitForever() {
        EndMark mark{this};
        // The condition never holds, so the routine can't finish by itself and the mark is
        // recorded only by a teardown.
        co_await core::waitUntil([] { return false; });
    }
    void onStart() override {
        // The base hook is called as well, so that overriding it doesn't lose what Spy does at
        // start.
        Spy::onStart();
        startRoutine(waitForever());
    }
};

WaitingSpy& waitingSpyOn(Fixture& f, core::SceneObject& o, std::string label) {
    auto s = std::make_unique<WaitingSpy>();
    s->label = std::move(label);
    s->journal = &f.journal;
    return static_cast<WaitingSpy&>(o.addComponent(std::move(s)));
}
} // namespace

// Whichever way a behaviour's life ends, it ends in one order: its routines are freed before any
// hook runs, then onDeactivate, then onDestroy; and nothing of it is left to reach.
TEST(Lifecycle, EveryTeardownPathEndsABehaviourInOneOrder) {
    struct Case {
        const char* path;
        std::function<void(Fixture&, core::SceneObject&, Spy&)> end;
    };
    const std::vector<Case> cases = {
        {"object destroy", [](Fixture& f, core::SceneObject& o, Spy&) { f.world.destroy(o); }},
        {"component destroy", [](Fixture& f, core::SceneObject&, Spy& s) { f.world.destroy(s); }},
        {"scene close", [](Fixture& f, core::SceneObject&, Spy&) { f.world.unloadScene("Test"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Fixture f;
        auto& o = f.scene->createObject("A");
        auto& s = waitingSpyOn(f, o, "a");
        const core::Ref<Spy> ref(s);
        // The routine begins in onStart, so one frame has to pass before there is anything to tear
        // down.
        f.world.step(0.0f);
        ASSERT_EQ(s.runningRoutines(), 1u);
        f.take();
        // All three ways only ask for the end; it comes at the close of the next frame, after
        // update and late.
        c.end(f, o, s);
        f.world.step(0.0f);
        EXPECT_EQ(f.take(), (Lines{"a.update", "a.late", "a.routine ended", "a.deactivate", "a.destroy"}));
        EXPECT_FALSE(ref);
    }
}

// A whole tree (or scene) goes pass by pass: every routine of it first, then every onDeactivate,
// then every onDestroy, so no hook ever runs while another behaviour of the tree can still resume.
TEST(Lifecycle, TearingDownATreeFreesEveryRoutineBeforeAnyHook) {
    // Destroying a single component is left out here, as it takes no tree with it.
    struct Case {
        const char* path;
        std::function<void(Fixture&, core::SceneObject&)> end;
    };
    const std::vector<Case> cases = {
        {"object destroy", [](Fixture& f, core::SceneObject& root) { f.world.destroy(root); }},
        {"scene close", [](Fixture& f, core::SceneObject&) { f.world.unloadScene("Test"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Fixture f;
        auto& root = f.scene->createObject("Root");
        waitingSpyOn(f, root, "root");
        waitingSpyOn(f, f.scene->createObject("Child", &root), "child");
        f.world.step(0.0f);
        f.world.step(0.0f);
        f.take();
        c.end(f, root);
        f.world.step(0.0f);
        // Within each pass the root comes before its child. Ending the root completely before
        // turning to the child would put root.deactivate ahead of "child.routine ended", which is
        // the order this test rules out.
        EXPECT_EQ(f.take(), (Lines{"root.update", "child.update", "root.late", "child.late",
                                   "root.routine ended", "child.routine ended", "root.deactivate",
                                   "child.deactivate", "root.destroy", "child.destroy"}));
    }
}
