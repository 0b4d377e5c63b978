#pragma once
// Bootstrap: everything between "a World exists" and "the first scene runs" — registering every
// engine and game type, installing the scene sources, opening the prefs store, applying the
// command-line options. Shared by the `hollowmere` executable and the end-to-end tests.

#include "engine/core/World.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hm::bootstrap {

/// What `hollowmere run` was asked to do.
struct RunOptions {
    /// A scene name (installed or content) or the path of a scene file.
    std::string scene = "Start";
    /// Content base URL or folder; empty = the embedded default built into the build tree.
    std::string content;
    bool dev = false;
    /// Prefs file; empty = "<data dir>/prefs.db".
    std::string prefsPath;
    /// Content cache folder; empty = "<data dir>/cache".
    std::string cachePath;
    int frames = 600;
    std::optional<float> seconds;
    float dt = 1.0f / 60.0f;
    std::uint64_t seed = 1;
    std::string inputScript;
    std::string ads;
    /// "-" = standard output; empty = no log output.
    std::string logPath;
    std::string appVersion;
    bool autoplay = false;
    bool headless = true;
    /// Open a window (SDL2 + OpenGL); offscreen when no display can be reached.
    bool window = false;
    /// "T:FILE": PNG screenshots at game time T (needs the window renderer; offscreen is fine).
    std::vector<std::string> screenshots;
    /// Writes every sound played to the log ("sound ZombieDead from Zombie03").
    bool logSounds = false;
    /// Writes every ad request to the log ("ad request banner UNIT extras npa=1 test devices none").
    bool logAds = false;
};

/// Registers every engine and game component and asset type.
void registerAllTypes(reflect::Registry& registry);

/// The user's data folder (where the prefs file and the content cache live by default).
std::string defaultDataDirectory();

/// A running game: the World plus whatever the run owns alongside it (the log file).
class Game {
public:
    ~Game();
    core::World& world() { return *world_; }
    /// Steps the frames the options ask for (or until the game quits). Returns the exit code.
    int run();

private:
    friend core::Result<std::unique_ptr<Game>> makeGame(const RunOptions& options);
    Game() = default;
    RunOptions options_;
    std::unique_ptr<core::World> world_;
    std::FILE* logFile_ = nullptr;
};

/// Builds a World set up as the options say, with its first scene loaded.
core::Result<std::unique_ptr<Game>> makeGame(const RunOptions& options);

} // namespace hm::bootstrap
