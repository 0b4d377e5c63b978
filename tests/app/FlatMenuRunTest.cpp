// The real `hollowmere` binary through the flat front door, headless: a fresh install played by
// the autoplayer from the language screen to a mission's level; with gems and levels set by
// `hollowmere prefs set`, an input script that unlocks "KILL_ALL" and finds the store at its top
// level; and the way in from the start scene through the VR front door's sign. Stored values are
// read back with `hollowmere prefs get`.

#include "tests/engine/web/TestServers.hpp"

namespace hm::test {
namespace {

const fs::path kBinary = fs::path(HM_BINARY_DIR) / "app" / "hollowmere";

// A newline at the end of the text adds no empty last element, while blank lines inside it are
// kept. The lines come without their newline, so they can be compared whole.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// All runs and prefs commands of one test share a single prefs file and cache folder. A test can
// thus store values, play on top of them and read back the result; the order of those calls
// matters. Each test starts with a new folder.
class FlatMenuRun : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing binary is reported
    // once and not as a string of failed runs.
    void SetUp() override { ASSERT_TRUE(fs::exists(kBinary)) << kBinary; }

    std::string prefsFile() const { return (dir / "prefs.db").string(); }

    /// `hollowmere run --scene SCENE` for `seconds` of game time, with extra arguments.
    std::vector<std::string> run(double seconds, std::vector<std::string> extra,
                                 const std::string& scene = "FlatMenu") {
        // The seed is fixed so that repeated runs draw the same random numbers. The app version is
        // fixed because it is part of a stored key: 1.4 gives the "NOTICE1.4" that the tests read
        // and set.
        std::vector<std::string> args = {kBinary.string(), "run",
                                         "--scene",        scene,
                                         "--seconds",      std::to_string(seconds),
                                         "--seed",         "3",
                                         "--app-version",  "1.4",
                                         "--log",          "-",
                                         "--prefs",        prefsFile(),
                                         "--cache",        (dir / "cache").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        Process p(args, dir / ("run" + std::to_string(++runs) + ".out"));
        // A bad exit code is recorded without stopping, so the caller still gets the lines and its
        // own checks can show how far the run came.
        EXPECT_EQ(p.wait(120s), 0) << p.output();
        return splitLines(p.output());
    }
    // Runs `hollowmere prefs` with the given command, adding this test's prefs file at the end.
    // The printed text is returned unchanged, which is why expected values end in a newline, as in
    // "300\n". It shares the run counter, so no output file is used twice.
    std::string prefs(std::vector<std::string> command) {
        std::vector<std::string> args = {kBinary.string(), "prefs"};
        args.insert(args.end(), command.begin(), command.end());
        args.insert(args.end(), {"--prefs", prefsFile()});
        Process p(args, dir / ("prefs" + std::to_string(++runs) + ".out"));
        EXPECT_EQ(p.wait(30s), 0) << p.output();
        return p.output();
    }
    std::string get(const std::string& key) { return prefs({"get", key}); }
    std::string script(const std::string& name, const std::string& text) {
        writeAll(dir / name, text);
        return (dir / name).string();
    }

    /// Each of `wanted` appears, in this order, among `lines`.
    static void expectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
        // Looks for a subsequence: other lines may lie between the wanted ones, but each wanted
        // text must equal a whole line.
        auto at = lines.begin();
        for (const auto& w : wanted) {
            at = std::find(at, lines.end(), w);
            // The assertion returns from this helper only; the calling test goes on with its next
            // check.
            ASSERT_NE(at, lines.end()) << "missing, or out of order: " << w;
            // Stepping past the match makes a repeated text need a line of its own each time. With
            // lines A, B, A, wanting A, A passes and wanting A, A, A fails.
            ++at;
        }
    }
    static int count(const std::vector<std::string>& lines, const std::string& what) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), what));
    }
    // Matches part of a line, unlike count() and expectInOrder(), which compare whole lines.
    static bool mentions(const std::vector<std::string>& lines, const std::string& what) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(what) != std::string::npos; });
    }

    TempDir dir;
    int runs = 0;
};

TEST_F(FlatMenuRun, AFreshInstallPlaysFromTheLanguageScreenToAMissionsLevel) {
    const auto lines = run(30, {"--autoplay"});
    const std::string reward = "HandleRewardedAdRewarded event received for";
    expectInOrder(lines, {"autoplay: tap 'English Button'",
                          "GDPR 0",
                          "autoplay: tap 'Non Personalised Ads Button'",
                          "autoplay: tap 'Notice OK Button'",
                          "autoplay: tap 'Settings Continue Button'",
                          "autoplay: tap 'Summary HQ Button'",
                          "autoplay: tap 'Watch Video Button'",
                          reward,
                          "autoplay: tap 'Watch Video Button'",
                          reward,
                          "autoplay: tap 'Watch Video Button'",
                          reward,
                          "autoplay: tap 'Store Button'",
                          "autoplay: tap 'Upgrade Health Button'",
                          "autoplay: tap 'Upgrade Health Button'",
                          "autoplay: tap 'NoCoins Back Button'",
                          "autoplay: tap 'Get Package Button'",
                          "autoplay: tap 'Start Mission Button'",
                          "fireInterstitial",
                          "Loading progress: 0%"});
    // The ordered list proves at least three rewards, since further ones could lie between its
    // entries; this sets the number at exactly three.
    EXPECT_EQ(count(lines, reward), 3);
    // The quote before "Personalised" matters: it keeps the tap on 'Non Personalised Ads Button'
    // from matching.
    EXPECT_FALSE(mentions(lines, "autoplay: tap 'Personalised Ads Button'"));
    // Requests made after the answer are non-personalised: no consent line follows it.
    const auto answered =
        std::find(lines.begin(), lines.end(), "autoplay: tap 'Non Personalised Ads Button'");
    // Were the tap missing, `answered` would be the end and this would pass with nothing searched;
    // the ordered list above has already reported that case.
    EXPECT_EQ(std::find(answered, lines.end(), "targetted ad wideo"), lines.end());
    EXPECT_TRUE(mentions(lines, "Navigation mesh built"))
        << "the level's own lines follow the loading screen";
    for (const auto& l : lines) {
        EXPECT_EQ(l.find("no active object"), std::string::npos) << l;
        EXPECT_EQ(l.find("failed"), std::string::npos) << l;
    }

    EXPECT_EQ(get("PrefLanguage"), "English\n");
    // -1 is the stored form of the non-personalised answer; the settings test below gets 1 for the
    // personalised one. The "GDPR 0" in the log comes before either is chosen.
    EXPECT_EQ(get("GDPR"), "-1\n");
    EXPECT_EQ(get("NOTICE1.4"), "1\n");
    // Three videos earned 600; one upgrade cost 300; the second (600) found 300 and bought nothing.
    EXPECT_EQ(get("PrefMoney"), "300\n");
    EXPECT_EQ(get("PrefHealthLevel"), "2\n");
    EXPECT_EQ(get("MISSION_TYPE"), "GET_PACKAGE\n");
    // The whole dump is searched for the key's name, because the point is that it was never
    // written, not that it holds some default.
    EXPECT_EQ(prefs({"dump"}).find("qualityLevelPref"), std::string::npos)
        << "the settings were left as they were";
}

TEST_F(FlatMenuRun, TheSettingsScreenStoresWhatIsPressed) {
    // The clicks are 0.3 s apart and the last comes at 3.3 s of a 5 s run. The script goes back
    // from the summary and continues a second time, so the choices have to survive leaving the
    // settings screen and returning to it.
    const auto lines = run(5, {"--input", script("settings.input", R"(# the settings, chosen by hand
0.3 click "Deutsch Button"
0.6 click "Personalised Ads Button"
0.9 click "Notice OK Button"
1.2 click "Quality 2 Button"
1.5 click "VR On Button"
1.8 click "Gamepad On Button"
2.1 click "Settings Continue Button"
2.4 click "Summary Back Button"
2.7 click "Settings Continue Button"
3.0 click "Summary HQ Button"
3.3 click "Store Button"
)")});
    for (const auto& l : lines)
        EXPECT_EQ(l.find("no active object"), std::string::npos) << l;
    expectInOrder(lines, {"GDPR 0", "QualitySettings 2", "qualityLevelPref 2"});
    // The button carries the language's own name, but the stored value is the English one.
    EXPECT_EQ(get("PrefLanguage"), "German\n");
    EXPECT_EQ(get("GDPR"), "1\n") << "the person's own answer";
    EXPECT_EQ(get("qualityLevelPref"), "2\n");
    EXPECT_EQ(get("VRPref"), "1\n");
    EXPECT_EQ(get("GamepadPref"), "1\n");
}

TEST_F(FlatMenuRun, FiveThousandGemsUnlockKillAllAndLevelTenIsTheTop) {
    // A player who has been through the settings before: the menu opens on them.
    for (auto cmd : std::vector<std::vector<std::string>>{{"set", "PrefLanguage", "string", "English"},
                                                          {"set", "GDPR", "int", "-1"},
                                                          {"set", "NOTICE1.4", "int", "1"},
                                                          {"set", "PrefMoney", "float", "5000"}})
        prefs(cmd);
    // The first press on the mission, at 1.2 s, meets it locked. After the unlock its information
    // is closed and the mission pressed again, so the start at 2.4 s is made through the way an
    // unlocked mission takes.
    const auto unlock = run(6, {"--input", script("unlock.input", R"(# the locked mission, then its unlock
0.3 click "Settings Continue Button"
0.6 click "Summary HQ Button"
0.9 click "Missions Button"
1.2 click "Kill All Button"
1.5 click "Unlock Button"
# unlocked: its information stays up now
1.8 click "Mission Info Back Button"
2.1 click "Kill All Button"
2.4 click "Start Mission Button"
)")});
    for (const auto& l : unlock)
        EXPECT_EQ(l.find("no active object"), std::string::npos) << l;
    expectInOrder(unlock, {"fireInterstitial", "Loading progress: 0%"});
    EXPECT_EQ(get("KILL_ALL"), "1\n");
    // 5000 were stored and nothing is left, so the unlock costs exactly 5000; a changed price
    // would show here.
    EXPECT_EQ(get("PrefMoney"), "0\n");
    EXPECT_EQ(get("MISSION_TYPE"), "KILL_ALL\n");

    // The prefs file is the one from the run above, so language, consent and notice are still
    // answered and the next script can begin at the settings again. Only the level and the gems
    // are replaced.
    prefs({"set", "PrefHealthLevel", "int", "10"});
    prefs({"set", "PrefMoney", "float", "9000"});
    // The script closes the refusal with "Max Level Back Button", whereas the fresh install above
    // met "NoCoins Back Button". That difference shows the upgrade was refused for the level and
    // not for lack of gems.
    const auto top = run(3, {"--input", script("top.input", R"(# the store at level 10
0.3 click "Settings Continue Button"
0.6 click "Summary HQ Button"
0.9 click "Store Button"
1.2 click "Upgrade Health Button"
1.5 click "Max Level Back Button"
1.8 click "Store Back Button"
)")});
    for (const auto& l : top)
        EXPECT_EQ(l.find("no active object"), std::string::npos) << l;
    EXPECT_EQ(get("PrefHealthLevel"), "10\n");
    EXPECT_EQ(get("PrefMoney"), "9000\n") << "nothing is bought at the top level";
}

// Begins in the Start scene, not in FlatMenu, with an empty prefs file. The VR part is steered by
// looking at things and the flat part by clicks; there is no consent or notice step after the
// sign, so answers given before it have to carry over.
TEST_F(FlatMenuRun, TheStartSceneLeadsHereThroughTheVrFrontDoorsSign) {
    // The sign is looked at from 10.5 s and the first flat click comes at 13.0 s, which leaves 2.5
    // s for the change of scene. After the mission starts at 15.5 s another 2.5 s remain for the
    // level to load and log its navigation mesh.
    const auto lines = run(18, {"--input", script("door.input", R"(# start, the VR door's consent, its sign
0.5   click "OK Button"
0.9   look "Europe Button"
3.0   look "Non-personalised Button"
10.5  look "Flat Menu Sign"
# the flat door: consent and notice were answered on the way, so the language leads to the settings
13.0  click "English Button"
13.5  click "Settings Continue Button"
14.0  click "Summary HQ Button"
14.5  click "Missions Button"
15.0  click "Get Package Button"
15.5  click "Start Mission Button"
)")},
                           "Start");
    for (const auto& l : lines)
        EXPECT_EQ(l.find("no active object"), std::string::npos) << l;
    // These are whole log lines, so their spelling has to equal what the game prints. "GDPR 0" is
    // the state before the answer and "GDPR -1" the one after the non-personalised choice.
    expectInOrder(
        lines, {"Dependiences downloades", "GDPR 0", "GDPR -1", "fireInterstitial", "Loading progress: 0%"});
    EXPECT_TRUE(mentions(lines, "Navigation mesh built"));
    EXPECT_EQ(get("PrefLanguage"), "English\n");
    EXPECT_EQ(get("MISSION_TYPE"), "GET_PACKAGE\n");
    // Read after the flat menu has been passed through, so it also shows that the answer given at
    // the VR door was not overwritten there.
    EXPECT_EQ(get("GDPR"), "-1\n");
}

} // namespace
} // namespace hm::test
