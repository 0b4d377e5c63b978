// The run loops of `hollowmere run`: headless frames of a fixed time (the same run gives the
// same log), or a window in real time until it is closed or the game quits.

#include "app/Bootstrap.hpp"
#include "engine/app/Application.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/render/window/WindowRenderer.hpp"
#include "engine/scene/SceneDump.hpp"
#include "engine/web/WebService.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace hm::bootstrap {

namespace {

using Clock = std::chrono::steady_clock;

// Headless frames when nothing says how long to run.
constexpr int kDefaultFrames = 600;
// A window frame never advances the game by more than this, seconds: after a stall (a window
// dragged, a debugger) the game slows down rather than jumping ahead.
constexpr double kLongestFrame = 0.1;
// Frames faster than this, seconds, wait for the rest: a display without vsync (Xvfb, some
// drivers) would otherwise spin a core drawing frames nobody sees.
constexpr double kShortestFrame = 1.0 / 240.0;
// How often a held (unfocused) window looks at its events, seconds.
constexpr double kHeldPoll = 0.05;

} // namespace

int Game::run() {
    return options_.window ? runWindowed() : runHeadless();
}

int Game::runHeadless() {
    auto& app = world_->service<app::Application>();
    auto& transfers = world_->service<web::WebService>().transfers();
    render::WindowRenderer* shots = world_->findService<render::WindowRenderer>();
    // A screenshot run with no length given ends with its last screenshot.
    const bool untilShots = shots && !options_.frames && !options_.seconds;
    const int frames =
        options_.seconds
            ? static_cast<int>(std::ceil(*options_.seconds / options_.dt))
            : options_.frames.value_or(untilShots ? std::numeric_limits<int>::max() : kDefaultFrames);
    takeDueDumps();
    for (int i = 0; i < frames && !app.quitRequested(); ++i) {
        world_->step(options_.dt);
        takeDueDumps();
        // Headless frames take no wall time, so a download would never keep up with them. Let
        // the network finish what it has before the next frame: a run then sees every transfer
        // complete at the frame after it started, and the same run gives the same log.
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (transfers.pending() > 0 && Clock::now() < deadline)
            transfers.waitForActivity(std::chrono::milliseconds(50));
        // The hidden window exists for the screenshots alone; drawing on after the last one
        // would only burn time in the software renderer.
        if (shots && shots->isOpen() && shots->pendingScreenshots() == 0) {
            shots->close();
            if (untilShots) break;
        }
    }
    return finish();
}

int Game::runWindowed() {
    auto& app = world_->service<app::Application>();
    auto& renderer = world_->service<render::WindowRenderer>();
    auto& mixer = world_->service<audio::AudioMixer>();
    const int frameLimit = options_.frames.value_or(std::numeric_limits<int>::max());
    const double timeLimit = options_.seconds ? static_cast<double>(*options_.seconds) : HUGE_VAL;
    auto last = Clock::now();
    double dt = 1.0 / 60.0; // the first frame's: nothing came before it
    bool held = false;
    takeDueDumps();
    for (int frame = 0; frame < frameLimit && !app.quitRequested() && renderer.isOpen();) {
        if (!app.hasFocus()) {
            if (!held) {
                held = true;
                mixer.setPaused(true);
                world_->log().info("paused: the window is in the background");
            }
            renderer.pollEvents();
            std::this_thread::sleep_for(std::chrono::duration<double>(kHeldPoll));
            last = Clock::now(); // the time away is not game time
            continue;
        }
        if (held) {
            held = false;
            mixer.setPaused(false);
            world_->log().info("resumed");
        }
        if (world_->time().time + 1e-9 >= timeLimit) break;
        world_->step(static_cast<float>(dt));
        takeDueDumps();
        ++frame;
        auto now = Clock::now();
        double took = std::chrono::duration<double>(now - last).count();
        if (took < kShortestFrame) {
            std::this_thread::sleep_for(std::chrono::duration<double>(kShortestFrame - took));
            now = Clock::now();
            took = std::chrono::duration<double>(now - last).count();
        }
        last = now;
        dt = std::min(took, kLongestFrame);
    }
    return finish();
}

void Game::takeDueDumps() {
    // The same tolerance as screenshots: game time is a sum of float frame times. A dump only
    // looks: nothing of it goes into the game's log, its mistakes go to standard error.
    const double now = world_->time().time + 1e-6;
    std::size_t taken = 0;
    for (; taken < dumps_.size() && dumps_[taken].first <= now; ++taken)
        if (auto written = scene::writeDump(*world_, dumps_[taken].second); !written) {
            std::fprintf(stderr, "hollowmere: --dump: %s\n", written.error().c_str());
            dumpFailed_ = true;
        }
    dumps_.erase(dumps_.begin(), dumps_.begin() + static_cast<std::ptrdiff_t>(taken));
}

int Game::finish() {
    int code = dumpFailed_ || !dumps_.empty() ? 1 : 0;
    for (const auto& [at, file] : dumps_)
        std::fprintf(stderr, "hollowmere: --dump '%g:%s': the run ended at %g s of game time, before it\n",
                     at, file.c_str(), world_->time().time);
    if (audioFile_) {
        if (auto done = audioFile_->finish(); !done) {
            std::fprintf(stderr, "hollowmere: --audio-out: %s\n", done.error().c_str());
            code = 1;
        }
    }
    if (options_.logPath != "-") {
        // Without the log on the terminal a run would say nothing at all: say where it got to.
        const core::Scene* scene = world_->activeScene();
        const auto count = [](int n, const char* what) {
            return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
        };
        std::printf("hollowmere: %s after %llu frames (%.1f s of game time); %s, %s%s\n",
                    scene ? scene->name().c_str() : "no scene open",
                    static_cast<unsigned long long>(world_->time().frameCount), world_->time().time,
                    count(warnings_, "warning").c_str(), count(errors_, "error").c_str(),
                    warnings_ + errors_ > 0
                        ? (options_.logPath.empty() ? " (--log - shows them)" : " (see the log)")
                        : "");
        std::fflush(stdout);
    }
    return code;
}

} // namespace hm::bootstrap
