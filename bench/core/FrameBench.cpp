// Cost of the engine's per-frame hook dispatch: 10,000 behaviours whose onUpdate does a little
// work, stepped through World::step, against a hand-written loop doing the same work on the same
// kind of heap objects. Prints the ratio (goal: <= 1.3).

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The kind of thing a per-frame hook does: steer towards a target, keep a distance, count time.
struct Mover {
    glm::vec3 position{0.0f};
    glm::vec3 target{10.0f, 0.0f, 5.0f};
    float speed = 1.5f;
    float distance = 0.0f;
    float timer = 0.0f;
    void work(float dt) {
        const glm::vec3 to = target - position;
        distance = glm::length(to);
        if (distance > 0.1f) position += to / distance * speed * dt;
        timer += dt;
        if (timer >= 2.0f) {
            timer = 0.0f;
            target = -target;
        }
    }
};

class MoverBehaviour : public hm::core::Behaviour {
    HM_COMPONENT(MoverBehaviour)
public:
    MoverBehaviour() { setHooks(Update); }
    Mover m;
    void onUpdate() override { m.work(world().time().deltaTime); }
};

const hm::reflect::TypeInfo& MoverBehaviour::staticType() {
    static const auto info = hm::reflect::TypeBuilder<MoverBehaviour>("MoverBehaviour").build();
    return info;
}

template <class F> double medianSeconds(int reps, F&& f) {
    std::vector<double> t;
    for (int r = 0; r < reps; ++r) {
        const auto a = std::chrono::steady_clock::now();
        f();
        const auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main() {
    constexpr int kCount = 10000;
    constexpr int kFrames = 200;
    constexpr float kDt = 1.0f / 60.0f;

    hm::core::World world;
    world.time().fixedDeltaTime = 1000.0f; // no physics steps: measure the per-frame pass only
    auto& scene = world.openScene(std::make_unique<hm::core::Scene>("Bench"));
    for (int i = 0; i < kCount; ++i)
        scene.createObject("Mover").addComponent<MoverBehaviour>();
    world.step(kDt); // starts

    // The baseline walks the very same objects, so both loops touch the same memory: the
    // difference is what the engine adds (pass lists, start checks, the virtual hook, the frame's
    // other phases).
    std::vector<MoverBehaviour*> hand;
    hand.reserve(kCount);
    for (const auto& root : scene.roots())
        hand.push_back(root->getComponent<MoverBehaviour>());

    const double engine = medianSeconds(15, [&] {
        for (int f = 0; f < kFrames; ++f)
            world.step(kDt);
    });
    // Two hand-written loops over the same objects: one calling the same virtual hook (what a
    // hand-written loop over polymorphic entities does), one calling the work directly.
    const double virtualLoop = medianSeconds(15, [&] {
        for (int f = 0; f < kFrames; ++f)
            for (hm::core::Behaviour* e : hand)
                e->onUpdate();
    });
    const double directLoop = medianSeconds(15, [&] {
        for (int f = 0; f < kFrames; ++f)
            for (auto* e : hand)
                e->m.work(world.time().deltaTime);
    });
    std::printf("per-frame hooks, %d behaviours: engine %.1f us/frame\n", kCount, engine / kFrames * 1e6);
    std::printf("  vs hand-written loop calling the same hooks: %.1f us/frame, ratio %.2fx (goal <= 1.3x)\n",
                virtualLoop / kFrames * 1e6, engine / virtualLoop);
    std::printf("  vs hand-written loop calling the work directly: %.1f us/frame, ratio %.2fx\n",
                directLoop / kFrames * 1e6, engine / directLoop);
    return 0;
}
