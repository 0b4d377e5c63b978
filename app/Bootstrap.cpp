#include "Bootstrap.hpp"

#include "Autoplayer.hpp"
#include "ads/AdsClient.hpp"
#include "ads/NetworkScript.hpp"
#include "ads/Register.hpp"
#include "ads/RegisterGameAds.hpp"
#include "anim/Register.hpp"
#include "app/Application.hpp"
#include "app/Register.hpp"
#include "audio/AudioMixer.hpp"
#include "audio/Register.hpp"
#include "catalogue/Catalogue.hpp"
#include "catalogue/Register.hpp"
#include "content/ContentSettings.hpp"
#include "content/Register.hpp"
#include "encounter/CameraRotation.hpp"
#include "encounter/Register.hpp"
#include "foundation/Register.hpp"
#include "input/Input.hpp"
#include "input/Register.hpp"
#include "kit/Register.hpp"
#include "nav/Register.hpp"
#include "physics/Register.hpp"
#include "prefs/Prefs.hpp"
#include "prefs/PrefsCommand.hpp"
#include "prefs/Register.hpp"
#include "render/Register.hpp"
#include "render/window/WindowRenderer.hpp"
#include "scene/SceneLoader.hpp"
#include "ui/Register.hpp"
#include "web/Register.hpp"
#include "web/WebService.hpp"
#include "xr/Register.hpp"
#include "xr/XrDevice.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace hm::bootstrap {

namespace fs = std::filesystem;

void registerAllTypes(reflect::Registry& r) {
    // engine
    hm::prefs::registerTypes(r);
    hm::app::registerTypes(r);
    hm::xr::registerTypes(r);
    hm::physics::registerTypes(r);
    hm::nav::registerTypes(r);
    hm::anim::registerTypes(r);
    hm::audio::registerTypes(r);
    hm::input::registerTypes(r);
    hm::ui::registerTypes(r);
    hm::render::registerTypes(r);
    hm::kit::registerTypes(r);
    hm::web::registerTypes(r);
    hm::catalogue::registerTypes(r);
    hm::ads::registerTypes(r);
    // game
    hm::game::foundation::registerTypes(r);
    hm::game::content::registerTypes(r);
    hm::game::ads::registerTypes(r);
    hm::game::encounter::registerTypes(r);
}

namespace {

// "file://" + absolute path for a local folder; URLs pass through.
std::string asUrl(const std::string& urlOrDir) {
    if (urlOrDir.find("://") != std::string::npos) return urlOrDir;
    return "file://" + fs::absolute(urlOrDir).lexically_normal().string();
}

// The input script's gaze and look lines drive the XR layer: what lies at the view centre and
// where the head points.
void connectScriptToXr(World& world) {
    auto& input = world.service<input::Input>();
    input.onScriptVerb("gaze", [&world](const input::ScriptEvent& e) {
        auto& xr = world.service<XrDevice>();
        if (e.args.empty() || e.args[0] == "none") {
            xr.setGazeTarget(nullptr);
            return;
        }
        SceneObject* target = world.find(e.args[0]);
        if (!target)
            world.log().warning("input script line " + std::to_string(e.line) + ": no object '" + e.args[0] +
                                "' to gaze at");
        xr.setGazeTarget(target);
    });
    input.onScriptVerb("look", [&world](const input::ScriptEvent& e) {
        glm::vec3 euler(0.0f);
        for (std::size_t i = 0; i < 3 && i < e.args.size(); ++i)
            euler[static_cast<int>(i)] = std::stof(e.args[i]);
        world.service<XrDevice>().setHeadPose(euler);
        // With VR off the head is the flat rig's mouse look.
        if (SceneObject* cam = world.find("Main Camera"))
            if (auto* look = cam->getComponent<game::encounter::CameraRotation>()) {
                look->pitch = euler.x;
                look->yaw = euler.y;
            }
    });
}

} // namespace

std::string defaultDataDirectory() {
    return fs::path(hm::defaultPrefsPath()).parent_path().string();
}

Game::~Game() {
    world_.reset(); // hooks may still log while the scenes close
    if (logFile_) std::fclose(logFile_);
}

int Game::run() {
    auto& app = world_->service<Application>();
    auto& transfers = world_->service<web::WebService>().transfers();
    const int frames =
        options_.seconds ? static_cast<int>(std::ceil(*options_.seconds / options_.dt)) : options_.frames;
    for (int i = 0; i < frames && !app.quitRequested(); ++i) {
        world_->step(options_.dt);
        // Headless frames take no wall time, so a download would never keep up with them. Let
        // the network finish what it has before the next frame: a run then sees every transfer
        // complete at the frame after it started, and the same run gives the same log.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (transfers.pending() > 0 && std::chrono::steady_clock::now() < deadline)
            transfers.waitForActivity(std::chrono::milliseconds(50));
    }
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
    const std::string prefsPath =
        options.prefsPath.empty() ? (fs::path(dataDir) / "prefs.db").string() : options.prefsPath;
    std::error_code ec;
    if (auto parent = fs::path(prefsPath).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
    if (auto opened = world.service<Prefs>().open(prefsPath); !opened)
        return fail("cannot open the prefs store '" + prefsPath + "': " + opened.error());

    auto& app = world.service<Application>();
    app.setVersion(options.appVersion.empty() ? std::string(HM_PROJECT_VERSION) : options.appVersion);
    if (auto parent = fs::path(prefsPath).parent_path(); !parent.empty())
        (void)app.setDataDirectory(parent.string());

    auto& content = world.service<game::content::ContentSettings>();
    if (!options.content.empty())
        (options.dev ? content.developmentUrl : content.productionUrl) = asUrl(options.content);
    const fs::path cache =
        options.cachePath.empty() ? fs::path(dataDir) / "cache" : fs::path(options.cachePath);
    world.service<catalogue::Catalogue>().setCacheFolder(cache / "content");
    world.service<web::WebService>().setBundleCacheFolder(cache / "bundles");

    if (!options.ads.empty())
        if (auto configured = ads::configureSimulatedNetwork(world.service<ads::AdsClient>(), options.ads);
            !configured)
            return fail("--ads: " + configured.error());

    if (options.window || !options.screenshots.empty()) {
        render::WindowOptions wo;
        wo.hidden = !options.window; // screenshots alone need no visible window
        wo.vsync = options.window;
        if (auto opened = render::enableWindow(world, wo); !opened)
            return fail("--window: " + opened.error());
        for (const auto& shot : options.screenshots) {
            auto parsed = render::parseScreenshotOption(shot);
            if (!parsed) return fail("--screenshot: " + parsed.error());
            render::scheduleScreenshot(world, parsed->first, parsed->second);
        }
    }
    if (options.logSounds)
        world.service<audio::AudioMixer>().addOutput([&world](const audio::AudioEvent& e) {
            if (e.kind != audio::AudioEventKind::Play && e.kind != audio::AudioEventKind::OneShot) return;
            world.log().info("sound " + e.clip + " from " + e.source);
        });
    ui::installScriptVerbs(world);
    if (options.autoplay) world.service<Autoplayer>();
    connectScriptToXr(world);
    if (!options.inputScript.empty()) {
        auto text = scene::readTextFile(options.inputScript);
        if (!text) return fail(text.error());
        auto script = input::InputScript::parse(*text);
        if (!script) return fail(options.inputScript + ": " + script.error());
        world.service<input::Input>().playScript(std::move(script).value());
    }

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
