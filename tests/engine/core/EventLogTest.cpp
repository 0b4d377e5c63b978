// The engine's event lines (--log-events): a scene's load is the one line that opens it, what
// changes after that has lines of its own, and spawns and destroys are counted per frame.

#include "engine/core/EventLog.hpp"

#include "engine/core/Reflection.hpp"
#include "tests/engine/core/Spy.hpp"

#include <gtest/gtest.h>

using namespace hm;

namespace {

// Logs as it comes and goes and hides its first child as it activates: the game's own doings
// around the scene's open and close lines.
class Greeter : public core::Behaviour {
    HM_COMPONENT(Greeter)
public:
    void onActivate() override {
        world().log().info("hello from " + object().name());
        // Runs inside the scene's opening, so this change gets a line of its own, unlike one made
        // while the scene is being built.
        if (object().childCount() > 0) object().child(0).setActive(false);
    }
    void onDestroy() override { world().log().info("bye from " + object().name()); }
};

const reflect::TypeInfo& Greeter::staticType() {
    static const auto info = reflect::TypeBuilder<Greeter>("Greeter").build();
    return info;
}

// Builds scenes from functions kept by name, so the tests need no scene files. An unknown name
// makes at() throw; has() answers without throwing.
class CodeScenes : public core::SceneFactory {
public:
    std::map<std::string, std::function<void(core::Scene&)>> recipes;
    core::Result<std::unique_ptr<core::Scene>> build(core::World&, const std::string& name) override {
        auto s = std::make_unique<core::Scene>(name);
        recipes.at(name)(*s);
        return s;
    }
    bool has(const std::string& name) const override { return recipes.count(name) > 0; }
};

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Capture starts before the service exists and before any scene opens, so no line is
        // missed.
        world.log().capture();
        // Asking for the service is all it takes to get the event lines; nothing else in these
        // tests touches EventLog.
        world.service<core::EventLog>();
        auto scenes = std::make_unique<CodeScenes>();
        scenes->recipes["Menu"] = [](core::Scene& s) {
            auto& canvas = s.createObject("Canvas");
            s.createObject("Panel", &canvas);
            // A second Panel under the same parent, so that its path needs an index to be told
            // from the first.
            auto& second = s.createObject("Panel", &canvas);
            s.createObject("Button", &second);
            // Set while the scene is built: part of its load, no line of its own.
            s.createObject("Popup", &canvas).setActive(false);
            auto& sign = s.createObject("Sign");
            sign.addComponent<Greeter>();
            s.createObject("Glow", &sign);
        };
        scenes->recipes["Level"] = [](core::Scene& s) { s.createObject("Ground"); };
        world.setSceneFactory(std::move(scenes));
    }
    // The lines since the last call.
    std::vector<std::string> lines() {
        // Taken before the capture is cleared, so a line shows up in one call only.
        auto out = world.log().texts();
        world.log().clearCaptured();
        return out;
    }
    core::World world;
    static constexpr float kDt = 1.0f / 60.0f;
};

} // namespace

TEST_F(EventLogTest, AScenesLoadIsOneLineAndWhatChangesAfterItIsNamedByPath) {
    ASSERT_TRUE(world.loadSceneNow("Menu"));
    core::Scene& menu = *world.findScene("Menu");
    // Popup was switched off by the recipe and gets no line. Glow was switched off by Greeter's
    // hook, after the scene had opened, and does.
    EXPECT_EQ(lines(), (std::vector<std::string>{"scene opened Menu", "hello from Sign",
                                                 "deactivated Sign/Glow in Menu"}))
        << "the game's own doings as the scene opens come after the line that opens it";

    core::SceneObject& canvas = *menu.findAny("Canvas");
    // Canvas has the children Panel, Panel and Popup in that order, so index 1 is the second
    // Panel.
    core::SceneObject& second = canvas.child(1);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> says;
    };
    // The steps build on each other: each starts from the state the one before it left, so their
    // order is part of the test.
    const Step steps[] = {
        {"a parent goes, its children with it silently",
         [&] { canvas.setActive(false); },
         {"deactivated Canvas in Menu"}},
        {"under an inactive parent nothing shows", [&] { second.setActive(false); }, {}},
        {"the parent comes back without the child that was turned off",
         [&] { canvas.setActive(true); },
         {"activated Canvas in Menu"}},
        {"the second of two siblings of one name",
         [&] { second.setActive(true); },
         {"activated Canvas/Panel[1] in Menu"}},
        {"asking for what already is", [&] { second.setActive(true); }, {}},
        {"a frame without spawns or destroys", [&] { world.step(kDt); }, {}},
        {"a load at the end of the frame closes the scene after its objects' last hooks",
         [&] {
             // Closes Menu, and canvas and second refer to objects in it, so this step has to stay
             // the last.
             world.loadScene("Level");
             world.step(kDt);
         },
         {"bye from Sign", "scene closed Menu", "scene opened Level"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(lines(), s.says);
    }
}

TEST_F(EventLogTest, SpawnsAndDestroysAreCountedPerFrameByTree) {
    ASSERT_TRUE(world.loadSceneNow("Level"));
    core::SceneObject& ground = *world.find("Ground");
    // Belongs to no scene; spawn uses it as the pattern. It holds two objects, yet each spawned
    // copy counts as one, because trees are counted.
    auto bottle = std::make_unique<core::SceneObject>("Bottle");
    bottle->addChild(std::make_unique<core::SceneObject>("Glass"));
    (void)lines();

    std::vector<core::SceneObject*> made;
    struct Frame {
        const char* what;
        std::function<void()> during;
        std::vector<std::string> says;
    };
    // Each entry is one frame, numbered from 1. The quiet second frame prints nothing but still
    // counts, which is why the next line says frame 3.
    const Frame frames[] = {
        {"two trees of two objects",
         [&] {
             for (int i = 0; i < 2; ++i)
                 made.push_back(world.spawn(*bottle, {0, 0, 0}, {1, 0, 0, 0}));
         },
         {"frame 1: spawned 2, destroyed 0"}},
        {"nothing", [] {}, {}},
        {"a tree and its child asked for apart go as one; a later one waits its time",
         [&] {
             // Destroying waits for the end of the frame, so the next line can still reach this
             // object's child.
             world.destroy(*made[0]);
             world.destroy(made[0]->child(0));
             // Asked for before frame 3: after that frame 1 kDt has passed, too little, and after
             // frame 4 it is 2 kDt, so it goes then.
             world.destroy(*made[1], 1.5f * kDt);
         },
         {"frame 3: spawned 0, destroyed 1"}},
        {"the delayed one, with a spawn under a parent",
         [&] {
             world.spawn(*bottle, {0, 0, 0}, {1, 0, 0, 0}, &ground);
         },
         {"frame 4: spawned 1, destroyed 1"}},
        {"the scene's close is no destroy",
         [&] { world.loadScene("Menu"); },
         {"scene closed Level", "scene opened Menu", "hello from Sign", "deactivated Sign/Glow in Menu"}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        f.during();
        // The frame's line is written during the step, so the lines can be compared only after it.
        world.step(kDt);
        EXPECT_EQ(lines(), f.says);
    }
}
