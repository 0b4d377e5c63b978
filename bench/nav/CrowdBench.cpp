// A horde chasing a moving target over a 200 m × 200 m level with obstacles: the cost of one
// frame of navigation (re-targets, the crowd update, writing agents' Transforms) on one core.
// Printed in milliseconds, as a ratio against the 1 ms goal, and as a ratio against the same
// crowd with avoidance off, measured in this run.

#include "core/World.hpp"
#include "nav/NavAgent.hpp"
#include "nav/NavMeshSource.hpp"
#include "nav/Navigation.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace hm;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmupFrames = 120;
constexpr int kMeasuredFrames = 600;
constexpr double kGoalMs = 1.0;

std::unique_ptr<Scene> level() {
    auto s = std::make_unique<Scene>("Level");
    auto& ground = s->createObject("Ground").addComponent<NavMeshSource>();
    ground.shape = NavShape::Plane;
    ground.size = {200, 0, 200};
    // A grid of buildings and walls, leaving a clear square in the middle where the target runs.
    for (int i = -4; i <= 4; ++i) {
        for (int j = -4; j <= 4; ++j) {
            if (std::abs(i) <= 1 && std::abs(j) <= 1) continue;
            auto& o = s->createObject("Block");
            o.transform().localPosition = {i * 20.0f, 1.5f, j * 20.0f};
            o.transform().setLocalEulerAngles({0, (i * 7 + j * 13) % 45 * 1.0f, 0});
            auto& b = o.addComponent<NavMeshSource>();
            b.area = NavArea::Obstacle;
            b.size = {6.0f + (i + 4) % 3 * 2.0f, 3, 2.0f + (j + 4) % 4 * 2.0f};
        }
    }
    return s;
}

struct Run {
    int agents;
    bool avoidance;
    double msPerFrame = 0;
    double buildMs = 0;
    int settled = 0;
};

void measure(Run& r) {
    World world;
    auto& nav = world.service<Navigation>();
    NavCrowdSettings cs;
    cs.maxAgents = r.agents;
    cs.avoidance = r.avoidance;
    nav.setCrowdSettings(cs);
    Scene& scene = world.openScene(level());
    r.buildMs = nav.stats().buildMilliseconds;

    std::vector<NavAgent*> agents;
    for (int i = 0; i < r.agents; ++i) {
        auto& o = scene.createObject("Zombie");
        // Scattered over the level, on the mesh.
        const float x = world.random().range(-95.0f, 95.0f), z = world.random().range(-95.0f, 95.0f);
        const auto at = nav.sampleNearest({x, 0, z}, 4.0f);
        o.transform().setPosition(at ? *at : glm::vec3(0, 0, 0));
        auto& a = o.addComponent<NavAgent>();
        a.setSpeed(world.random().range(1.5f, 6.0f));
        a.setAcceleration(8.0f);
        a.setRadius(0.4f);
        a.setStoppingDistance(1.0f);
        agents.push_back(&a);
    }

    using clock = std::chrono::steady_clock;
    clock::duration spent{};
    for (int f = 0; f < kWarmupFrames + kMeasuredFrames; ++f) {
        // The player runs round the clear middle square at 5 m/s; every zombie re-aims each frame.
        const float t = static_cast<float>(f) * kDt;
        const glm::vec3 target(12.0f * std::cos(t * 5.0f / 12.0f), 0, 12.0f * std::sin(t * 5.0f / 12.0f));
        const auto start = clock::now();
        for (auto* a : agents)
            a->setDestination(target);
        world.step(kDt);
        if (f >= kWarmupFrames) spent += clock::now() - start;
    }
    r.msPerFrame = std::chrono::duration<double, std::milli>(spent).count() / kMeasuredFrames;
    for (auto* a : agents)
        r.settled += a->hasPath() ? 0 : 1;
}

} // namespace

int main() {
    std::vector<Run> runs = {{100, false}, {100, true}, {1000, false}, {1000, true}};
    for (auto& r : runs)
        measure(r);
    std::printf(
        "navigation crowd, %d frames at 60 Hz after %d warm-up, 200 m x 200 m level, mesh built in %.0f ms\n",
        kMeasuredFrames, kWarmupFrames, runs[0].buildMs);
    std::printf("%-7s %-10s %10s %12s %16s %9s\n", "agents", "avoidance", "ms/frame", "vs 1 ms goal",
                "vs avoidance off", "arrived");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        const Run& baseline = runs[i & ~std::size_t{1}];
        std::printf("%-7d %-10s %10.3f %11.2fx %15.2fx %9d\n", r.agents, r.avoidance ? "on" : "off",
                    r.msPerFrame, r.msPerFrame / kGoalMs, r.msPerFrame / baseline.msPerFrame, r.settled);
    }
    return 0;
}
