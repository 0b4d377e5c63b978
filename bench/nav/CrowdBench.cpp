// A horde chasing a moving target over a 200 m × 200 m level with obstacles: the cost of one
// frame of navigation (re-targets, the crowd update, writing agents' Transforms) on one core.
// Each case runs twice in this process: stepping every agent every frame (level of detail off,
// the old behaviour) and with far agents stepped less often (the default settings). Printed:
// the mean and the worst frame in milliseconds, the mean as a ratio against the 1 ms goal and
// against the every-frame run, plus checks that the horde still behaves: how many arrived, their
// mean distance to the target, and pairs standing on top of each other at the end.

#include "core/World.hpp"
#include "nav/NavAgent.hpp"
#include "nav/NavMeshSource.hpp"
#include "nav/Navigation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    bool lod;
    double msPerFrame = 0;
    double worstMs = 0;
    double p99Ms = 0;
    double buildMs = 0;
    int settled = 0;
    double meanDistance = 0;
    int stacked = 0;
};

void measure(Run& r) {
    World world;
    auto& nav = world.service<Navigation>();
    NavCrowdSettings cs;
    cs.maxAgents = r.agents;
    cs.avoidance = r.avoidance;
    if (std::getenv("MAXR")) cs.maxAgentRadius = std::atof(std::getenv("MAXR"));
    if (!r.lod) cs.lodDistance = 0.0f;
    if (r.lod && std::getenv("LODD")) cs.lodDistance = std::atof(std::getenv("LODD"));
    if (r.lod && std::getenv("LODM")) cs.lodMaxInterval = std::atoi(std::getenv("LODM"));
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
    std::vector<double> frames;
    frames.reserve(kMeasuredFrames);
    glm::vec3 target(0.0f);
    for (int f = 0; f < kWarmupFrames + kMeasuredFrames; ++f) {
        // The player runs round the clear middle square at 5 m/s; every zombie re-aims each frame.
        const float t = static_cast<float>(f) * kDt;
        target = glm::vec3(12.0f * std::cos(t * 5.0f / 12.0f), 0, 12.0f * std::sin(t * 5.0f / 12.0f));
        const auto start = clock::now();
        for (auto* a : agents)
            a->setDestination(target);
        world.step(kDt);
        if (std::getenv("HIST") && f % 120 == 0) {
            int h[9] = {};
            for (auto* a : agents)
                h[nav.agentStepInterval(*a)]++;
            std::printf("f%d: 0:%d 1:%d 2:%d 4:%d 8:%d queued %d\n", f, h[0], h[1], h[2], h[4], h[8],
                        nav.queuedRetargets());
        }
        if (f >= kWarmupFrames)
            frames.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
    }
    double sum = 0;
    for (double ms : frames)
        sum += ms;
    r.msPerFrame = sum / static_cast<double>(frames.size());
    std::sort(frames.begin(), frames.end());
    r.worstMs = frames.back();
    r.p99Ms = frames[frames.size() * 99 / 100];
    for (auto* a : agents) {
        r.settled += a->hasPath() ? 0 : 1;
        const glm::vec3 p = a->transform().position();
        r.meanDistance += glm::length(glm::vec2(p.x - target.x, p.z - target.z)) / r.agents;
    }
    for (std::size_t i = 0; i < agents.size(); ++i)
        for (std::size_t j = i + 1; j < agents.size(); ++j) {
            const glm::vec3 d = agents[i]->transform().position() - agents[j]->transform().position();
            if (d.x * d.x + d.z * d.z < 0.2f * 0.2f) ++r.stacked;
        }
}

} // namespace

int main() {
    std::vector<Run> runs;
    for (int n : {100, 1000})
        for (bool avoidance : {false, true})
            for (bool lod : {false, true})
                runs.push_back({n, avoidance, lod});
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!std::getenv("ONLY") || std::atoi(std::getenv("ONLY")) == static_cast<int>(i)) measure(runs[i]);
    std::printf(
        "navigation crowd, %d frames at 60 Hz after %d warm-up, 200 m x 200 m level, mesh built in %.0f ms\n",
        kMeasuredFrames, kWarmupFrames, runs[0].buildMs);
    std::printf("%-6s %-5s %-9s %8s %8s %8s %8s %10s %8s %9s %8s\n", "agents", "avoid", "lod", "mean ms",
                "p99 ms", "worst ms", "vs 1 ms", "vs no-lod", "arrived", "mean dist", "stacked");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        const Run& baseline = runs[i & ~std::size_t{1}];
        std::printf("%-6d %-5s %-9s %8.3f %8.3f %8.3f %7.2fx %9.2fx %8d %9.1f %8d\n", r.agents,
                    r.avoidance ? "on" : "off", r.lod ? "default" : "off", r.msPerFrame, r.p99Ms, r.worstMs,
                    r.msPerFrame / kGoalMs, r.msPerFrame / baseline.msPerFrame, r.settled, r.meanDistance,
                    r.stacked);
    }
    return 0;
}
