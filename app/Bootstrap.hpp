#pragma once
// Bootstrap: everything between "a World exists" and "the first scene runs" — registering every
// engine and game type, installing the scene sources, opening the prefs store, applying the
// command-line options. Shared by the `hollowmere` executable and the end-to-end tests.

#include "engine/audio/WavFile.hpp"
#include "engine/core/World.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hm::bootstrap {

/// What `hollowmere run` was asked to do.
struct RunOptions {
    /// A scene name (installed or content) or the path of a scene file.
    std::string scene = "Start";
    /// Content base URL or folder; empty = the embedded default built into the build tree.
    std::string content;
    /// The development content server, for the start scene too (its `isDev`).
    bool dev = false;
    /// Prefs file; empty = "<data dir>/prefs.db".
    std::string prefsPath;
    /// Content cache folder; empty = "cache" beside the prefs file.
    std::string cachePath;
    /// How long to run, in frames or in seconds of game time. Neither: 600 frames headless,
    /// until the last screenshot in a screenshot run, until the window is closed with one.
    std::optional<int> frames;
    std::optional<float> seconds;
    float dt = 1.0f / 60.0f;
    std::uint64_t seed = 1;
    std::string inputScript;
    std::string ads;
    /// "-" = standard output; empty = no log output.
    std::string logPath;
    std::string appVersion;
    bool autoplay = false;
    /// Given explicitly (a run is headless unless `window`).
    bool headless = false;
    /// Play in a window (SDL2 + OpenGL) in real time with sound; offscreen when no display can
    /// be reached.
    bool window = false;
    /// A window run without the sound device.
    bool mute = false;
    /// Size of the window (and of screenshots), pixels.
    int windowWidth = 1280;
    int windowHeight = 720;
    /// Writes the run's sound to this WAV file, mixed by game time (the same run gives the same
    /// file).
    std::string audioOut;
    /// "T:FILE": PNG screenshots at game time T (needs the window renderer; offscreen is fine).
    std::vector<std::string> screenshots;
    /// Writes every sound played to the log ("sound ZombieDead from Zombie03").
    bool logSounds = false;
    /// Writes every ad request to the log ("ad request banner UNIT extras npa=1 test devices none").
    bool logAds = false;
    /// Writes the engine's events to the log: scenes opened and closed, objects activated and
    /// deactivated, spawn and destroy counts per frame (engine/core/EventLog.hpp).
    bool logEvents = false;
    /// "T:FILE": JSON snapshots of every active object at game time T (engine/scene/SceneDump.hpp).
    std::vector<std::string> dumps;
};

/// Reads a --dump value "T:FILE": T in seconds of game time, 0 or more, and a file name. Fails
/// with a message naming the option and the value.
core::Result<std::pair<double, std::string>> parseDumpOption(std::string_view value);

/// Registers every engine and game component and asset type.
void registerAllTypes(reflect::Registry& registry);

/// The user's data folder (where the prefs file and the content cache live by default).
std::string defaultDataDirectory();

/// A running game: the World plus whatever the run owns alongside it (the log file, the sound
/// file).
class Game {
public:
    ~Game();
    core::World& world() { return *world_; }
    /// Runs as the options ask (app/RunLoop.cpp): headless frames of a fixed time, or a window
    /// in real time until it is closed or the game quits. Returns the exit code.
    int run();

private:
    friend core::Result<std::unique_ptr<Game>> makeGame(const RunOptions& options);
    Game() = default;
    int runHeadless();
    int runWindowed();
    /// After the last frame: the sound file put in place, the summary line printed (unless the
    /// log itself goes to standard output).
    int finish();
    /// Writes the dumps whose time has come (after a frame, or before the first for T = 0).
    void takeDueDumps();
    RunOptions options_;
    /// The --dump requests not taken yet, by game time.
    std::vector<std::pair<double, std::string>> dumps_;
    bool dumpFailed_ = false;
    std::unique_ptr<core::World> world_;
    std::FILE* logFile_ = nullptr;
    std::shared_ptr<audio::WavFile> audioFile_;
    int warnings_ = 0, errors_ = 0;
};

/// Builds a World set up as the options say, with its first scene loaded.
core::Result<std::unique_ptr<Game>> makeGame(const RunOptions& options);

} // namespace hm::bootstrap
