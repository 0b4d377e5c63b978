// A horde chasing a moving target over a 200 m × 200 m level with obstacles: the cost of one
// frame of navigation (re-targets, the crowd update, writing agents' Transforms) on one core.
// Each case runs with every agent stepped every frame (level of detail off: how the crowd ran
// before) and with the default settings (far agents stepped every 2nd or 4th frame), repeated
// and interleaved in this process. Frame cost is this thread's CPU time, so other load on a
// shared machine shows less; printed are the medians over the repeats of the mean, the 99th
// percentile and the worst frame, the mean's range over the repeats, the mean as a ratio
// against the 1 ms goal and against the every-frame run, the crowd steps taken per frame, and
// checks that the horde still behaves: how many arrived, their mean distance to the target,
// and pairs standing on top of each other at the end.
//
// bench_nav [--repeats N] [--agents N] [--lod-distance M] [--lod-max-interval N] [--defaults-only 1]
//           [--frames N] [--lod-avoidance 0|1]

#include "engine/core/World.hpp"
#include "engine/nav/NavAgent.hpp"
#include "engine/nav/NavMeshSource.hpp"
#include "engine/nav/Navigation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace hm;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmupFrames = 120;
constexpr double kGoalMs = 1.0;

double threadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

std::unique_ptr<core::Scene> level() {
    auto s = std::make_unique<core::Scene>("Level");
    auto& ground = s->createObject("Ground").addComponent<nav::NavMeshSource>();
    ground.shape = nav::NavShape::Plane;
    ground.size = {200, 0, 200};
    // A grid of buildings and walls, leaving a clear square in the middle where the target runs.
    for (int i = -4; i <= 4; ++i) {
        for (int j = -4; j <= 4; ++j) {
            if (std::abs(i) <= 1 && std::abs(j) <= 1) continue;
            auto& o = s->createObject("Block");
            o.transform().localPosition = {i * 20.0f, 1.5f, j * 20.0f};
            o.transform().setLocalEulerAngles({0, (i * 7 + j * 13) % 45 * 1.0f, 0});
            auto& b = o.addComponent<nav::NavMeshSource>();
            b.area = nav::NavArea::Obstacle;
            b.size = {6.0f + (i + 4) % 3 * 2.0f, 3, 2.0f + (j + 4) % 4 * 2.0f};
        }
    }
    return s;
}

struct Options {
    int repeats = 3;
    int onlyAgents = 0;
    float lodDistance = -1; // < 0: the default
    int lodMaxInterval = 0; // 0: the default
    bool defaultsOnly = false;
    int frames = 600;      // measured, after the warm-up
    int lodAvoidance = -1; // < 0: the default
};

struct Case {
    int agents;
    bool avoidance;
    bool lod;
};

struct Sample {
    double meanMs = 0, p99Ms = 0, worstMs = 0;
    double stepsPerFrame = 0; // crowd steps taken per frame (agents / their interval)
    int arrived = 0;
    double meanDistance = 0;
    int stacked = 0;
    float buildMs = 0;
};

Sample measure(const Case& c, const Options& opt) {
    core::World world;
    auto& nav = world.service<nav::Navigation>();
    nav::NavCrowdSettings cs;
    cs.maxAgents = c.agents;
    cs.avoidance = c.avoidance;
    if (!c.lod) {
        cs.lodDistance = 0.0f;
    } else {
        if (opt.lodDistance >= 0) cs.lodDistance = opt.lodDistance;
        if (opt.lodMaxInterval > 0) cs.lodMaxInterval = opt.lodMaxInterval;
        if (opt.lodAvoidance >= 0) cs.lodAvoidance = opt.lodAvoidance != 0;
    }
    nav.setCrowdSettings(cs);
    core::Scene& scene = world.openScene(level());
    Sample out;
    out.buildMs = nav.stats().buildMilliseconds;

    std::vector<nav::NavAgent*> agents;
    for (int i = 0; i < c.agents; ++i) {
        auto& o = scene.createObject("Zombie");
        // Scattered over the level, on the mesh.
        const float x = world.random().range(-95.0f, 95.0f), z = world.random().range(-95.0f, 95.0f);
        const auto at = nav.sampleNearest({x, 0, z}, 4.0f);
        o.transform().setPosition(at ? *at : glm::vec3(0, 0, 0));
        auto& a = o.addComponent<nav::NavAgent>();
        a.setSpeed(world.random().range(1.5f, 6.0f));
        a.setAcceleration(8.0f);
        a.setRadius(0.4f);
        a.setStoppingDistance(1.0f);
        agents.push_back(&a);
    }

    std::vector<double> frames;
    frames.reserve(opt.frames);
    glm::vec3 target(0.0f);
    double steps = 0;
    for (int f = 0; f < kWarmupFrames + opt.frames; ++f) {
        // The player runs round the clear middle square at 5 m/s; every zombie re-aims each frame.
        const float t = static_cast<float>(f) * kDt;
        target = glm::vec3(12.0f * std::cos(t * 5.0f / 12.0f), 0, 12.0f * std::sin(t * 5.0f / 12.0f));
        const double start = threadMs();
        for (auto* a : agents)
            a->setDestination(target);
        world.step(kDt);
        const double spent = threadMs() - start;
        if (f < kWarmupFrames) continue;
        frames.push_back(spent);
        for (auto* a : agents)
            if (const int k = nav.agentStepInterval(*a)) steps += 1.0 / k;
    }
    double sum = 0;
    for (double ms : frames)
        sum += ms;
    out.meanMs = sum / static_cast<double>(frames.size());
    out.stepsPerFrame = steps / static_cast<double>(frames.size());
    std::sort(frames.begin(), frames.end());
    out.worstMs = frames.back();
    out.p99Ms = frames[frames.size() * 99 / 100];
    for (auto* a : agents) {
        out.arrived += a->hasPath() ? 0 : 1;
        const glm::vec3 p = a->transform().position();
        out.meanDistance += glm::length(glm::vec2(p.x - target.x, p.z - target.z)) / c.agents;
    }
    for (std::size_t i = 0; i < agents.size(); ++i)
        for (std::size_t j = i + 1; j < agents.size(); ++j) {
            const glm::vec3 d = agents[i]->transform().position() - agents[j]->transform().position();
            if (d.x * d.x + d.z * d.z < 0.2f * 0.2f) ++out.stacked;
        }
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--repeats"))
            opt.repeats = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--agents"))
            opt.onlyAgents = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--lod-distance"))
            opt.lodDistance = static_cast<float>(std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--lod-max-interval"))
            opt.lodMaxInterval = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--lod-avoidance"))
            opt.lodAvoidance = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--frames"))
            opt.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--defaults-only"))
            opt.defaultsOnly = std::atoi(argv[i + 1]) != 0;
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::vector<Case> cases;
    for (int n : {100, 1000})
        for (bool avoidance : {false, true})
            for (bool lod : {false, true})
                if ((!opt.onlyAgents || opt.onlyAgents == n) && (lod || !opt.defaultsOnly))
                    cases.push_back({n, avoidance, lod});
    std::vector<std::vector<Sample>> samples(cases.size());
    for (int r = 0; r < opt.repeats; ++r)
        for (std::size_t i = 0; i < cases.size(); ++i)
            samples[i].push_back(measure(cases[i], opt));

    std::printf(
        "navigation crowd, %d frames at 60 Hz after %d warm-up, 200 m x 200 m level, mesh built in %.0f ms; "
        "thread CPU time, medians of %d interleaved runs\n",
        opt.frames, kWarmupFrames, static_cast<double>(samples[0][0].buildMs), opt.repeats);
    std::printf("%-6s %-5s %-8s %8s %13s %7s %8s %8s %9s %7s %8s %9s %7s\n", "agents", "avoid", "lod",
                "mean ms", "mean range", "p99 ms", "worst ms", "vs 1 ms", "vs no-lod", "steps", "arrived",
                "mean dist", "stacked");
    std::vector<double> means(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<double> m, p99, worst;
        for (const Sample& s : samples[i]) {
            m.push_back(s.meanMs);
            p99.push_back(s.p99Ms);
            worst.push_back(s.worstMs);
        }
        means[i] = median(m);
        const double baseline = opt.defaultsOnly ? means[i] : means[i & ~std::size_t{1}];
        const Sample& last = samples[i].back();
        std::printf("%-6d %-5s %-8s %8.3f %6.3f-%-6.3f %7.3f %8.3f %7.2fx %8.2fx %7.0f %8d %9.1f %7d\n",
                    cases[i].agents, cases[i].avoidance ? "on" : "off", cases[i].lod ? "default" : "off",
                    means[i], *std::min_element(m.begin(), m.end()), *std::max_element(m.begin(), m.end()),
                    median(p99), median(worst), means[i] / kGoalMs, means[i] / baseline, last.stepsPerFrame,
                    last.arrived, last.meanDistance, last.stacked);
    }
    return 0;
}
