#include "app/Bootstrap.hpp"

#include "app/Autoplayer.hpp"
#include "app/autoplay/FlatMenuAutoplay.hpp"
#include "app/autoplay/NavalBattleAutoplay.hpp"
#include "app/autoplay/ThirdPersonAutoplay.hpp"
#include "app/autoplay/VrMenuAutoplay.hpp"
#include "engine/ads/AdsClient.hpp"
#include "engine/ads/NetworkScript.hpp"
#include "engine/ads/Register.hpp"
#include "engine/anim/Register.hpp"
#include "engine/app/Application.hpp"
#include "engine/app/Register.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/Register.hpp"
#include "engine/audio/device/SdlAudioDevice.hpp"
#include "engine/catalogue/Catalogue.hpp"
#include "engine/catalogue/Register.hpp"
#include "engine/core/EventLog.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Register.hpp"
#include "engine/kit/Register.hpp"
#include "engine/nav/Register.hpp"
#include "engine/physics/Register.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/prefs/PrefsCommand.hpp"
#include "engine/prefs/Register.hpp"
#include "engine/render/Register.hpp"
#include "engine/render/window/WindowRenderer.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Register.hpp"
#include "engine/web/Register.hpp"
#include "engine/web/WebService.hpp"
#include "engine/xr/Register.hpp"
#include "engine/xr/XrDevice.hpp"
#include "game/ads/RegisterGameAds.hpp"
#include "game/content/ContentSettings.hpp"
#include "game/content/NetworkSettings.hpp"
#include "game/content/Register.hpp"
#include "game/encounter/CameraRotation.hpp"
#include "game/encounter/Register.hpp"
#include "game/foundation/Register.hpp"
#include "game/frontend/Register.hpp"
#include "game/hq/Register.hpp"
#include "game/setpieces/Register.hpp"
#include "game/thirdperson/Register.hpp"

#include <algorithm>
#include <charconv>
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
    hm::game::frontend::registerTypes(r);
    hm::game::hq::registerTypes(r);
    hm::game::setpieces::registerTypes(r);
    hm::game::thirdperson::registerTypes(r);
}

namespace {

// "file://" + absolute path for a local folder; URLs pass through.
std::string asUrl(const std::string& urlOrDir) {
    if (urlOrDir.find("://") != std::string::npos) return urlOrDir;
    return "file://" + fs::absolute(urlOrDir).lexically_normal().string();
}

// The input script's gaze and look lines drive the XR layer: what lies at the view centre and
// where the head points.
void connectScriptToXr(core::World& world) {
    auto& input = world.service<input::Input>();
    input.onScriptVerb("gaze", [&world](const input::ScriptEvent& e) {
        auto& xr = world.service<xr::XrDevice>();
        if (e.args.empty() || e.args[0] == "none") {
            xr.setGazeTarget(nullptr);
            return;
        }
        core::SceneObject* target = world.find(e.args[0]);
        if (!target)
            world.log().warning("input script line " + std::to_string(e.line) + ": no object '" + e.args[0] +
                                "' to gaze at");
        xr.setGazeTarget(target);
    });
    input.onScriptVerb("look", [&world](const input::ScriptEvent& e) {
        auto& xr = world.service<xr::XrDevice>();
        xr.releaseGaze(); // the head moves: what lies at the view centre is cast again
        if (e.args.size() == 1) {
            core::SceneObject* target = world.find(e.args[0]);
            if (!target) {
                world.log().warning("input script line " + std::to_string(e.line) + ": no object '" +
                                    e.args[0] + "' to look at");
                return;
            }
            const glm::vec2 screen = world.service<ui::EventSystem>().screenSize();
            if (!xr.lookAt(ui::worldCenterOf(*target, screen)))
                world.log().warning("input script line " + std::to_string(e.line) + ": no eye to look with");
            return;
        }
        glm::vec3 euler(0.0f);
        for (std::size_t i = 0; i < 3 && i < e.args.size(); ++i)
            euler[static_cast<int>(i)] = std::stof(e.args[i]);
        // The pose is where the player looks. A rig with a mouse look takes it there and the head
        // is straightened, so the view is that pose flat and in the viewer alike (the view turns
        // the camera by the head); without one the head takes it.
        core::SceneObject* cam = world.find("Main Camera");
        auto* look = cam ? cam->getComponent<game::encounter::CameraRotation>() : nullptr;
        if (look) {
            look->pitch = euler.x;
            look->yaw = euler.y;
            xr.setHeadPose(glm::vec3(0.0f));
        } else {
            xr.setHeadPose(euler);
        }
    });
}

// `dump NAME` writes where an object is and the display mode (the XR device loaded and the VR
// flag), for testers following a run in its log.
void connectScriptDump(core::World& world) {
    world.service<input::Input>().onScriptVerb("dump", [&world](const input::ScriptEvent& e) {
        core::SceneObject* o = world.find(e.args[0]);
        if (!o) {
            world.log().warning("input script line " + std::to_string(e.line) + ": dump: no active object '" +
                                e.args[0] + "'");
            return;
        }
        const glm::vec3 p = o->transform().position();
        char text[96];
        std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z));
        const auto& xr = world.service<xr::XrDevice>();
        world.log().info("dump " + e.args[0] + ": position " + text + "; xr \"" + xr.loadedDeviceName() +
                         "\" " + (xr.enabled() ? "enabled" : "disabled"));
    });
}

// Which SDL video driver opens the window. Left to itself SDL tries Wayland first and, on a
// machine without it, prints a line about XDG_RUNTIME_DIR that means nothing to a player: ask
// for X11 where there is no Wayland, falling back to drawing offscreen when no display answers.
void chooseVideoDriver() {
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("WAYLAND_DISPLAY")) return;
    ::setenv("SDL_VIDEODRIVER", "x11,offscreen", 0);
}

std::string noSuchScene(const std::string& name) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(HM_INSTALLED_SCENES, ec)) {
        const std::string file = f.path().filename().string();
        if (file.ends_with(".scene.json")) names.push_back(file.substr(0, file.size() - 11));
    }
    std::sort(names.begin(), names.end());
    std::string list;
    for (const auto& n : names)
        list += (list.empty() ? "" : ", ") + n;
    return "no scene named '" + name + "'; the scenes are " + list +
           " (or give the path of a .scene.json file)";
}

// The sound: clips from the synthesised sound folder; the device in a window run, the WAV file
// of --audio-out. A missing device is no reason not to play.
core::Result<std::shared_ptr<audio::WavFile>> setUpSound(core::World& world, const RunOptions& options) {
    auto& mixer = world.service<audio::AudioMixer>();
    mixer.addSoundFolder(HM_SOUNDS_DIR);
    std::shared_ptr<audio::WavFile> file;
    if (!options.audioOut.empty()) {
        auto made = audio::WavFile::create(options.audioOut, audio::AudioMixer::kSampleRate);
        if (!made) return core::fail("--audio-out: " + made.error());
        file = std::move(made).value();
        mixer.addSink(file);
    }
    if (options.window && !options.mute) {
        auto device = audio::SdlAudioDevice::open();
        if (device)
            mixer.addSink(std::shared_ptr<audio::AudioSink>(std::move(device).value()));
        else
            world.log().warning("sound: " + device.error() + "; playing without sound");
    }
    return file;
}

} // namespace

core::Result<std::pair<double, std::string>> parseDumpOption(std::string_view value) {
    const std::string quoted = "--dump '" + std::string(value) + "'";
    const auto colon = value.find(':');
    if (colon == std::string_view::npos) return core::fail(quoted + ": expected TIME:FILE");
    const std::string_view timeText = value.substr(0, colon);
    double t = 0.0;
    const auto [end, ec] = std::from_chars(timeText.data(), timeText.data() + timeText.size(), t);
    if (timeText.empty() || ec != std::errc() || end != timeText.data() + timeText.size() ||
        !std::isfinite(t) || t < 0.0)
        return core::fail(quoted + ": the time must be a number of seconds, 0 or more");
    if (colon + 1 == value.size()) return core::fail(quoted + ": no file name");
    return std::make_pair(t, std::string(value.substr(colon + 1)));
}

std::string defaultDataDirectory() {
    return fs::path(hm::prefs::defaultPrefsPath()).parent_path().string();
}

Game::~Game() {
    world_.reset(); // hooks may still log while the scenes close
    if (logFile_) std::fclose(logFile_);
}

core::Result<std::unique_ptr<Game>> makeGame(const RunOptions& options) {
    std::unique_ptr<Game> game(new Game());
    game->options_ = options;
    game->world_ =
        std::make_unique<core::World>(core::World::Settings{.seed = options.seed, .fixedDeltaTime = 0.02f});
    core::World& world = *game->world_;

    world.log().addSink([g = game.get()](const core::LogLine& line) {
        if (line.level == core::LogLevel::Warning) ++g->warnings_;
        if (line.level == core::LogLevel::Error) ++g->errors_;
    });
    if (options.logPath == "-") {
        world.log().addSink(core::Log::streamSink(stdout));
    } else if (!options.logPath.empty()) {
        game->logFile_ = std::fopen(options.logPath.c_str(), "w");
        if (!game->logFile_) return core::fail("cannot write the log file '" + options.logPath + "'");
        world.log().addSink(core::Log::streamSink(game->logFile_));
    }

    registerAllTypes(world.types());

    const std::string dataDir = defaultDataDirectory();
    const std::string prefsPath =
        options.prefsPath.empty() ? (fs::path(dataDir) / "prefs.db").string() : options.prefsPath;
    std::error_code ec;
    if (auto parent = fs::path(prefsPath).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
    if (auto opened = world.service<prefs::Prefs>().open(prefsPath); !opened)
        return core::fail("cannot open the prefs store '" + prefsPath + "': " + opened.error());

    auto& app = world.service<app::Application>();
    if (!options.appVersion.empty()) app.setVersion(options.appVersion);
    if (auto parent = fs::path(prefsPath).parent_path(); !parent.empty())
        (void)app.setDataDirectory(parent.string());

    auto& content = world.service<game::content::ContentSettings>();
    if (!options.content.empty())
        (options.dev ? content.developmentUrl : content.productionUrl) = asUrl(options.content);
    content.useDevelopmentServer = options.dev;
    // The start scene picks the content server when it runs; a run that opens another scene first
    // (--scene FlatMenu) loads its levels from the server the options name.
    game::content::NetworkSettings::setAddressablesLoadPath(world, options.dev ? content.developmentUrl
                                                                               : content.productionUrl);
    // The cache lives beside the prefs file, wherever that is.
    const fs::path cache =
        options.cachePath.empty() ? fs::path(prefsPath).parent_path() / "cache" : fs::path(options.cachePath);
    world.service<catalogue::Catalogue>().setCacheFolder(cache / "content");
    world.service<web::WebService>().setBundleCacheFolder(cache / "bundles");

    if (!options.ads.empty())
        if (auto configured = ads::configureSimulatedNetwork(world.service<ads::AdsClient>(), options.ads);
            !configured)
            return core::fail(configured.error());

    if (options.window || !options.screenshots.empty()) {
        chooseVideoDriver();
        render::WindowOptions wo;
        wo.width = options.windowWidth;
        wo.height = options.windowHeight;
        wo.hidden = !options.window; // screenshots alone need no visible window
        wo.vsync = options.window;
        if (auto opened = render::enableWindow(world, wo); !opened) return core::fail(opened.error());
        // The desk stands in for the phone: the mouse turns the head, F2 docks it in the viewer.
        world.service<xr::XrDevice>().setMouseTurnsHead(true);
        world.service<xr::XrDevice>().setViewerToggleKey("F2");
        for (const auto& shot : options.screenshots) {
            auto parsed = render::parseScreenshotOption(shot);
            if (!parsed) return core::fail(parsed.error());
            render::scheduleScreenshot(world, parsed->first, parsed->second);
        }
    }
    if (auto sound = setUpSound(world, options); !sound)
        return core::fail(sound.error());
    else
        game->audioFile_ = std::move(sound).value();
    if (options.logSounds)
        world.service<audio::AudioMixer>().addOutput([&world](const audio::AudioEvent& e) {
            if (e.kind != audio::AudioEventKind::Play && e.kind != audio::AudioEventKind::OneShot) return;
            world.log().info("sound " + e.clip + " from " + e.source);
        });
    // Before the first scene opens, so the trace starts with it.
    if (options.logEvents) world.service<core::EventLog>();
    for (const auto& dump : options.dumps) {
        auto parsed = parseDumpOption(dump);
        if (!parsed) return core::fail(parsed.error());
        game->dumps_.push_back(std::move(parsed).value());
    }
    std::stable_sort(game->dumps_.begin(), game->dumps_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (options.logAds)
        world.service<ads::AdsClient>().addRequestObserver(
            [&world](ads::AdFormat format, const std::string& unit, const ads::AdRequest& request) {
                world.log().info(ads::describeRequest(format, unit, request));
            });
    ui::installScriptVerbs(world);
    if (options.autoplay) {
        auto& autoplayer = world.service<Autoplayer>();
        autoplayer.addScenePlayer(std::make_unique<VrMenuAutoplay>());
        autoplayer.addScenePlayer(std::make_unique<FlatMenuAutoplay>());
        autoplayer.addScenePlayer(std::make_unique<NavalBattleAutoplay>());
        autoplayer.addScenePlayer(std::make_unique<ThirdPersonAutoplay>());
    }
    connectScriptToXr(world);
    connectScriptDump(world);
    if (!options.inputScript.empty()) {
        auto text = scene::readTextFile(options.inputScript);
        if (!text) return core::fail("--input: " + text.error());
        auto script = input::InputScript::parse(*text);
        if (!script) return core::fail(options.inputScript + ": " + script.error());
        world.service<input::Input>().playScript(std::move(script).value());
    }

    auto factory = std::make_unique<scene::JsonSceneFactory>();
    factory->addSearchDir(HM_INSTALLED_SCENES);
    std::string first = options.scene;
    if (first.size() > 5 && first.ends_with(".json")) {
        // A scene file given on the command line: load it under the name it declares.
        auto text = scene::readTextFile(first);
        if (!text) return core::fail(text.error());
        // Its prefabs are the ones in the folder it sits in.
        auto prefabs = scene::prefabsInFolder(fs::path(first).parent_path());
        auto probe = scene::buildScene(world, *text, fs::path(first).filename().string(), prefabs);
        if (!probe) return core::fail(probe.error());
        const std::string name = (*probe)->name();
        factory->addDocument(name, std::move(text).value(), fs::path(first).filename().string(), prefabs);
        first = name;
    }
    if (!factory->has(first)) return core::fail(noSuchScene(first));
    world.setSceneFactory(std::move(factory));
    if (auto loaded = world.loadSceneNow(first); !loaded) return core::fail(loaded.error());
    return game;
}

} // namespace hm::bootstrap
