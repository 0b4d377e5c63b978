#include "Bootstrap.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/Application.hpp"
#include "app/Register.hpp"
#include "prefs/Prefs.hpp"
#include "prefs/PrefsCommand.hpp"
#include "prefs/Register.hpp"
#include "scene/SceneLoader.hpp"
#include "xr/Register.hpp"

namespace hm::bootstrap {

namespace fs = std::filesystem;

void registerAllTypes(reflect::Registry& r) {
    hm::prefs::registerTypes(r);
    hm::app::registerTypes(r);
    hm::xr::registerTypes(r);
}

std::string defaultDataDirectory() { return fs::path(hm::defaultPrefsPath()).parent_path().string(); }

Game::~Game() {
    world_.reset(); // hooks may still log while the scenes close
    if (logFile_) std::fclose(logFile_);
}

int Game::run() {
    auto& app = world_->service<Application>();
    const int frames = options_.seconds ? static_cast<int>(std::ceil(*options_.seconds / options_.dt)) : options_.frames;
    for (int i = 0; i < frames && !app.quitRequested(); ++i) world_->step(options_.dt);
    return 0;
}

Result<std::unique_ptr<Game>> makeGame(const RunOptions& options) {
    std::unique_ptr<Game> game(new Game());
    game->options_ = options;
    game->world_ = std::make_unique<World>(World::Settings{.seed = options.seed, .fixedDeltaTime = 0.02f});
    World& world = *game->world_;

    if (options.logPath == "-") {
        world.log().addSink(Log::streamSink(stdout));
    } else if (!options.logPath.empty()) {
        game->logFile_ = std::fopen(options.logPath.c_str(), "w");
        if (!game->logFile_) return fail("cannot write the log file '" + options.logPath + "'");
        world.log().addSink(Log::streamSink(game->logFile_));
    }

    registerAllTypes(world.types());

    const std::string dataDir = defaultDataDirectory();
    const std::string prefsPath = options.prefsPath.empty() ? (fs::path(dataDir) / "prefs.db").string() : options.prefsPath;
    std::error_code ec;
    if (auto parent = fs::path(prefsPath).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
    if (auto opened = world.service<Prefs>().open(prefsPath); !opened)
        return fail("cannot open the prefs store '" + prefsPath + "': " + opened.error());

    auto& app = world.service<Application>();
    app.setVersion(options.appVersion.empty() ? std::string(HM_PROJECT_VERSION) : options.appVersion);
    if (auto parent = fs::path(prefsPath).parent_path(); !parent.empty()) (void)app.setDataDirectory(parent.string());

    auto factory = std::make_unique<scene::JsonSceneFactory>();
    factory->addSearchDir(HM_INSTALLED_SCENES);
    std::string first = options.scene;
    if (first.size() > 5 && first.ends_with(".json")) {
        // A scene file given on the command line: load it under the name it declares.
        auto text = scene::readTextFile(first);
        if (!text) return fail(text.error());
        auto probe = scene::buildScene(world, *text, fs::path(first).filename().string());
        if (!probe) return fail(probe.error());
        const std::string name = (*probe)->name();
        factory->addDocument(name, std::move(text).value(), fs::path(first).filename().string());
        first = name;
    }
    world.setSceneFactory(std::move(factory));
    if (auto loaded = world.loadSceneNow(first); !loaded) return fail(loaded.error());
    return game;
}

} // namespace hm::bootstrap
