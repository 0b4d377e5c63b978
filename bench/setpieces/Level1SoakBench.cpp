// Level1 headless for ten minutes of game time with the trigger held all the way: the scripted
// play-through of the three waves (tests/game/encounter/Level1.play.txt), then the trigger held on
// and pressed again every two seconds (so the gun reloads) while the helicopter fires at the player.
// Every 10 s it prints the live objects of the open scenes and the process's resident memory; the
// verdict compares the largest value after the first minute with the value at the first minute.
//
// The same level with its clean-up behaviours taken out (the Blood, barrel-explosion and glass
// effects keep their objects; the helicopter's explosions still remove themselves) runs second, in
// the same process, as the baseline for the object count: that is the level as it was.
//
//   bench_level1_soak [minutes]        default 10

#include "engine/anim/Register.hpp"
#include "engine/app/Register.hpp"
#include "engine/audio/Register.hpp"
#include "engine/catalogue/Register.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/input/Register.hpp"
#include "engine/kit/Register.hpp"
#include "engine/nav/Register.hpp"
#include "engine/physics/Register.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/Register.hpp"
#include "game/ads/RegisterGameAds.hpp"
#include "game/encounter/CameraRotation.hpp"
#include "game/encounter/Register.hpp"
#include "game/frontend/Register.hpp"
#include "game/setpieces/Register.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

using namespace hm;

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::string source(const std::string& relative) {
    auto text = scene::readTextFile(std::string(HM_SOURCE_DIR) + "/" + relative);
    if (!text.ok()) {
        std::fprintf(stderr, "%s\n", text.error().c_str());
        std::exit(1);
    }
    return *text;
}

// Resident memory of this process, megabytes.
double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

long liveObjects(const core::World& world) {
    return static_cast<long>(world.countObjects());
}

// The level with the clean-up components dropped from its own templates.
std::string withoutCleanUps(const std::string& level) {
    auto doc = nlohmann::json::parse(level);
    for (auto& [name, tmpl] : doc["templates"].items()) {
        if (!tmpl.contains("components")) continue;
        auto& list = tmpl["components"];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const nlohmann::json& c) {
                                      const std::string type = c.value("type", "");
                                      return type == "DestroyAfterTimeParticle" || type == "Destroy" ||
                                             type == "DestroyObject" || type == "DelayedDestroy";
                                  }),
                   list.end());
    }
    return doc.dump();
}

struct Sample {
    double at;
    long objects;
    double mb;
};

std::vector<Sample> soak(const std::string& level, double seconds, bool print) {
    core::World world(core::World::Settings{1, 0.02f});
    auto& t = world.types();
    physics::registerTypes(t);
    nav::registerTypes(t);
    anim::registerTypes(t);
    audio::registerTypes(t);
    render::registerTypes(t);
    ui::registerTypes(t);
    input::registerTypes(t);
    app::registerTypes(t);
    xr::registerTypes(t);
    kit::registerTypes(t);
    catalogue::registerTypes(t);
    game::ads::registerTypes(t);
    game::frontend::registerTypes(t);
    game::encounter::registerTypes(t);
    game::setpieces::registerTypes(t);
    auto opened = scene::openSceneFromString(world, level, "Level1.scene.json", core::LoadMode::Additive,
                                             scene::prefabsInFolder(std::string(HM_SOURCE_DIR) + "/scenes"));
    if (!opened.ok()) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        std::exit(1);
    }

    std::string script = source("tests/game/encounter/Level1.play.txt");
    for (int s = 100; s < static_cast<int>(seconds); s += 2)
        script += std::to_string(s) + " mouse 0 up\n" + std::to_string(s) + ".05 mouse 0 down\n";
    auto parsed = input::InputScript::parse(script);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s\n", parsed.error().c_str());
        std::exit(1);
    }
    auto& in = world.service<input::Input>();
    in.onScriptVerb("look", [&world](const input::ScriptEvent& e) {
        core::SceneObject* cam = world.find("Main Camera");
        if (!cam || e.args.size() < 2) return;
        auto* look = cam->getComponent<game::encounter::CameraRotation>();
        look->pitch = std::stof(e.args[0]);
        look->yaw = std::stof(e.args[1]);
    });
    in.playScript(std::move(*parsed));

    std::vector<Sample> samples;
    double next = 10.0;
    while (world.time().time < seconds) {
        world.step(kDt);
        if (world.time().time + 1e-9 >= next) {
            samples.push_back({next, liveObjects(world), residentMb()});
            if (print)
                std::printf("%6.0f s  %6ld objects  %7.1f MB\n", next, samples.back().objects,
                            samples.back().mb);
            next += 10.0;
        }
    }
    return samples;
}

Sample at(const std::vector<Sample>& s, double t) {
    for (const Sample& x : s)
        if (x.at >= t - 1e-6) return x;
    return s.back();
}

Sample peakAfter(const std::vector<Sample>& s, double t) {
    Sample peak{t, 0, 0.0};
    for (const Sample& x : s)
        if (x.at > t + 1e-6) {
            peak.objects = std::max(peak.objects, x.objects);
            peak.mb = std::max(peak.mb, x.mb);
        }
    return peak;
}

} // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const double seconds = std::max(2.0, minutes) * 60.0;
    const std::string level = source("scenes/Level1.scene.json");

    std::printf("Level1 as shipped, %.0f min of game time at 60 Hz, the trigger held:\n", seconds / 60.0);
    const auto shipped = soak(level, seconds, true);
    std::printf("\nthe same level without its clean-up behaviours (the baseline):\n");
    const auto baseline = soak(withoutCleanUps(level), seconds, true);

    const Sample s1 = at(shipped, 60.0), sPeak = peakAfter(shipped, 60.0), sEnd = shipped.back();
    const Sample b1 = at(baseline, 60.0), bEnd = baseline.back();
    std::printf("\nshipped:  objects at 1 min %ld, most after it %ld (x%.3f), at the end %ld (x%.3f)\n",
                s1.objects, sPeak.objects,
                static_cast<double>(sPeak.objects) / static_cast<double>(s1.objects), sEnd.objects,
                static_cast<double>(sEnd.objects) / static_cast<double>(s1.objects));
    std::printf("          memory at 1 min %.1f MB, most after it %.1f MB (x%.3f)\n", s1.mb, sPeak.mb,
                sPeak.mb / s1.mb);
    std::printf("baseline: objects at 1 min %ld, at the end %ld (x%.3f); shipped/baseline at the end x%.3f\n",
                b1.objects, bEnd.objects, static_cast<double>(bEnd.objects) / static_cast<double>(b1.objects),
                static_cast<double>(sEnd.objects) / static_cast<double>(bEnd.objects));
    const bool flat = sPeak.objects <= s1.objects + s1.objects / 20 && sPeak.mb <= s1.mb * 1.05;
    std::printf("%s\n", flat ? "flat after the first minute" : "NOT flat after the first minute");
    return flat ? 0 : 1;
}
