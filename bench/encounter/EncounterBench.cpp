// Cost per frame of the whole zombie encounter on one core: Level1 with its zombie count raised
// to 100 and to 1,000 copies of its walker, all chasing the player — zombie logic, health,
// camera shakes, navigation crowd, physics (hit, attack and axe volumes moving with every
// zombie) and clip players. Each figure is measured against the same level with no extra
// zombies, in the same run, and against the 2 ms frame goal. Where the time goes is shown by
// switching one part off at a time (the difference is that part's share). Times are the
// thread's own CPU time (a shared machine's other work is left out); each figure is the best
// of `repeats` runs, with the worst shown beside it as the spread.
//
//   bench_encounter [frames] [count|all] [repeats]
//       default 300 measured frames after 120 warm-up frames, every count, 3 repeats; with a
//       count, only the whole encounter at that count (for profilers)

#include "engine/anim/ClipPlayer.hpp"
#include "engine/anim/Register.hpp"
#include "engine/audio/Register.hpp"
#include "engine/catalogue/Register.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Register.hpp"
#include "engine/kit/Register.hpp"
#include "engine/nav/Navigation.hpp"
#include "engine/nav/Register.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Register.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/Register.hpp"
#include "game/ads/RegisterGameAds.hpp"
#include "game/encounter/CameraShake.hpp"
#include "game/encounter/Register.hpp"
#include "game/encounter/ZombieLife.hpp"
#include "game/encounter/ZombieLogic.hpp"
#include "game/frontend/Register.hpp"
#include "game/setpieces/Register.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace hm;
using namespace hm::game::encounter;

namespace {

constexpr float kGoalMs = 2.0f;
constexpr float kDt = 1.0f / 60.0f;

enum class Variant { Full, NoCrowd, NoAvoidance, NoColliders, NoClips, NoLogic };

const char* nameOf(Variant v) {
    switch (v) {
    case Variant::Full:
        return "whole encounter";
    case Variant::NoCrowd:
        return "  without the navigation crowd";
    case Variant::NoAvoidance:
        return "  crowd without avoidance";
    case Variant::NoColliders:
        return "  without zombie colliders";
    case Variant::NoClips:
        return "  without clip players";
    case Variant::NoLogic:
        return "  without zombie logic";
    }
    return "";
}

std::string levelText() {
    auto text = scene::readTextFile(std::string(HM_SOURCE_DIR) + "/scenes/Level1.scene.json");
    if (!text.ok()) {
        std::fprintf(stderr, "%s\n", text.error().c_str());
        std::exit(1);
    }
    return *text;
}

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

/// Milliseconds per frame of `zombies` chasers in Level1, with one part switched off.
double measure(const std::string& level, int zombies, Variant variant, int frames,
               double* steppedPerFrame = nullptr) {
    core::World world(core::World::Settings{3, 0.02f});
    auto& t = world.types();
    physics::registerTypes(t);
    nav::registerTypes(t);
    anim::registerTypes(t);
    audio::registerTypes(t);
    render::registerTypes(t);
    ui::registerTypes(t);
    input::registerTypes(t);
    registerTypes(t);
    // What the level carries besides the encounter: the rig, the stage, the ads, the set pieces.
    xr::registerTypes(t);
    kit::registerTypes(t);
    catalogue::registerTypes(t);
    game::ads::registerTypes(t);
    game::frontend::registerTypes(t);
    game::setpieces::registerTypes(t);
    auto opened = scene::openSceneFromString(world, level, "Level1.scene.json", core::LoadMode::Additive,
                                             scene::prefabsInFolder(std::string(HM_SOURCE_DIR) + "/scenes"));
    if (!opened.ok()) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        std::exit(1);
    }
    core::Scene& scene = **opened;
    const core::SceneObject* walker = scene.findAny("Walker"); // wave 1's zombie, as the template
    auto& nav = world.service<nav::Navigation>();
    nav::NavCrowdSettings crowd = nav.crowdSettings();
    crowd.maxAgents = std::max(crowd.maxAgents, zombies + 64);
    if (variant == Variant::NoAvoidance) crowd.avoidance = false;
    if (variant == Variant::NoCrowd) crowd.maxAgents = 1;
    nav.setCrowdSettings(crowd);

    std::vector<core::SceneObject*> horde;
    for (int i = 0; i < zombies; ++i) {
        // Rings 12 to 38 m around the player, inside the level's ground.
        const float angle = 2.399963f * static_cast<float>(i); // golden angle: an even spread
        const float radius =
            12.0f + 26.0f * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(zombies));
        const glm::vec3 at(std::sin(angle) * radius, 0.0f, std::cos(angle) * radius);
        horde.push_back(world.spawn(*walker, at, glm::quat(1, 0, 0, 0)));
    }
    for (core::SceneObject* z : horde) {
        if (variant == Variant::NoColliders)
            for (auto* c : z->getComponentsInChildren<physics::Collider>())
                c->setEnabled(false);
        if (variant == Variant::NoClips) z->getComponent<anim::ClipPlayer>()->setEnabled(false);
        if (variant == Variant::NoLogic) {
            z->getComponent<ZombieLogic>()->setEnabled(false);
            z->getComponent<ZombieLife>()->setEnabled(false);
            z->getComponent<CameraShake>()->setEnabled(false);
        }
    }
    for (int i = 0; i < 120; ++i)
        world.step(kDt); // starts, mesh placement, the first paths
    const double start = threadMs();
    long stepped = 0;
    for (int i = 0; i < frames; ++i) {
        world.step(kDt);
        stepped += nav.steppedAgents();
    }
    const double ms = (threadMs() - start) / frames;
    if (steppedPerFrame) *steppedPerFrame = static_cast<double>(stepped) / frames;
    return ms;
}

struct Figure {
    double best = 0.0;
    double worst = 0.0;
    double stepped = 0.0; // crowd agents stepped per frame: the same in every run
};

/// Best and worst of `repeats` measurements.
Figure measureRepeated(const std::string& level, int zombies, Variant variant, int frames, int repeats) {
    Figure f{1e30, 0.0};
    for (int r = 0; r < repeats; ++r) {
        const double ms = measure(level, zombies, variant, frames, &f.stepped);
        f.best = std::min(f.best, ms);
        f.worst = std::max(f.worst, ms);
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const std::string level = levelText();
    if (argc > 2 && std::string(argv[2]) != "all") {
        const int count = std::atoi(argv[2]);
        const Figure f = measureRepeated(level, count, Variant::Full, frames, repeats);
        std::printf("%d zombies: %.3f ms/frame (worst of %d: %.3f), %.0f crowd agents stepped a frame\n",
                    count, f.best, repeats, f.worst, f.stepped);
        return 0;
    }
    const double baseline = measureRepeated(level, 0, Variant::Full, frames, repeats).best;
    std::printf("Level1 as shipped (its own 20 zombies, mostly inactive): %.3f ms/frame\n\n", baseline);
    std::printf("%-34s %7s %12s %8s %12s %10s\n", "zombies chasing the player", "count", "ms/frame", "worst",
                "x baseline", "x 2ms goal");
    for (int count : {100, 1000}) {
        double full = 0.0;
        for (Variant v : {Variant::Full, Variant::NoCrowd, Variant::NoAvoidance, Variant::NoColliders,
                          Variant::NoClips, Variant::NoLogic}) {
            const Figure f = measureRepeated(level, count, v, frames, repeats);
            const double ms = f.best;
            if (v == Variant::Full) full = ms;
            std::printf("%-34s %7d %12.3f %8.3f %12.1f %10.2f", nameOf(v), count, ms, f.worst, ms / baseline,
                        ms / kGoalMs);
            if (v == Variant::Full) std::printf("   (%.0f crowd agents stepped a frame)", f.stepped);
            if (v != Variant::Full)
                std::printf("   (share %.3f ms, %4.1f%%)", full - ms, 100.0 * (full - ms) / full);
            std::printf("\n");
        }
        std::printf("\n");
    }
    return 0;
}
