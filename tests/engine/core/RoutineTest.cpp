// Routines: when they resume, and what stops them.

#include "engine/core/Reflection.hpp"
#include "tests/engine/core/Spy.hpp"

#include <gtest/gtest.h>

using namespace hm;

namespace {

// Its routines write a mark to steps each time they get to run, some with the frame number, so a
// test can tell when they resumed.
class Counter : public core::Behaviour {
    HM_COMPONENT(Counter)
public:
    std::vector<std::string> steps;
    bool flag = false;

    core::Routine frames() {
        steps.push_back("f0");
        co_await core::waitFrame();
        steps.push_back("f1");
        co_await core::waitFrame();
        steps.push_back("f2");
    }
    core::Routine seconds() {
        steps.push_back("s0@" + std::to_string(world().time().frameCount));
        co_await core::waitSeconds(1.0f);
        steps.push_back("s1@" + std::to_string(world().time().frameCount));
    }
    core::Routine until() {
        // Reads the flag through this, so the routine mustn't be resumed once the behaviour is
        // gone.
        co_await core::waitUntil([this] { return flag; });
        steps.push_back("flag@" + std::to_string(world().time().frameCount));
    }
    // Has no end of its own: as long as it isn't stopped, it adds one tick per frame.
    core::Routine forever() {
        for (;;) {
            steps.push_back("tick");
            co_await core::waitFrame();
        }
    }
};

const reflect::TypeInfo& Counter::staticType() {
    static const auto info = reflect::TypeBuilder<Counter>("Counter").build();
    return info;
}

// The World owns the object and the component. Both pointers go stale once the object is
// destroyed, so a test that does that needs a Ref to find out.
struct Fixture {
    core::World world;
    Counter* c = nullptr;
    core::SceneObject* o = nullptr;
    Fixture() {
        auto& s = world.openScene(std::make_unique<core::Scene>("T"));
        o = &s.createObject("O");
        c = &o->addComponent<Counter>();
    }
};

} // namespace

TEST(Routine, RunsAtOnceThenResumesOncePerFrame) {
    Fixture f;
    // The body runs up to its first co_await inside this call, so "f0" is there before any frame.
    f.c->startRoutine(f.c->frames());
    EXPECT_EQ(f.c->steps, (std::vector<std::string>{"f0"}));
    f.world.step(0.1f);
    EXPECT_EQ(f.c->steps.back(), "f1");
    f.world.step(0.1f);
    EXPECT_EQ(f.c->steps.back(), "f2");
    // Reaching the end of the body takes the routine off the list in that same frame.
    EXPECT_EQ(f.c->runningRoutines(), 0u);
}

TEST(Routine, WaitSecondsCountsGameTime) {
    Fixture f;
    f.world.step(1 / 60.0f); // frame 1
    f.c->startRoutine(f.c->seconds());
    // 60 frames of 1/60 s make up the one second, so a wait begun in frame 1 ends in frame 61.
    for (int i = 0; i < 60; ++i)
        f.world.step(1 / 60.0f);
    EXPECT_EQ(f.c->steps, (std::vector<std::string>{"s0@1", "s1@61"}));
}

TEST(Routine, WaitSecondsHonoursTimeScale) {
    Fixture f;
    f.world.time().timeScale = 0.5f;
    f.c->startRoutine(f.c->seconds());
    // At half speed a frame adds 1/120 s of game time, so the second takes 120 frames; after 119
    // the routine still waits.
    for (int i = 0; i < 119; ++i)
        f.world.step(1 / 60.0f);
    EXPECT_EQ(f.c->steps.size(), 1u);
    f.world.step(1 / 60.0f);
    EXPECT_EQ(f.c->steps.size(), 2u);
}

TEST(Routine, WaitUntilChecksEveryFrame) {
    Fixture f;
    f.c->startRoutine(f.c->until());
    f.world.run(3, 0.1f);
    EXPECT_TRUE(f.c->steps.empty());
    f.c->flag = true;
    f.world.step(0.1f);
    // Three frames passed with the flag down, so the first check that finds it up is in frame 4.
    EXPECT_EQ(f.c->steps, (std::vector<std::string>{"flag@4"}));
}

TEST(Routine, WaitForOperation) {
    Fixture f;
    core::AsyncOperation op;
    struct Waiter : Counter {
        core::AsyncOperation op;
        core::Routine wait() {
            co_await core::waitFor(op);
            steps.push_back("done");
        }
    };
    auto& w = f.o->addComponent<Waiter>();
    // The waiter holds a copy, yet completing the local op below wakes it: copies of an operation
    // share one state.
    w.op = op;
    w.startRoutine(w.wait());
    f.world.step(0.1f);
    EXPECT_TRUE(w.steps.empty());
    op.complete();
    f.world.step(0.1f);
    EXPECT_EQ(w.steps, (std::vector<std::string>{"done"}));
}

TEST(Routine, StopsOnDeactivateAndDestroyButNotOnDisable) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> act;
        // Disabling is the one case with true here: a disabled behaviour keeps its routines, while
        // an inactive object, by itself or through its parent, loses them.
        bool keepsRunning;
    };
    const std::vector<Case> cases = {
        {"disable behaviour", [](Fixture& f) { f.c->setEnabled(false); }, true},
        {"deactivate object", [](Fixture& f) { f.o->setActive(false); }, false},
        {"deactivate parent",
         [](Fixture& f) {
             auto& parent = f.o->scene()->createObject("P");
             f.o->setParent(&parent);
             parent.setActive(false);
         },
         false},
        {"destroy object", [](Fixture& f) { f.world.destroy(*f.o); }, false},
        {"stop all", [](Fixture& f) { f.c->stopAllRoutines(); }, false},
    };
    for (const auto& tc : cases) {
        Fixture f;
        // Tells whether the component still exists; f.c may be read afterwards only if it does.
        const core::Ref<Counter> counter(f.c);
        f.c->startRoutine(f.c->forever());
        f.world.step(0.1f);
        tc.act(f);
        // Destroying takes effect at the end of a frame, so the outcome is read after one more
        // step.
        f.world.step(0.1f);
        const bool running = counter && counter->runningRoutines() > 0;
        if (tc.keepsRunning) {
            EXPECT_TRUE(running) << tc.what;
        } else if (!counter) {
            EXPECT_EQ(f.world.findScene("T")->roots().size(), 0u) << tc.what << ": the object is gone";
        } else {
            EXPECT_FALSE(running) << tc.what;
            // Makes sure that coming back doesn't revive the routine. After "stop all" the object
            // is active anyway and this changes nothing; in the parent's case the parent stays
            // off.
            f.o->setActive(true);
            const auto before = f.c->steps.size();
            f.world.step(0.1f);
            EXPECT_EQ(f.c->steps.size(), before) << tc.what << ": a stopped routine stays stopped";
        }
    }
}

TEST(Routine, RefusedOnInactiveObject) {
    Fixture f;
    f.world.log().capture();
    f.o->setActive(false);
    f.c->startRoutine(f.c->frames());
    // Not even the part before the first co_await has run, and the refusal leaves exactly one line
    // in the log.
    EXPECT_TRUE(f.c->steps.empty());
    EXPECT_EQ(f.world.log().lines().size(), 1u);
}

TEST(Routine, StoppingItselfFromInsideIsSafe) {
    Fixture f;
    struct SelfStopper : Counter {
        core::Routine run() {
            steps.push_back("a");
            co_await core::waitFrame();
            // The routine is executing at this moment, so its frame can't be freed yet: it runs on
            // to the next co_await, which records "b", and is never resumed after that.
            object().setActive(false); // stops this very routine
            steps.push_back("b");
            co_await core::waitFrame();
            steps.push_back("never");
        }
    };
    auto& s = f.o->addComponent<SelfStopper>();
    s.startRoutine(s.run());
    f.world.run(3, 0.1f);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"a", "b"}));
}
