// The real `hollowmere` binary in the third-person scene, headless: the built-in player's tour
// (each walk direction, a jump, both attacks, aiming with the camera turned) and the way back to
// the menu with Escape, the same log for the same seed; and the way in from the flat menu's
// missions screen.

#include "tests/engine/web/TestServers.hpp"

namespace hm::test {
namespace {

const fs::path kBinary = fs::path(HM_BINARY_DIR) / "app" / "hollowmere";

// A final newline adds no empty entry: "a\nb\n" gives two lines, "a" and "b". A '\r' would stay on
// its line and defeat the whole-line matches below.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class ThirdPersonRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(kBinary)) << kBinary; }

    // The counter gives each call its own folder, run1 and then run2, so a second run in the same
    // test starts without the prefs and cache the first one left. The repeat-run comparison
    // depends on that.
    std::string run(const std::string& scene, double seconds, std::vector<std::string> extra) {
        const std::string state = "run" + std::to_string(++runs);
        std::vector<std::string> args = {kBinary.string(), "run",
                                         "--scene",        scene,
                                         "--seconds",      std::to_string(seconds),
                                         "--seed",         "5",
                                         "--app-version",  "1.4",
                                         "--log",          "-",
                                         "--prefs",        (dir / state / "prefs.db").string(),
                                         "--cache",        (dir / state / "cache").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        Process p(args, dir / (state + ".out"));
        // EXPECT, since a gtest ASSERT returns without a value and so can't be used in a function
        // that returns a string. After a failed run the caller still gets the output.
        EXPECT_EQ(p.wait(120s), 0) << p.output();
        return p.output();
    }

    // Entries must equal whole lines, though other lines may lie between them. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    static void expectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
        auto at = lines.begin();
        for (const auto& w : wanted) {
            at = std::find(at, lines.end(), w);
            ASSERT_NE(at, lines.end()) << "missing, or out of order: " << w;
            // Steps past the match, so an entry listed twice would need two separate lines.
            ++at;
        }
    }

    TempDir dir;
    int runs = 0;
};

TEST_F(ThirdPersonRun, TheBuiltInPlayerToursTheSceneAndGoesBackToTheMenu) {
    const std::string log = run("ThirdPerson", 13, {"--autoplay"});
    const auto lines = splitLines(log);
    expectInOrder(lines, {"autoplay: walk forward", "autoplay: walk right", "autoplay: walk back",
                          "autoplay: walk left", "autoplay: jump", "autoplay: attack", "autoplay: ability",
                          "autoplay: aim", "autoplay: turn the camera", "autoplay: walk forward, aiming",
                          "autoplay: aim off", "autoplay: back to the menu", "Back to the menu: FlatMenu",
                          "autoplay: tap 'English Button'"});
    // These are searched as substrings, so they are caught anywhere in a line.
    for (const auto& l : lines) {
        EXPECT_EQ(l.find("animates"), std::string::npos) << l;
        EXPECT_EQ(l.find("has no parameter"), std::string::npos) << l;
        EXPECT_EQ(l.find("did not load"), std::string::npos) << l;
    }
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.starts_with("autoplay: the hero stands at "); }),
        1);
    // The logs are compared unfiltered, so a wall-clock timing or the path of the run's own folder
    // in either one would break the equality.
    EXPECT_EQ(run("ThirdPerson", 13, {"--autoplay"}), log) << "the same seed, the same run";
}

TEST_F(ThirdPersonRun, TheFlatMenusMissionsScreenLeadsThereAndEscapeBack) {
    // Escape at 4.0 leaves the last second of the 5-second run for the return to the menu to be
    // logged.
    writeAll(dir / "tp.input", "0.5 call \"Menu/HQMenu.setState\" MISSIONS\n"
                               "1.0 click \"Third Person Button\"\n"
                               "4.0 key Escape tap\n");
    const auto lines = splitLines(run("FlatMenu", 5, {"--input", (dir / "tp.input").string()}));
    expectInOrder(lines, {"Loading progress: 0%", "Back to the menu: FlatMenu"});
}

} // namespace
} // namespace hm::test
