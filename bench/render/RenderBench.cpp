// Cost of the window renderer drawing Level1: the play-through runs to a moment with zombies,
// fire, the flashlight and the HUD on screen, then the same frame is drawn again and again,
// first in one view and then in stereo (two eyes and the lens pass). Only drawFrame is timed,
// never the world's step. Each figure is the best of `repeats` runs of `frames` draws, with the
// worst beside it as the spread:
//   - cpu: the drawing thread's own CPU time (what the renderer itself spends: gathering,
//     uploads, GL calls; with Mesa's llvmpipe and LP_NUM_THREADS=0 it includes the rasteriser)
//   - wall: elapsed time up to glFinish (everything the frame costs, on any thread)
// Stereo is shown as a ratio to the single view measured in the same process.
//
//   bench_render [frames] [repeats] [screenshot folder] [seconds into the play-through] [quality]
//       defaults: 60 frames, 3 repeats, no screenshots, 10 s, the starting quality level (5)

#include "app/Bootstrap.hpp"
#include "engine/app/Application.hpp"
#include "engine/render/RenderScene.hpp"
#include "engine/render/window/WindowRenderer.hpp"
#include "engine/xr/XrDevice.hpp"

#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace hm;

namespace {

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Figure {
    double cpuBest = 1e30, cpuWorst = 0, wallBest = 1e30, wallWorst = 0;
};

Figure measure(render::WindowRenderer& window, int frames, int repeats) {
    Figure f;
    window.drawFrame(); // anything uploaded for the first time is not part of the figure
    glFinish();
    for (int r = 0; r < repeats; ++r) {
        const double c0 = threadMs(), w0 = wallMs();
        for (int i = 0; i < frames; ++i) {
            window.drawFrame();
            glFinish();
        }
        const double cpu = (threadMs() - c0) / frames, wall = (wallMs() - w0) / frames;
        f.cpuBest = std::min(f.cpuBest, cpu);
        f.cpuWorst = std::max(f.cpuWorst, cpu);
        f.wallBest = std::min(f.wallBest, wall);
        f.wallWorst = std::max(f.wallWorst, wall);
    }
    return f;
}

void print(const char* what, const Figure& f) {
    std::printf("%-8s cpu %7.2f ms (worst %7.2f)   wall %7.2f ms (worst %7.2f)\n", what, f.cpuBest, f.cpuWorst,
                f.wallBest, f.wallWorst);
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string shots = argc > 3 ? argv[3] : "";
    const double seconds = argc > 4 ? std::atof(argv[4]) : 10.0;
    const int quality = argc > 5 ? std::atoi(argv[5]) : -1;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    const auto data = std::filesystem::temp_directory_path() / ("hm-bench-render-" + std::to_string(getpid()));
    bootstrap::RunOptions options;
    options.scene = "Level1";
    options.inputScript = std::string(HM_SOURCE_DIR) + "/tests/game/encounter/Level1.play.txt";
    options.prefsPath = (data / "prefs.db").string();
    options.cachePath = (data / "cache").string();
    auto game = bootstrap::makeGame(options);
    if (!game) {
        std::fprintf(stderr, "%s\n", game.error().c_str());
        return 1;
    }
    core::World& world = (*game)->world();
    render::WindowOptions wo;
    wo.hidden = true;
    wo.vsync = false;
    if (auto opened = render::enableWindow(world, wo); !opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    auto& window = world.service<render::WindowRenderer>();
    if (quality >= 0) world.service<app::Application>().setQualityLevel(quality);
    while (world.time().time + 1e-6 < seconds)
        world.step(options.dt);
    std::printf("Level1 at %.1f s, %dx%d, %d frames x %d repeats\n", world.time().time, window.drawableSize().x,
                window.drawableSize().y, frames, repeats);

    const Figure mono = measure(window, frames, repeats);
    const render::FrameStats monoStats = window.lastFrame();
    if (!shots.empty()) (void)window.takeScreenshot(shots + "/level1-mono.png");
    auto& xr = world.service<xr::XrDevice>();
    xr.loadDevice(xr::XrDevice::kCardboard);
    xr.setEnabled(true);
    world.step(options.dt); // the device loads at the next frame begin
    world.step(options.dt);
    const Figure stereo = measure(window, frames, repeats);
    const render::FrameStats stereoStats = window.lastFrame();
    if (!shots.empty()) (void)window.takeScreenshot(shots + "/level1-stereo.png");

    print("mono", mono);
    print("stereo", stereo);
    const auto& rs = world.service<render::RenderScene>();
    std::printf("quality %d: %zu renderers; drawn mono %d (3D at %dx%d), stereo %d over both eyes (%dx%d each); "
                "%d particles, %d lights\n",
                rs.qualityLevel(), rs.instanceCount(), monoStats.draws, monoStats.sceneSize.x, monoStats.sceneSize.y,
                stereoStats.draws, stereoStats.sceneSize.x, stereoStats.sceneSize.y, stereoStats.particles,
                stereoStats.lights);
    std::printf("stereo / mono: cpu %.2f, wall %.2f\n", stereo.cpuBest / mono.cpuBest, stereo.wallBest / mono.wallBest);
    game->reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return 0;
}
