/*
 * Turns the words of the command line into a RunOptions, or into an Exit with a code when there is
 * nothing to run. The raw words are first searched for options lacking their value, then the
 * parser fills RunOptions and a set of number texts, then words it did not take are reported, and
 * last the number texts are converted and the options checked against each other. The first
 * mistake found ends the work: it goes to standard error and the exit code is 2. Help and version
 * requests leave with the code the parser gives them.
 */
#include "app/CommandLine.hpp"

#include "app/Controls.hpp"
#include "engine/app/Application.hpp"
#include "engine/render/window/WindowRenderer.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>

namespace hm::bootstrap {

namespace {

// The numbers come in as text and are read here, so a mistake gets a message in words rather
// than the parser's.
struct Numbers {
    // An empty text leaves the default in RunOptions as it is; check() converts the others.
    std::string frames, seconds, dt, seed, windowSize;
};

// Called for the bare command and again for "run", with the same opt and n, so an option lands in
// the same field on either side of the word "run". The parser keeps references to these fields, so
// both objects must live until parsing is done.
void addRunOptions(CLI::App& a, RunOptions& opt, Numbers& n) {
    // The default shown in the help is read from opt at this point, so opt must still hold its
    // initial scene here.
    a.add_option("--scene", opt.scene, "scene to start with: a name (see scenes/) or a scene file")
        ->type_name("NAME|FILE")
        ->capture_default_str();
    a.add_option("--content", opt.content, "content base URL or folder (default: the content built in)")
        ->type_name("URL|DIR");
    a.add_flag("--dev", opt.dev, "use the development content server");
    a.add_option("--prefs", opt.prefsPath, "stored preferences file (the content cache goes beside it)")
        ->type_name("FILE");
    a.add_option("--cache", opt.cachePath, "content cache folder")->type_name("DIR");
    a.add_flag("--headless", opt.headless, "run without a window (the default)");
    a.add_flag("--window", opt.window, "play in a window (SDL2 + OpenGL) with sound, until it is closed");
    a.add_flag("--mute", opt.mute, "a window run without the sound device");
    // The defaults for size, frame time and seed are plain words in these help texts, while the
    // values themselves are set in RunOptions: change both together.
    a.add_option("--window-size", n.windowSize, "size of the window and of screenshots (default 1280x720)")
        ->type_name("WxH");
    a.add_option("--frames", n.frames, "frames to run (default: 600 headless, a window until closed)")
        ->type_name("N");
    a.add_option("--seconds", n.seconds, "seconds of game time to run (instead of --frames)")->type_name("S");
    a.add_option("--dt", n.dt, "frame time of a run without a window, seconds (default 1/60)")
        ->type_name("SECONDS");
    a.add_option("--seed", n.seed, "random seed (default 1)")->type_name("N");
    a.add_option("--input", opt.inputScript, "input script to play")->type_name("SCRIPT");
    a.add_option("--ads", opt.ads, "what the simulated ad network answers")->type_name("fill|nofill|SCRIPT");
    a.add_option("--log", opt.logPath, "write every log line to FILE ('-' = standard output)")
        ->type_name("FILE");
    a.add_option("--app-version", opt.appVersion, "application version string")->type_name("V");
    a.add_flag("--autoplay", opt.autoplay, "let a built-in player answer the screens");
    a.add_flag("--log-sounds", opt.logSounds, "write every sound played to the log");
    a.add_flag("--log-ads", opt.logAds, "write every ad request to the log");
    a.add_flag("--log-events", opt.logEvents,
               "write the engine's events to the log: scenes opened and closed, objects activated and "
               "deactivated, objects spawned and destroyed per frame");
    a.add_option("--audio-out", opt.audioOut,
                 "write the sound of the run to a WAV file (same run, same file)")
        ->type_name("FILE.wav");
    a.add_option("--screenshot", opt.screenshots, "write a PNG at game time T (repeatable)")
        ->type_name("T:FILE");
    a.add_option("--dump", opt.dumps,
                 "write a JSON snapshot of every active object at game time T (repeatable)")
        ->type_name("T:FILE");
}

void mistake(const std::string& what) {
    std::cerr << "hollowmere: " << what << "\n";
}

// An option that takes a value must get one: "--scene --log -" would otherwise make "--log" the
// scene's name. Checked on the raw words, before the parser sees them.
std::optional<std::string> missingValue(const CLI::App& cli, int argc, char** argv) {
    // "run" takes the same options as the command itself: one lookup serves both.
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // A bare "--" ends the options, so the words after it are not looked at.
        if (word == "--") break;
        // "--name=value" carries its value in the same word, so it needs no look at the next one.
        // Plain words such as "run" are passed over here too.
        if (word.size() < 3 || word.substr(0, 2) != "--" || word.find('=') != std::string_view::npos)
            continue;
        // An unknown option gives null and is skipped; it comes back later among the extras in
        // parseCommandLine.
        const CLI::Option* o = cli.get_option_no_throw(std::string(word));
        if (!o || o->get_items_expected_min() == 0) continue; // a flag
        const std::string name(word);
        const std::string wants =
            o->get_type_name().empty() ? "a value" : "a value (" + o->get_type_name() + ")";
        if (i + 1 >= argc) return name + " needs " + wants;
        const std::string_view next = argv[i + 1];
        // Only a double dash counts as another option, so the "-" of "--log -" passes as a value.
        // An empty word passes as well; for --scene, check() refuses it.
        if (next.size() >= 2 && next.substr(0, 2) == "--")
            return name + " needs " + wants + ", but the option '" + std::string(next) + "' follows it";
        ++i;
    }
    return std::nullopt;
}

// CLI11's own words for the mistakes it catches, with its trailing hints removed.
std::string parserMessage(const CLI::ParseError& e) {
    std::string m = e.what();
    // Line ends are cut so that the hint parseCommandLine appends stays on the same line as the
    // message.
    while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
        m.pop_back();
    return m;
}

// The whole text has to be one number that fits T: "60" is read, while "", "60x", " 60" and "+60"
// give nullopt, as does "-1" for an unsigned T.
template <class T> std::optional<T> readNumber(const std::string& text) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    // from_chars accepts "inf" and "nan". A NaN would pass the range tests in check(), since every
    // ordered comparison with it is false.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// The checks of values the parser only stores. Returns the mistake, if any.
std::optional<std::string> check(RunOptions& opt, const Numbers& n) {
    if (!n.frames.empty()) {
        const auto v = readNumber<int>(n.frames);
        if (!v || *v < 1) return "--frames: '" + n.frames + "' is not a number of frames, 1 or more";
        opt.frames = *v;
    }
    if (!n.seconds.empty()) {
        const auto v = readNumber<double>(n.seconds);
        // The cap of 1e7 s, about 116 days, lies below 2^24, up to which a float can hold each
        // whole second.
        if (!v || *v <= 0.0 || *v > 1e7)
            return "--seconds: '" + n.seconds + "' is not a number of seconds above 0";
        opt.seconds = static_cast<float>(*v);
    }
    if (!n.dt.empty()) {
        const auto v = readNumber<double>(n.dt);
        if (!v || *v <= 0.0 || *v > 1.0)
            return "--dt: '" + n.dt + "' is not a frame time in seconds, above 0 and at most 1";
        opt.dt = static_cast<float>(*v);
    }
    if (!n.seed.empty()) {
        const auto v = readNumber<std::uint64_t>(n.seed);
        if (!v) return "--seed: '" + n.seed + "' is not a whole number, 0 or more";
        opt.seed = *v;
    }
    if (!n.windowSize.empty()) {
        // Split at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" leaves
        // "720x2", which readNumber refuses. Each side may be 64 to 8192, both included, and opt
        // changes only when both are good.
        const auto x = n.windowSize.find('x');
        const auto w = x == std::string::npos ? std::nullopt : readNumber<int>(n.windowSize.substr(0, x));
        const auto h = x == std::string::npos ? std::nullopt : readNumber<int>(n.windowSize.substr(x + 1));
        if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192)
            return "--window-size: '" + n.windowSize + "' is not WIDTHxHEIGHT in pixels (like 1280x720)";
        opt.windowWidth = *w;
        opt.windowHeight = *h;
    }
    if (opt.frames && opt.seconds) return "--frames and --seconds both say how long to run: give one";
    if (opt.headless && opt.window) return "--headless and --window: give one";
    // The text is tested rather than opt.dt, which holds 1/60 even when the option was not given.
    if (opt.window && !n.dt.empty())
        return "--dt sets the frame time of a run without a window; a window runs in real time";
    if (opt.mute && !opt.window) return "--mute is for a window run (without --window nothing is heard)";
    if (opt.scene.empty()) return "--scene needs a scene name or a scene file";
    // The ending is compared exactly, so ".WAV" is refused.
    if (!opt.audioOut.empty() && !std::string_view(opt.audioOut).ends_with(".wav"))
        return "--audio-out: '" + opt.audioOut + "' is not a .wav file name";
    // A run without a window ends at a known game time: a screenshot or dump after it would never be
    // taken.
    std::optional<double> end;
    // With --frames 600 and the default frame time the end is 10 s: a dump at 10 is accepted, one
    // at 10.5 refused. In a window --frames gives no end, because frames there follow real time.
    if (!opt.window && opt.frames) end = *opt.frames * static_cast<double>(opt.dt);
    if (opt.seconds) end = *opt.seconds;
    // Reads *end, so it may be called only once end is known to be set; both callers test that
    // first.
    const auto after = [&](const std::string& option, const std::string& value) {
        char at[32];
        std::snprintf(at, sizeof at, "%g", *end);
        return option + " '" + value + "': the run ends at " + at + " s of game time, before it";
    };
    // Parsed here only to be checked: opt keeps the text, and makeGame parses it again when it
    // schedules the screenshot.
    for (const auto& shot : opt.screenshots) {
        auto parsed = render::parseScreenshotOption(shot);
        if (!parsed) return parsed.error();
        if (end && parsed->first > *end + 1e-9) return after("--screenshot", shot);
    }
    for (const auto& dump : opt.dumps) {
        auto parsed = parseDumpOption(dump);
        // The message already names the option and its value, so it is passed on unchanged.
        if (!parsed) return parsed.error();
        if (end && parsed->first > *end + 1e-9) return after("--dump", dump);
    }
    return std::nullopt;
}

} // namespace

Command parseCommandLine(int argc, char** argv) {
    CLI::App cli{"Hollowmere: a first-person VR action game for phones, played here in a window or headless"};
    cli.name("hollowmere");
    cli.set_version_flag("--version", std::string(app::buildVersion()));
    const std::string footer =
        std::string("\n") + std::string(kControls) +
        "\n\nStored preferences:\n  hollowmere prefs (get KEY | set KEY int|float|string VALUE | "
        "dump | clear) [--prefs FILE]";
    cli.footer(footer);
    RunOptions opt;
    Numbers numbers;
    addRunOptions(cli, opt, numbers);
    auto* run = cli.add_subcommand("run", "run the game (the default command)");
    run->footer(footer);
    addRunOptions(*run, opt, numbers);

    // Needs the options registered above for its lookup. As it comes before parsing, "--scene
    // --help" is reported as a missing value and shows no help.
    if (auto missing = missingValue(cli, argc, argv)) {
        mistake(*missing);
        return Exit{2};
    }
    // Words nobody takes are reported here, in words, rather than by the parser.
    cli.allow_extras();
    // The subcommand was created before cli got this setting, so it must be given its own.
    run->allow_extras();
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // exit() prints the text asked for and returns the code. The help and version requests
        // derive from ParseError, so their handlers must stand before the general one, or asking
        // for help would be reported as a mistake.
        return Exit{cli.exit(e)};
    } catch (const CLI::CallForAllHelp& e) {
        return Exit{cli.exit(e)};
    } catch (const CLI::CallForVersion& e) {
        return Exit{cli.exit(e)};
    } catch (const CLI::ParseError& e) {
        mistake(parserMessage(e) + " (hollowmere --help lists the options)");
        return Exit{2};
    }
    // Words left over before and after "run" are held by different parsers, so both lists are
    // joined; only the first word is reported.
    auto extras = cli.remaining();
    const auto more = run->remaining();
    extras.insert(extras.end(), more.begin(), more.end());
    if (!extras.empty()) {
        const std::string& w = extras.front();
        // A leading dash makes it an unknown option, named without its value: "--fast=3" is
        // reported as "--fast". Other words are reported whole.
        mistake(w.rfind("-", 0) == 0
                    ? "there is no option '" + w.substr(0, w.find('=')) + "' (hollowmere --help lists them)"
                    : "'" + w + "' is not an option or a command (hollowmere --help lists them)");
        return Exit{2};
    }
    // Besides checking, this step copies the converted numbers into opt, so it must come before
    // opt is returned.
    if (auto wrong = check(opt, numbers)) {
        mistake(*wrong);
        return Exit{2};
    }
    return opt;
}

} // namespace hm::bootstrap
