// The `hollowmere` command line as a person meets it: every mistake gets one line that names the
// option and what it takes, prefixed once; help lists the controls; a run without a log still
// says where it got to; --prefs takes the cache with it; --dev reaches the start scene.

#include "app/Controls.hpp"
#include "tests/engine/web/TestServers.hpp"

#include <algorithm>

namespace hm::test {
namespace {

const fs::path kBinary = fs::path(HM_BINARY_DIR) / "app" / "hollowmere";
const fs::path kDefaultContent = fs::path(HM_BINARY_DIR) / "content" / "production" / "hollowmere" / "11";

struct Ran {
    int code;
    std::string output; // standard output and standard error, as a terminal shows them
};

// Runs the real binary as a child process. googletest builds a new fixture for each test, so `dir`
// and the `runs` counter are not shared between tests; within one test, separate prefs names keep
// the runs' stored state apart.
class CommandLine : public ::testing::Test {
protected:
    // Takes the arguments by value because the binary's path is inserted at their front. Each call
    // writes to its own file (run1.out, run2.out and so on), and the wait of up to 60 s comes
    // before the output is read.
    Ran hollowmere(std::vector<std::string> args) {
        args.insert(args.begin(), kBinary.string());
        Process p(args, dir / ("run" + std::to_string(++runs) + ".out"));
        const int code = p.wait(60s);
        return {code, p.output()};
    }
    // Gives each name a folder of its own, as in <dir>/start/prefs.db, and not just a file: the
    // cache is placed beside the prefs file, so two names in one folder would share it.
    std::string prefs(const std::string& name) const { return (dir / name / "prefs.db").string(); }
    TempDir dir;
    int runs = 0;
};

// The scenes `--scene` knows, as the message lists them.
std::string sceneList() {
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(fs::path(HM_SOURCE_DIR) / "scenes")) {
        const std::string n = f.path().filename().string();
        // 11 is the length of ".scene.json": "Level1.scene.json" has 17 characters and leaves the
        // first 6, "Level1". A different suffix needs a different number here.
        if (n.ends_with(".scene.json")) names.push_back(n.substr(0, n.size() - 11));
    }
    // A directory iterator gives its entries in no set order, while the unknown-scene message is
    // compared as a whole. The names are therefore sorted, and the program has to list them in the
    // same order.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const auto& n : names)
        list += (list.empty() ? "" : ", ") + n;
    return list;
}

// Runs the binary once per table row and compares the exit code and the complete output. The rows
// with code 2 are refused for the arguments themselves; those with code 1 fail on something
// outside them, such as a scene, a script, a file that cannot be written or a dump time the run
// did not reach.
TEST_F(CommandLine, EachMistakeIsRefusedWithOneLineSayingWhatIsWrong) {
    writeAll(dir / "bad.input", "0.5 key down W\n1.0 key down Escpe\n");
    const std::string input = (dir / "bad.input").string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        // Written without the leading "hollowmere: " and the last newline, which the loop below
        // adds. The two rows whose run really starts also hold the closing summary line, with its
        // prefix spelled out because the loop adds only the first.
        std::string says; // the whole output
    };
    // The time limits follow from 60 frames to a second. With --frames 60 the run ends at 1 s, so
    // a screenshot at 30 s is refused beforehand; the default 600 frames end at 10 s, so a dump at
    // 20 s is reported only after the run. Three frames are 0.05 s, printed as 0.1. Each row with
    // code 1 names its own prefs folder, so nothing one run stores can reach the next.
    const Case cases[] = {
        {"a value never swallows the next option",
         {"run", "--scene", "--log", "-"},
         2,
         "--scene needs a value (NAME|FILE), but the option '--log' follows it"},
        {"a value missing at the end", {"run", "--input"}, 2, "--input needs a value (SCRIPT)"},
        {"negative frames",
         {"run", "--frames", "-5"},
         2,
         "--frames: '-5' is not a number of frames, 1 or more"},
        {"zero frames", {"run", "--frames", "0"}, 2, "--frames: '0' is not a number of frames, 1 or more"},
        {"frames in words",
         {"run", "--frames", "ten"},
         2,
         "--frames: 'ten' is not a number of frames, 1 or more"},
        {"a fraction of a frame",
         {"run", "--frames", "2.5"},
         2,
         "--frames: '2.5' is not a number of frames, 1 or more"},
        {"zero seconds", {"run", "--seconds", "0"}, 2, "--seconds: '0' is not a number of seconds above 0"},
        {"negative seconds",
         {"run", "--seconds", "-3"},
         2,
         "--seconds: '-3' is not a number of seconds above 0"},
        {"seconds in words",
         {"run", "--seconds", "soon"},
         2,
         "--seconds: 'soon' is not a number of seconds above 0"},
        {"zero frame time",
         {"run", "--dt", "0"},
         2,
         "--dt: '0' is not a frame time in seconds, above 0 and at most 1"},
        {"negative frame time",
         {"run", "--dt", "-0.1"},
         2,
         "--dt: '-0.1' is not a frame time in seconds, above 0 and at most 1"},
        {"frame time in words",
         {"run", "--dt", "fast"},
         2,
         "--dt: 'fast' is not a frame time in seconds, above 0 and at most 1"},
        {"a negative seed", {"run", "--seed", "-1"}, 2, "--seed: '-1' is not a whole number, 0 or more"},
        {"two lengths",
         {"run", "--frames", "10", "--seconds", "2"},
         2,
         "--frames and --seconds both say how long to run: give one"},
        {"headless and a window", {"run", "--headless", "--window"}, 2, "--headless and --window: give one"},
        {"a frame time for a window",
         {"run", "--window", "--dt", "0.01"},
         2,
         "--dt sets the frame time of a run without a window; a window runs in real time"},
        {"mute without a window",
         {"run", "--mute"},
         2,
         "--mute is for a window run (without --window nothing is heard)"},
        {"a screenshot without a time",
         {"run", "--screenshot", "shot.png"},
         2,
         "--screenshot 'shot.png': expected TIME:FILE"},
        {"a screenshot after the end",
         {"run", "--frames", "60", "--screenshot", "30:shot.png"},
         2,
         "--screenshot '30:shot.png': the run ends at 1 s of game time, before it"},
        {"a dump without a time",
         {"run", "--dump", "state.json"},
         2,
         "--dump 'state.json': expected TIME:FILE"},
        {"a dump at a time in words",
         {"run", "--dump", "soon:state.json"},
         2,
         "--dump 'soon:state.json': the time must be a number of seconds, 0 or more"},
        {"a dump without a file", {"run", "--dump", "3:"}, 2, "--dump '3:': no file name"},
        {"a dump after the end",
         {"run", "--seconds", "2", "--dump", "0:first.json", "--dump", "30:state.json"},
         2,
         "--dump '30:state.json': the run ends at 2 s of game time, before it"},
        {"a dump that cannot be written",
         {"run", "--scene", "Level1", "--frames", "3", "--dump", "0:/nonexistent/state.json", "--prefs",
          prefs("dump")},
         1,
         "--dump: cannot write the dump file '/nonexistent/state.json'\n"
         "hollowmere: Level1 after 3 frames (0.1 s of game time); 0 warnings, 0 errors"},
        {"a dump the run never reaches (it runs 600 frames unless told)",
         {"run", "--scene", "Level1", "--dump", "20:" + (dir / "late.json").string(), "--prefs",
          prefs("late")},
         1,
         "--dump '20:" + (dir / "late.json").string() + "': the run ended at 10 s of game time, before it\n" +
             "hollowmere: Level1 after 600 frames (10.0 s of game time); 0 warnings, 0 errors"},
        {"a sound file that is no WAV",
         {"run", "--audio-out", "mix.mp3"},
         2,
         "--audio-out: 'mix.mp3' is not a .wav file name"},
        {"a bad window size",
         {"run", "--window-size", "big"},
         2,
         "--window-size: 'big' is not WIDTHxHEIGHT in pixels (like 1280x720)"},
        {"an option that does not exist",
         {"run", "--fast"},
         2,
         "there is no option '--fast' (hollowmere --help lists them)"},
        {"a word that is no option",
         {"run", "Level1"},
         2,
         "'Level1' is not an option or a command (hollowmere --help lists them)"},
        {"an unknown scene",
         {"run", "--scene", "Level9", "--prefs", prefs("scene")},
         1,
         "no scene named 'Level9'; the scenes are " + sceneList() +
             " (or give the path of a .scene.json file)"},
        {"an unknown ad answer",
         {"run", "--ads", "maybe", "--prefs", prefs("ads")},
         1,
         "--ads: \"maybe\" is neither fill, nofill nor a readable script file"},
        {"a missing input script",
         {"run", "--input", "/nonexistent/play.txt", "--prefs", prefs("input")},
         1,
         "--input: cannot read '/nonexistent/play.txt'"},
        {"an unknown key in an input script",
         {"run", "--input", input, "--prefs", prefs("key")},
         1,
         input + ": input script line 2: unknown key 'Escpe'"},
        {"a log that cannot be written",
         {"run", "--log", "/nonexistent/run.log", "--prefs", prefs("log")},
         1,
         "cannot write the log file '/nonexistent/run.log'"},
    };
    for (const Case& c : cases) {
        // All rows fail on the same two source lines, so the trace is what tells which row a
        // failure belongs to.
        SCOPED_TRACE(c.what);
        const Ran r = hollowmere(c.args);
        EXPECT_EQ(r.code, c.code);
        // Equality, not a search: a usage text, a second prefix or a stray warning after the right
        // message would fail as well. Being an EXPECT, it lets the remaining rows run after a
        // mismatch.
        EXPECT_EQ(r.output, "hollowmere: " + c.says + "\n");
    }
}

// One constant is looked for character by character in both the help text and the README, line
// breaks and spacing included. Whoever edits kControls has to paste the same text into README.md.
TEST_F(CommandLine, HelpListsTheControlsAsTheReadmeDoes) {
    const Ran help = hollowmere({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find(std::string(bootstrap::kControls)), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("--audio-out FILE.wav"), std::string::npos);
    const std::string readme = readAll(fs::path(HM_SOURCE_DIR) / "README.md");
    EXPECT_NE(readme.find(std::string(bootstrap::kControls)), std::string::npos)
        << "README.md lists the controls exactly as app/Controls.hpp has them";
    const Ran prefsHelp = hollowmere({"prefs", "--help"});
    EXPECT_EQ(prefsHelp.code, 0);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test: the
    // subcommand prints its own usage first, with nothing before it.
    EXPECT_EQ(prefsHelp.output.rfind("usage: prefs", 0), 0u) << prefsHelp.output;
}

TEST_F(CommandLine, ARunWithoutALogSaysWhereItGotAndThePrefsFileTakesTheCacheAlong) {
    // No --log is given, so the summary is all that may appear. 30 frames at 60 to a second make
    // the 0.5 s it states.
    const Ran level = hollowmere({"run", "--scene", "Level1", "--frames", "30", "--prefs", prefs("level")});
    EXPECT_EQ(level.code, 0);
    EXPECT_EQ(level.output,
              "hollowmere: Level1 after 30 frames (0.5 s of game time); 0 warnings, 0 errors\n");

    // The first start downloads the content and hands over to the VR front door; the content goes
    // into "cache" beside the prefs file.
    writeAll(dir / "ok.input", "0.5 click \"OK Button\"\n");
    // 300 frames are 5 s, and the scripted click falls at 0.5 s, which leaves 4.5 s for the
    // download and the change of scene. No --cache is passed, as the default place of the cache is
    // what the last check is about.
    const Ran start = hollowmere({"run", "--scene", "Start", "--frames", "300", "--prefs", prefs("start"),
                                  "--input", (dir / "ok.input").string()});
    EXPECT_EQ(start.code, 0) << start.output;
    // Only the beginning is compared, so the warning and error counts are left open. VRMenu in
    // place of Start shows that the scene changed.
    EXPECT_EQ(start.output.rfind("hollowmere: VRMenu after 300 frames", 0), 0u) << start.output;
    EXPECT_TRUE(fs::is_directory(dir / "start" / "cache" / "content" / "bundles"));
}

TEST_F(CommandLine, DevSendsTheStartSceneToTheDevelopmentServer) {
    // The content built into the build tree, standing in for the development server.
    const std::string url = "file://" + kDefaultContent.string();
    // "--log -" puts the log into the captured output, where the checks below look for its lines.
    // --autoplay stands in for an input script, so no click times have to be kept up to date here.
    const Ran r = hollowmere({"run", "--scene", "Start", "--dev", "--content", kDefaultContent.string(),
                              "--frames", "300", "--prefs", prefs("dev"), "--log", "-", "--autoplay"});
    EXPECT_EQ(r.code, 0) << r.output;
    // The newline belongs to the search: without it, a load path that merely begins with this URL
    // would pass too.
    EXPECT_NE(r.output.find("NetworkSettings.AddressablesLoadPath " + url + "\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Loading progress: 99%"), std::string::npos) << "the next scene came\n"
                                                                         << r.output;
    // A second process reads the same prefs file, so the value seen is one the run really wrote to
    // disk and not just held in memory.
    const Ran dev = hollowmere({"prefs", "get", "DEV", "--prefs", prefs("dev")});
    EXPECT_EQ(dev.output, "1\n");
}

} // namespace
} // namespace hm::test
