// The golden record: the logs of two whole runs of the real `hollowmere` binary, event trace
// included, hashed and compared with the hashes kept in tests/app/golden/. A change that alters
// what the game does, or what it says, alters a hash and shows up in review; a change that means
// to is recorded with tools/refresh-golden (HM_REFRESH_GOLDEN=1 makes this test write the files
// instead of comparing). Each run is made twice, and the two logs must be the same bytes.
//
// The logs are kept, the build and source folders written as <build> and <source>, in
// <build>/tests/app/golden/<name>.log, so a changed hash can be looked into.

#include "engine/web/Sha256.hpp"
#include "tests/engine/web/TestServers.hpp"

#include <nlohmann/json.hpp>
#include <regex>

namespace hm::test {
namespace {

const fs::path kBinary = fs::path(HM_BINARY_DIR) / "app" / "hollowmere";
const fs::path kGoldenDir = fs::path(HM_SOURCE_DIR) / "tests" / "app" / "golden";
const fs::path kKeptDir = fs::path(HM_BINARY_DIR) / "tests" / "app" / "golden";
const std::string kLevel1Play = std::string(HM_SOURCE_DIR) + "/tests/game/encounter/Level1.play.txt";

struct GoldenRun {
    const char* name;
    const char* what;
    // After the binary; each run adds a fresh --prefs and --cache and its --log.
    std::vector<std::string> args;
};

const GoldenRun kRuns[] = {
    {"Level1.play",
     "the scripted Level1 play-through",
     {"run", "--scene", "Level1", "--seconds", "110", "--input", kLevel1Play, "--log-sounds",
      "--log-events"}},
    {"Start.autoplay",
     "the built-in player from a fresh install",
     {"run", "--scene", "Start", "--autoplay", "--frames", "7200", "--log-sounds", "--log-ads",
      "--log-events"}},
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What a log says wherever the tree is built and whichever temporary folder a run used: the
// content's load path ("NetworkSettings.AddressablesLoadPath file://<build>/content/...") is the
// one line that names a folder.
std::string normalised(std::string log, const fs::path& state) {
    log = replaceAll(std::move(log), state.string(), "<state>");
    log = replaceAll(std::move(log), HM_BINARY_DIR, "<build>");
    return replaceAll(std::move(log), HM_SOURCE_DIR, "<source>");
}

// The command as typed from the repository root.
std::string commandLine(const GoldenRun& run) {
    std::string line = "hollowmere";
    for (const auto& a : run.args)
        line += " " + replaceAll(a, std::string(HM_SOURCE_DIR) + "/", "");
    return line + " --prefs FRESH/prefs.db --cache FRESH/cache --log FILE";
}

// The hash line of a golden file: the one line that is not a comment.
std::string goldenHash(const fs::path& file) {
    std::istringstream in(fs::exists(file) ? readAll(file) : "");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') return line;
    return "(none)";
}

struct Ran {
    int code = -1;
    std::string log; // normalised
    std::string output;
};

Ran runOnce(const TempDir& dir, const std::string& label, std::vector<std::string> args) {
    const fs::path state = dir / label;
    fs::create_directories(state);
    const fs::path log = state / "run.log";
    args.insert(args.begin(), kBinary.string());
    args.insert(args.end(), {"--prefs", (state / "prefs.db").string(), "--cache", (state / "cache").string(),
                             "--log", log.string()});
    Process p(args, dir / (label + ".out"));
    Ran r;
    r.code = p.wait(120s);
    r.output = p.output();
    r.log = fs::exists(log) ? normalised(readAll(log), state) : "";
    return r;
}

bool refreshing() {
    const char* v = std::getenv("HM_REFRESH_GOLDEN");
    return v && std::string_view(v) == "1";
}

TEST(GoldenRun, TheLogsOfWholeRunsAreTheRecordedOnesAndTheSameTwice) {
    ASSERT_TRUE(fs::exists(kBinary)) << kBinary;
    TempDir dir;
    fs::create_directories(kKeptDir);
    // Refreshing: written once every run has been made twice and agreed, or not at all.
    std::vector<std::pair<fs::path, std::string>> records;
    for (const GoldenRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        const Ran first = runOnce(dir, std::string(run.name) + "-1", run.args);
        const Ran second = runOnce(dir, std::string(run.name) + "-2", run.args);
        ASSERT_EQ(first.code, 0) << first.output;
        ASSERT_EQ(second.code, 0) << second.output;
        const fs::path kept = kKeptDir / (std::string(run.name) + ".log");
        writeAll(kept, first.log);
        ASSERT_EQ(first.log, second.log)
            << "two runs of " << run.what << " said different things; the logs are " << dir.path << "/"
            << run.name << "-{1,2}/run.log";
        EXPECT_EQ(first.log.find("<state>"), std::string::npos) << "the log names the run's temporary folder";

        const std::string hash = web::sha256Hex(first.log);
        const fs::path golden = kGoldenDir / (std::string(run.name) + ".sha256");
        if (refreshing()) {
            records.emplace_back(golden,
                                 "# " + commandLine(run) +
                                     "\n# SHA-256 of that run's log (folders as <build> and <source>); "
                                     "see tests/app/GoldenRunTest.cpp.\n# After a change that means to "
                                     "alter it: tools/refresh-golden\n" +
                                     hash + "\n");
            continue;
        }
        EXPECT_EQ(hash, goldenHash(golden))
            << "The log of " << run.what << " (" << commandLine(run) << ") is not the recorded one.\n"
            << "It is kept in " << kept.string() << ".\n"
            << "If the change means to alter what the game does or says, record it: tools/refresh-golden, "
               "and commit "
            << fs::relative(golden, HM_SOURCE_DIR).string() << ".";
    }
    if (!HasFailure())
        for (const auto& [file, text] : records) {
            writeAll(file, text);
            std::printf("recorded %s\n", file.c_str());
        }
}

// The event lines are the engine's alone: removing them from a run's log leaves exactly the log
// of the same run without them, and snapshots taken along the way change nothing either.
TEST(GoldenRun, EventsAndSnapshotsLeaveTheGamesOwnLinesAsTheyAre) {
    ASSERT_TRUE(fs::exists(kBinary)) << kBinary;
    TempDir dir;
    const std::vector<std::string> level1 = {"run", "--scene", "Level1",    "--seconds",
                                             "40",  "--input", kLevel1Play, "--log-sounds"};
    std::vector<std::string> observed = level1;
    observed.push_back("--log-events");
    std::vector<std::string> dumped = level1;
    for (const auto& d : {"30:" + (dir / "at30.json").string(), "0:" + (dir / "at0.json").string()}) {
        dumped.push_back("--dump");
        dumped.push_back(d);
    }
    const Ran plain = runOnce(dir, "plain", level1);
    const Ran events = runOnce(dir, "events", observed);
    const Ran dumps = runOnce(dir, "dumps", dumped);
    ASSERT_EQ(plain.code, 0) << plain.output;
    ASSERT_EQ(events.code, 0) << events.output;
    ASSERT_EQ(dumps.code, 0) << dumps.output;

    static const std::regex event(
        "scene (opened|closed) .*|(de)?activated .* in .*|frame [0-9]+: spawned [0-9]+, destroyed [0-9]+");
    std::istringstream in(events.log);
    std::string withoutEvents;
    std::map<std::string, int> kinds;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, event)) {
            ++kinds[line.substr(0, line.find(' '))];
            continue;
        }
        withoutEvents += line + "\n";
    }
    EXPECT_EQ(withoutEvents, plain.log);
    EXPECT_EQ(dumps.log, plain.log);
    EXPECT_EQ(kinds["scene"], 2) << "Level1 opened, and closed as the run ends\n" << events.log;
    EXPECT_GT(kinds["activated"], 0) << events.log;
    EXPECT_GT(kinds["deactivated"], 0) << events.log;
    EXPECT_GT(kinds["frame"], 0) << events.log;

    // The snapshots: the scene as loaded (before its first frame), and thirty seconds into the
    // fight, with the player's camera among what is live.
    for (const auto& [file, frame] : {std::pair{"at0.json", 0}, std::pair{"at30.json", 1800}}) {
        SCOPED_TRACE(file);
        const auto dump = nlohmann::json::parse(readAll(dir / file), nullptr, false);
        ASSERT_FALSE(dump.is_discarded());
        EXPECT_EQ(dump["frame"], frame);
        ASSERT_EQ(dump["scenes"].size(), 1u);
        EXPECT_EQ(dump["scenes"][0]["scene"], "Level1");
        EXPECT_FALSE(dump["scenes"][0]["objects"].empty());
        if (frame == 0) continue;
        bool camera = false;
        for (const auto& o : dump["scenes"][0]["objects"])
            camera = camera || o["tag"] == "MainCamera";
        EXPECT_TRUE(camera);
    }
}

} // namespace
} // namespace hm::test
