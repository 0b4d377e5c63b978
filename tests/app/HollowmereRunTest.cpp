// The real `hollowmere` binary end to end: a fresh install that presses OK through an input
// script, downloads the content and reaches the menu scene (the consent screen of the VR front
// door; in the fixture content a menu that passes straight on to its first level), then a second
// start on the same prefs and cache that goes straight there; once on the content built into the
// build tree, once on the fixture content served by nginx on 127.0.0.1. Then the whole way to the
// level by gaze alone, and by the built-in player. The same seed gives the same log.

#include "tests/engine/web/TestServers.hpp"

#include <glm/glm.hpp>
#include <regex>

namespace hm::test {
namespace {

const fs::path kBinary = fs::path(HM_BINARY_DIR) / "app" / "hollowmere";
const fs::path kDefaultContent = fs::path(HM_BINARY_DIR) / "content" / "production" / "hollowmere" / "11";

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Wall-clock timings some engine lines carry ("... in 103.6 ms") differ from run to run by
// nature; everything else in the log must not.
std::string withoutTimings(const std::string& log) {
    static const std::regex timing("[0-9]+(\\.[0-9]+)? ms\\b");
    return std::regex_replace(log, timing, "<t> ms");
}

struct RunResult {
    int exitCode;
    std::string log;
    std::vector<std::string> lines() const { return splitLines(log); }
};

class HollowmereRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kBinary)) << kBinary;
        writeAll(dir / "ok.input", "# the notice's OK, pressed as a finger would\n0.5 click \"OK Button\"\n");
    }

    /// One `hollowmere run` of the start scene; `state` names the prefs file and cache folder.
    RunResult run(const std::string& state, const std::string& content = {}, int frames = 300,
                  const std::vector<std::string>& more = {"--input", "ok.input"}) {
        std::vector<std::string> args = {kBinary.string(), "run",
                                         "--scene",        "Start",
                                         "--frames",       std::to_string(frames),
                                         "--seed",         "7",
                                         "--app-version",  "1.4",
                                         "--log",          "-",
                                         "--prefs",        (dir / state / "prefs.db").string(),
                                         "--cache",        (dir / state / "cache").string()};
        for (const auto& a : more)
            args.push_back(a == "ok.input" ? (dir / "ok.input").string() : a);
        if (!content.empty()) {
            args.push_back("--content");
            args.push_back(content);
        }
        Process p(args, dir / (state + "-" + std::to_string(++runs) + ".out"));
        const int rc = p.wait(120s);
        return {rc, p.output()};
    }

    /// The first-run path: notice, OK, download, hand-over, and the level's own lines after it.
    static void expectFirstRun(const RunResult& r, const std::string& loadPath) {
        ASSERT_EQ(r.exitCode, 0) << r.log;
        const auto lines = r.lines();
        const std::vector<std::string> inOrder = {"NetworkSettings.AddressablesLoadPath " + loadPath,
                                                  "FIRST RUN !!!!!!!!!!!", "REMOVE FIRST RUN !!!!!!!!!!!",
                                                  "Dependiences downloades", "Loading progress: 0%"};
        auto at = lines.begin();
        for (const auto& want : inOrder) {
            at = std::find(at, lines.end(), want);
            ASSERT_NE(at, lines.end()) << "missing, or out of order: " << want << "\n" << r.log;
        }
        EXPECT_EQ(r.log.find("no active object"), std::string::npos) << r.log;
        expectLevelReached(r);
    }
    static void expectLevelReached(const RunResult& r) {
        const auto lines = r.lines();
        for (const auto& l : lines)
            EXPECT_EQ(l.find("failed"), std::string::npos) << l;
        const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
            return l.starts_with("Loading progress: ");
        });
        ASSERT_NE(last, lines.rend()) << r.log;
        EXPECT_NE(last, lines.rbegin()) << "the level's own lines follow the loading screen\n" << r.log;
    }
    /// The later start: no notice, nothing downloaded, straight to the level.
    static void expectCachedStart(const RunResult& r) {
        ASSERT_EQ(r.exitCode, 0) << r.log;
        const auto lines = r.lines();
        for (const char* absent :
             {"FIRST RUN !!!!!!!!!!!", "REMOVE FIRST RUN !!!!!!!!!!!", "Dependiences downloades"})
            EXPECT_EQ(std::count(lines.begin(), lines.end(), absent), 0) << absent << "\n" << r.log;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Loading progress: 0%"), lines.end()) << r.log;
        // The script's OK press finds no notice to press.
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "input script line 2: click: no active object 'OK Button'"),
                  1)
            << r.log;
        expectLevelReached(r);
    }

    /// What `hollowmere prefs dump` lists for a run's prefs file.
    std::string prefsDump(const std::string& state) {
        Process p({kBinary.string(), "prefs", "dump", "--prefs", (dir / state / "prefs.db").string()},
                  dir / (state + "-prefs.out"));
        EXPECT_EQ(p.wait(30s), 0);
        return p.output();
    }
    /// What `hollowmere prefs get KEY` prints for a run's prefs file.
    std::string prefsGet(const std::string& state, const std::string& key) {
        Process p({kBinary.string(), "prefs", "get", key, "--prefs", (dir / state / "prefs.db").string()},
                  dir / (state + "-get-" + key + ".out"));
        EXPECT_EQ(p.wait(30s), 0) << key;
        std::string out = p.output();
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    TempDir dir;
    int runs = 0;
};

TEST_F(HollowmereRun, TheEmbeddedContentTakesAFreshInstallToTheMenuAndASecondStartStraightThere) {
    const std::string catalogue = readAll(kDefaultContent / "catalogue.json");
    if (catalogue.find("\"VRMenu\"") == std::string::npos)
        GTEST_SKIP() << "the content built into the build tree has no VRMenu";
    const std::string loadPath = "file://" + kDefaultContent.string();

    const RunResult first = run("a");
    expectFirstRun(first, loadPath);
    const auto lines = first.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GDPR 0"), lines.end()) << "the consent screen asks";
    EXPECT_EQ(prefsDump("a"), "DEV int 0\nFirstRunPref int 0\nNOTICE1.4 int 1\n");
    const RunResult second = run("a");
    expectCachedStart(second);

    // Same seed, same fresh state: the same log.
    const RunResult again = run("b");
    EXPECT_EQ(withoutTimings(again.log), withoutTimings(first.log));
    EXPECT_EQ(withoutTimings(run("b").log), withoutTimings(second.log));
}

TEST_F(HollowmereRun, ContentServedOverHttpTakesTheSamePath) {
    std::string output;
    {
        Process build({std::string(HM_BINARY_DIR) + "/tools/hm-content/hm-content", "build",
                       (fs::path(HM_SOURCE_DIR) / "tests/fixtures/content/scenes").string(),
                       (dir / "www/production/hollowmere/11").string(), "--quiet"},
                      dir / "build.out");
        ASSERT_EQ(build.wait(60s), 0) << build.output();
    }
    Nginx server(dir / "www", dir / "nginx");
    ASSERT_TRUE(server.ready());
    const std::string url = server.url() + "/production/hollowmere/11";

    const RunResult first = run("a", url);
    expectFirstRun(first, url);
    EXPECT_EQ(prefsDump("a"), "DEV int 0\nFirstRunPref int 0\nNOTICE1.4 int 1\n");
    EXPECT_NE(first.log.find("test mode True"), std::string::npos)
        << "the fixture level's ad placement started";
    const std::string served = server.accessLog();
    EXPECT_NE(served.find("GET /production/hollowmere/11/level1.bundle 200"), std::string::npos) << served;
    EXPECT_NE(served.find("GET /production/hollowmere/11/level2.bundle 200"), std::string::npos) << served;
    EXPECT_EQ(served.find("props.bundle"), std::string::npos) << "only what \"Scenes\" needs";

    const RunResult second = run("a", url);
    expectCachedStart(second);
    EXPECT_EQ(server.accessLog().find(".bundle", served.size()), std::string::npos)
        << "nothing fetched again";

    const RunResult again = run("b", url);
    EXPECT_EQ(withoutTimings(again.log), withoutTimings(first.log));
}

// The VR front door from a fresh install to the level by gaze alone: the script turns the head
// to each control and lets the dwell press it (the flat start screen's notice is tapped).
TEST_F(HollowmereRun, AFreshInstallReachesTheLevelByGazeAloneAndTheMenuKeepsTheChoices) {
    const fs::path script = fs::path(HM_SOURCE_DIR) / "tests/app/FreshInstall.gaze.txt";
    const RunResult first = run("g", {}, 30 * 60, {"--input", script.string(), "--log-ads"});
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_EQ(readAll(script).find(" call "), std::string::npos) << "gaze only";
    const auto lines = first.lines();
    auto at = lines.begin();
    for (const std::string want :
         {"Dependiences downloades", "GDPR 0", "EuropeUser 0", "fireInterstitial",
          "TRY to show interstitial because is ready", "Navigation mesh built: 18 tiles, 71 polygons"}) {
        at = std::find(at, lines.end(), want);
        ASSERT_NE(at, lines.end()) << "missing, or out of order: " << want << "\n" << first.log;
    }
    // No ad is requested before the question is answered, and every request after it is
    // non-personalised: the banners and the interstitial start with the menu, and the level
    // brings its own interstitial (fired on the way back).
    const auto consent = std::find(lines.begin(), lines.end(), "EuropeUser 0");
    const auto level = std::find(lines.begin(), lines.end(), "Navigation mesh built: 18 tiles, 71 polygons");
    int inMenu = 0;
    std::vector<std::string> inLevel;
    for (auto l = lines.begin(); l != lines.end(); ++l) {
        if (!l->starts_with("ad request ")) continue;
        if (l < level)
            ++inMenu;
        else
            inLevel.push_back(*l);
        EXPECT_GT(l - lines.begin(), consent - lines.begin()) << *l;
        EXPECT_NE(l->find(" extras npa=1 "), std::string::npos) << *l;
    }
    EXPECT_EQ(inMenu, 3) << first.log;
    ASSERT_EQ(inLevel.size(), 1u) << first.log;
    EXPECT_TRUE(inLevel[0].starts_with("ad request interstitial ")) << inLevel[0];
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{{"GDPR", "-1"},
                                                                                     {"EuropeUser", "1"},
                                                                                     {"VRMode", "1"},
                                                                                     {"MoveMode", "1"},
                                                                                     {"AutoMove", "1"},
                                                                                     {"Speed", "2"}})
        EXPECT_EQ(prefsGet("g", key), value) << key;

    // A second start answers nothing: the menu opens in the consent screen's first frame.
    const RunResult second = run("g", {}, 120, {"--log-ads"});
    const auto again = second.lines();
    const auto asked = std::find(again.begin(), again.end(), "GDPR -1");
    ASSERT_NE(asked, again.end()) << second.log;
    ASSERT_NE(asked + 2, again.end());
    EXPECT_EQ(*(asked + 1), "EuropeUser 1");
    EXPECT_EQ(*(asked + 2), "test mode False") << "the menu's placements start at once";
}

// Into Level1 through the VR front door and back: VR on in the level, walking by gaze on the
// move icons alone, Escape switching VR off (the flag a frame after the device), the
// interstitial shown, the VR menu opened from the catalogue.
TEST_F(HollowmereRun, GazeWalksThroughLevel1AndEscapeGoesBackToTheMenu) {
    const fs::path toLevel = fs::path(HM_SOURCE_DIR) / "tests/app/FreshInstall.gaze.txt";
    const fs::path inLevel = fs::path(HM_SOURCE_DIR) / "tests/app/Level1.gaze.txt";
    writeAll(dir / "roundtrip.input", readAll(toLevel) + readAll(inLevel));
    EXPECT_EQ(readAll(inLevel).find(" axis "), std::string::npos) << "gaze only";
    const RunResult r = run("t", {}, 37 * 60, {"--input", (dir / "roundtrip.input").string()});
    ASSERT_EQ(r.exitCode, 0) << r.log;
    const auto lines = r.lines();

    // "dump NAME: position (x, y, z); xr "DEVICE" enabled|disabled"
    struct Dump {
        glm::vec3 at{0.0f};
        std::string device;
        bool enabled = false;
    };
    auto dumps = [&](const std::string& name, std::vector<std::string>::const_iterator from) {
        std::vector<std::pair<std::vector<std::string>::const_iterator, Dump>> out;
        static const std::regex line(
            R"re(dump (.+): position \(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\); xr "(.*)" (enabled|disabled))re");
        for (auto l = from; l != lines.end(); ++l) {
            std::smatch m;
            if (!std::regex_match(*l, m, line) || m[1] != name) continue;
            out.push_back(
                {l, {{std::stof(m[2]), std::stof(m[3]), std::stof(m[4])}, m[5], m[6] == "enabled"}});
        }
        return out;
    };
    const auto level = std::find(lines.begin(), lines.end(), "Navigation mesh built: 18 tiles, 71 polygons");
    ASSERT_NE(level, lines.end()) << r.log;
    const auto player = dumps("Player", level);
    ASSERT_EQ(player.size(), 2u) << r.log;
    for (const auto& [line, d] : player) {
        EXPECT_EQ(d.device, "cardboard") << *line;
        EXPECT_TRUE(d.enabled) << *line;
    }
    // The menu chose "Normal" speed (2): 2 + 4.5 m/s by gaze, for the second after the dwell.
    EXPECT_NEAR(player[1].second.at.z - player[0].second.at.z, 6.5f * 1.0f, 0.2f) << r.log;
    EXPECT_NEAR(player[1].second.at.x, player[0].second.at.x, 0.05f);

    const auto fired = std::find(player[1].first, lines.end(), "fireInterstitial");
    ASSERT_NE(fired, lines.end()) << r.log;
    EXPECT_EQ(*(fired + 1), "TRY to show interstitial because is ready");
    const auto camera = dumps("Main Camera", fired);
    ASSERT_EQ(camera.size(), 2u) << r.log;
    // The frame after Escape: still in the level (where the walk ended), VR already off.
    EXPECT_NEAR(camera[0].second.at.z, player[1].second.at.z, 0.1f) << *camera[0].first;
    EXPECT_EQ(camera[0].second.device, "");
    EXPECT_FALSE(camera[0].second.enabled);
    // Then the menu: its consent screen starts (the answer is stored, so it opens the menu).
    const auto menu = std::find(camera[0].first, lines.end(), "GDPR -1");
    ASSERT_NE(menu, lines.end()) << r.log;
    EXPECT_LT(menu, camera[1].first);
    EXPECT_EQ(camera[1].second.device, "");
    EXPECT_FALSE(camera[1].second.enabled);
    EXPECT_EQ(r.log.find("no active object"), std::string::npos) << r.log;
}

TEST_F(HollowmereRun, TheBuiltInPlayerAnswersNonPersonalisedAndWalksTheMenuToTheLevel) {
    const RunResult r = run("p", {}, 30 * 60, {"--autoplay"});
    ASSERT_EQ(r.exitCode, 0) << r.log;
    const auto lines = r.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "autoplay: look at 'Non-personalised Button'"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Navigation mesh built: 18 tiles, 71 polygons"),
              lines.end())
        << r.log;
    for (const auto& l : lines)
        EXPECT_FALSE(l.starts_with("autoplay: tap") && l != "autoplay: tap 'OK Button'")
            << "gaze only: " << l;
    EXPECT_EQ(prefsGet("p", "GDPR"), "-1");
}

} // namespace
} // namespace hm::test
