// hollowmere: runs the game (headless by default here), and small maintenance commands.

#include "app/Bootstrap.hpp"
#include "engine/app/Application.hpp"
#include "engine/prefs/PrefsCommand.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    using hm::bootstrap::RunOptions;

    // "prefs" is a tool of its own with its own small grammar; hand it the rest of the line.
    if (argc >= 2 && std::string_view(argv[1]) == "prefs") {
        std::vector<std::string> args(argv + 2, argv + argc);
        return hm::prefs::runPrefsCommand(args, std::cout, std::cerr);
    }

    CLI::App cli{"Hollowmere: a first-person VR action game for phones"};
    cli.set_version_flag("--version", std::string(hm::app::buildVersion()));
    cli.footer("Stored preferences:\n  hollowmere prefs (get KEY | set KEY int|float|string VALUE | dump | "
               "clear) [--prefs FILE]");
    RunOptions opt;
    auto addRunOptions = [&opt](CLI::App& a) {
        a.add_option("--scene", opt.scene, "scene name or scene file to start with")->capture_default_str();
        a.add_option("--content", opt.content, "content base URL or folder (default: the embedded content)");
        a.add_flag("--dev", opt.dev, "use the development content server");
        a.add_option("--prefs", opt.prefsPath, "stored preferences file");
        a.add_option("--cache", opt.cachePath, "content cache folder");
        a.add_option("--frames", opt.frames, "frames to run")->capture_default_str();
        a.add_option("--seconds", opt.seconds, "game seconds to run (instead of --frames)");
        a.add_option("--dt", opt.dt, "frame time in seconds")->capture_default_str();
        a.add_option("--seed", opt.seed, "random seed")->capture_default_str();
        a.add_option("--input", opt.inputScript, "input script to play");
        a.add_option("--ads", opt.ads, "simulated ad network: fill, nofill or a script file");
        a.add_option("--log", opt.logPath, "write every log line to FILE ('-' = standard output)");
        a.add_option("--app-version", opt.appVersion, "application version string");
        a.add_flag("--autoplay", opt.autoplay, "let a built-in player drive the game");
        a.add_flag("--log-sounds", opt.logSounds, "write every sound played to the log");
        a.add_flag("--log-ads", opt.logAds, "write every ad request to the log");
        a.add_flag("--headless", opt.headless, "run without a window (the default)");
        a.add_flag("--window", opt.window, "open a window (SDL2 + OpenGL)");
        a.add_option("--screenshot", opt.screenshots,
                     "T:FILE  write a PNG screenshot at game time T (repeatable)");
    };
    addRunOptions(cli);
    auto* run = cli.add_subcommand("run", "run the game (the default command)");
    addRunOptions(*run);

    CLI11_PARSE(cli, argc, argv);

    auto game = hm::bootstrap::makeGame(opt);
    if (!game) {
        std::fprintf(stderr, "hollowmere: %s\n", game.error().c_str());
        return 1;
    }
    return (*game)->run();
}
