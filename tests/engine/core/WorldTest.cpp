// Lookups, spawning, keep-alive and scene loading.

#include "engine/core/Reflection.hpp"
#include "tests/engine/core/Spy.hpp"

#include <gtest/gtest.h>

using namespace hm;
using hm::test::Spy;

namespace {

// Holds references in the three shapes that copying a tree has to handle: to an object, to a
// component, and inside a list.
class Linker : public core::Behaviour {
    HM_COMPONENT(Linker)
public:
    core::Ref<core::SceneObject> other;
    core::Ref<Spy> spy;
    std::vector<core::Ref<core::SceneObject>> list;
};

const reflect::TypeInfo& Linker::staticType() {
    static const auto info = reflect::TypeBuilder<Linker>("Linker")
                                 .field("other", &Linker::other)
                                 .field("spy", &Linker::spy)
                                 .field("list", &Linker::list)
                                 .build();
    return info;
}

// Builds scenes in code, by name, so loads can be tested without scene files.
class CodeScenes : public core::SceneFactory {
public:
    std::map<std::string, std::function<void(core::Scene&)>> recipes;
    // An unknown name comes back as an error and no scene is made. A known one gets a fresh scene,
    // which the recipe fills before it is handed over.
    core::Result<std::unique_ptr<core::Scene>> build(core::World&, const std::string& name) override {
        auto it = recipes.find(name);
        if (it == recipes.end()) return core::fail("no scene named '" + name + "'");
        auto s = std::make_unique<core::Scene>(name);
        it->second(*s);
        return s;
    }
    bool has(const std::string& name) const override { return recipes.count(name) > 0; }
};

} // namespace

TEST(World, LookupsSeeActiveObjectsOnly) {
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& a = scene.createObject("Main Camera");
    a.setTag("MainCamera");
    auto& hud = scene.createObject("HUD");
    auto& bar = scene.createObject("Bar", &hud);
    bar.setTag("Player");
    EXPECT_EQ(world.find("Main Camera"), &a);
    EXPECT_EQ(world.find("HUD/Bar"), &bar);
    EXPECT_EQ(world.findWithTag("Player"), &bar);
    // Only the parent is switched off; the bar's own flag is not touched. It still drops out of
    // the world lookups because an inactive parent hides its children.
    hud.setActive(false);
    EXPECT_EQ(world.find("Bar"), nullptr);
    EXPECT_EQ(world.findWithTag("Player"), nullptr);
    EXPECT_EQ(hud.findChild("Bar"), &bar) << "direct child lookup sees inactive children";
    EXPECT_TRUE(world.findAllWithTag("Player").empty());
}

TEST(World, ComponentLookups) {
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& root = scene.createObject("Root");
    auto& spy = root.addComponent<Spy>();
    auto& child = scene.createObject("Child", &root);
    auto& link = child.addComponent<Linker>();
    // The plain lookup stays on the object itself, so the parent's spy is found only by the call
    // that walks up.
    EXPECT_EQ(child.getComponent<Spy>(), nullptr);
    EXPECT_EQ(child.getComponentInParent<Spy>(), &spy);
    EXPECT_EQ(root.getComponentInChildren<Linker>(), &link);
    EXPECT_EQ(world.findObjectOfType<Linker>(), &link);
}

TEST(World, SpawnRemapsInternalReferences) {
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& outside = scene.createObject("Outside");
    auto& root = scene.createObject("Zombie");
    auto& head = scene.createObject("Head", &root);
    auto& spy = head.addComponent<Spy>();
    auto& link = root.addComponent<Linker>();
    // Head and its spy lie inside the tree to be copied and must be redirected to the copies.
    // Outside is not part of the tree, so the copied list has to keep pointing at the original.
    link.other = &head;
    link.spy = &spy;
    link.list = {core::Ref<core::SceneObject>(head), core::Ref<core::SceneObject>(outside)};

    // The quaternion takes w first, so (1, 0, 0, 0) is no rotation.
    auto& copy = *world.spawn(root, {5, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* copyLink = copy.getComponent<Linker>();
    ASSERT_NE(copyLink, nullptr);
    core::SceneObject* copyHead = copy.findChild("Head");
    EXPECT_EQ(copyLink->other.get(), copyHead);
    EXPECT_EQ(copyLink->spy.get(), copyHead->getComponent<Spy>());
    EXPECT_EQ(copyLink->list[0].get(), copyHead);
    EXPECT_EQ(copyLink->list[1].get(), &outside) << "references leaving the tree stay";
    EXPECT_FLOAT_EQ(copy.transform().position().x, 5.0f);
    EXPECT_TRUE(copyHead->getComponent<Spy>()->isActiveAndEnabled());
}

TEST(World, KeepAliveSurvivesSceneLoad) {
    core::World world;
    auto factory = std::make_unique<CodeScenes>();
    factory->recipes["A"] = [](core::Scene& s) { s.createObject("Manager"); };
    factory->recipes["B"] = [](core::Scene& s) { s.createObject("Level"); };
    // The recipes are filled in beforehand because the world takes ownership here and the local
    // pointer is null afterwards.
    world.setSceneFactory(std::move(factory));
    ASSERT_TRUE(world.loadSceneNow("A").ok());
    auto* manager = world.find("Manager");
    ASSERT_NE(manager, nullptr);
    // The reference is there to show that the object itself lived on, and the pointer comparison
    // below that it was not rebuilt under the same name.
    core::Ref<core::SceneObject> ref(manager);
    world.keepAlive(*manager);
    world.loadScene("B");
    // The checks wait for one step, by which the change of scene must be complete.
    world.step(0.0f);
    EXPECT_TRUE(ref);
    EXPECT_EQ(world.find("Manager"), manager);
    EXPECT_NE(world.find("Level"), nullptr);
    EXPECT_EQ(world.findScene("A"), nullptr);
}

TEST(World, AsyncLoadReportsProgressThenDone) {
    core::World world;
    auto factory = std::make_unique<CodeScenes>();
    factory->recipes["B"] = [](core::Scene& s) { s.createObject("Level"); };
    world.setSceneFactory(std::move(factory));
    // A good load takes two steps: after the first it reports 0.9 and is still not done, and only
    // after the second is it done with the level findable. Code that polls the operation can rely
    // on seeing 0.9 for a frame.
    auto op = world.loadSceneAsync("B");
    EXPECT_FALSE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 0.0f);
    world.step(0.0f);
    EXPECT_FALSE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 0.9f);
    world.step(0.0f);
    EXPECT_TRUE(op.isDone());
    EXPECT_NE(world.find("Level"), nullptr);

    world.log().capture();
    auto bad = world.loadSceneAsync("Nowhere");
    // A failing load is finished after a single step, where the good one above needed two.
    world.step(0.0f);
    EXPECT_TRUE(bad.isDone());
    EXPECT_EQ(bad.status(), core::OperationStatus::Failed);
    EXPECT_NE(world.find("Level"), nullptr) << "a failed load leaves the open scene";
}

TEST(World, UnloadByName) {
    core::World world;
    auto factory = std::make_unique<CodeScenes>();
    factory->recipes["A"] = [](core::Scene& s) { s.createObject("a"); };
    factory->recipes["B"] = [](core::Scene& s) { s.createObject("b"); };
    world.setSceneFactory(std::move(factory));
    ASSERT_TRUE(world.loadSceneNow("A").ok());
    // Additive keeps A open beside B, so unloading A can be shown to leave B's object in place.
    ASSERT_TRUE(world.loadSceneNow("B", core::LoadMode::Additive).ok());
    // A name that is not open returns false and changes nothing.
    EXPECT_FALSE(world.unloadScene("C"));
    EXPECT_TRUE(world.unloadScene("A"));
    // The objects are looked up only after a step, so the test does not demand that they vanish
    // inside unloadScene itself.
    world.step(0.0f);
    EXPECT_EQ(world.find("a"), nullptr);
    EXPECT_NE(world.find("b"), nullptr);
}

TEST(Random, RangesAndDeterminism) {
    // Equal seeds must give equal sequences, so both generators have to make the same draws in the
    // same order.
    core::Random a(42), b(42);
    bool saw2 = false, saw4 = false;
    for (int i = 0; i < 10000; ++i) {
        const int v = a.range(2, 5);
        ASSERT_EQ(v, b.range(2, 5));
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5) << "the upper bound is excluded";
        // Seeing both 2 and 4 in 10000 draws shows that the lowest value and the last one below
        // the bound can both come up.
        saw2 |= v == 2;
        saw4 |= v == 4;
        const float f = a.range(-1.0f, 1.0f);
        // The result is dropped, but the draw keeps b in step with a. Without it the integers
        // would be compared at different points of the sequence from the next pass on.
        b.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        // Unlike the integer range, the float range may return its upper bound.
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(saw2 && saw4);
    // An empty integer range gives back its bound.
    EXPECT_EQ(core::Random(1).range(3, 3), 3);
}

namespace {
// Services that write their phases to a shared journal.
struct Journal {
    std::vector<std::string> lines;
};
struct PhaseSpy : core::Service {
    explicit PhaseSpy(core::World&) {}
    Journal* journal = nullptr;
    std::string name;
    // The journal is used without a null check, so it must be set before the first phase runs. The
    // touch helper does that as soon as it has the service.
    void note(const char* phase) { journal->lines.push_back(name + "." + phase); }
    void beginFrame() override { note("begin"); }
    void beforeUpdate(float) override { note("beforeUpdate"); }
    void animate(float) override { note("animate"); }
    void endFrame() override { note("end"); }
};
// The order is a template argument, so each order makes a distinct type and the world holds a
// separate service for each.
template <int Order> struct Placed : PhaseSpy {
    static constexpr int kPhaseOrder = Order;
    using PhaseSpy::PhaseSpy;
};
using Middle = Placed<core::service_order::kPhysics>;
using Early = Placed<core::service_order::kInput>;
// States no place: it runs after every service that does.
struct Unplaced : PhaseSpy {
    using PhaseSpy::PhaseSpy;
};

// Asking for a service creates it on first use, so the order of these calls is the order of
// creation. Later requests return the same instance.
template <class S> void touch(core::World& w, Journal& j, const char* name) {
    auto& s = w.service<S>();
    s.journal = &j;
    s.name = name;
}
} // namespace

TEST(World, ServicePhasesRunInTheDeclaredOrderWhateverTouchedThemFirst) {
    // Declared before the worlds so that they are destroyed after them: the services keep pointers
    // to these journals.
    Journal a, b;
    core::World first, second;
    // The two worlds create the same services in different orders: unplaced, middle, early in one,
    // and early, unplaced, middle in the other. Neither matches the expected running order.
    touch<Unplaced>(first, a, "unplaced");
    touch<Middle>(first, a, "middle");
    touch<Early>(first, a, "early");
    touch<Early>(second, b, "early");
    touch<Unplaced>(second, b, "unplaced");
    touch<Middle>(second, b, "middle");
    first.step(1 / 60.0f);
    second.step(1 / 60.0f);
    EXPECT_EQ(a.lines, b.lines);
    // A phase passes through all three services before the next phase starts, which gives 3
    // services x 4 phases = 12 lines.
    EXPECT_EQ(a.lines, (std::vector<std::string>{
                           "early.begin", "middle.begin", "unplaced.begin", "early.beforeUpdate",
                           "middle.beforeUpdate", "unplaced.beforeUpdate", "early.animate", "middle.animate",
                           "unplaced.animate", "early.end", "middle.end", "unplaced.end"}));
}

namespace {
// Creates another service from inside a phase, the way a service can touch one it needs late.
struct Creator : Placed<core::service_order::kAnimation> {
    using Placed::Placed;
    void beginFrame() override {
        note("begin");
        // The line just noted makes the size 1 only in the first frame. After the journal is
        // cleared, the early service writes first, so the size is 2 here and nothing is touched
        // again.
        if (journal->lines.size() == 1) {
            touch<Early>(*world, *journal, "early");
            touch<Unplaced>(*world, *journal, "unplaced");
        }
    }
    core::World* world = nullptr;
};
} // namespace

TEST(World, AServiceCreatedDuringAPhaseJoinsItOnlyWhenItsTurnIsStillToCome) {
    Journal j;
    core::World w;
    touch<Creator>(w, j, "creator");
    // Must be set before the first step, since the first begin phase uses the pointer.
    w.service<Creator>().world = &w;
    w.step(1 / 60.0f);
    // Only the first two lines are pinned. The creator's own four phases already guarantee that at
    // least that many exist.
    const std::vector<std::string> firstFrame(j.lines.begin(), j.lines.begin() + 2);
    EXPECT_EQ(firstFrame, (std::vector<std::string>{"creator.begin", "unplaced.begin"}))
        << "the later service ran in the same pass, the earlier one waited, nothing ran twice";
    // With the journal emptied, the second frame shows the settled order, in which the early
    // service now begins ahead of the creator.
    j.lines.clear();
    w.step(1 / 60.0f);
    EXPECT_EQ(std::vector<std::string>(j.lines.begin(), j.lines.begin() + 3),
              (std::vector<std::string>{"early.begin", "creator.begin", "unplaced.begin"}));
}
