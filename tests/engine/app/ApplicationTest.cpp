/*
 * Checks the application-wide service that a World hands out: version, quality level and shadow
 * distance, opened URLs, the quit flag, the device identifier and the cursor lock. Each test
 * builds its own World, so settings start from their defaults and do not leak between tests. The
 * device identifier is the exception: it lives in a file in the data directory, so those tests
 * work in temporary folders and must call setDataDirectory before they ask for it. Refused or
 * clamped input is observed through the captured log, one line for each bad call.
 */
#include "engine/app/Application.hpp"

#include "engine/core/World.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace hm {
namespace {

// Owns a new, uniquely named folder and deletes it with its contents when the test ends, even
// after a failed ASSERT has left the test early.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hm-app-XXXXXX").string();
        // mkdtemp writes the final name over the XXXXXX, so it needs the string's own writable
        // buffer. On failure it returns null and path_ stays empty.
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        // The overload taking an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

TEST(Application, VersionDefaultsToTheProjectVersion) {
    core::World world;
    auto& app = world.service<app::Application>();
    EXPECT_EQ(app.version(), "1.4");
    app.setVersion("1.5");
    EXPECT_EQ(app.version(), "1.5");
}

// warns marks a level outside the valid range: it is clamped to expect and logs one line, while a
// valid level logs nothing.
struct QualityCase {
    int set;
    int expect;
    bool warns;
};

class ApplicationQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(ApplicationQuality, LevelsClampAndApplyTheirShadowDistance) {
    const auto& c = GetParam();
    core::World world;
    world.log().capture();
    auto& app = world.service<app::Application>();
    app.setQualityLevel(c.set);
    EXPECT_EQ(app.qualityLevel(), c.expect);
    EXPECT_EQ(world.log().lines().size(), c.warns ? 1u : 0u);
    // A second Application set straight to the expected level supplies the reference distance, so
    // no distances are written down here. For example, setting 6 must give the same shadows as
    // setting 5. It is created after the log lines have been counted.
    app::Application fresh(world);
    fresh.setQualityLevel(c.expect);
    EXPECT_EQ(app.shadowDistance(), fresh.shadowDistance());
    EXPECT_GT(app.shadowDistance(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, ApplicationQuality,
                         ::testing::Values(QualityCase{0, 0, false}, QualityCase{2, 2, false},
                                           QualityCase{5, 5, false}, QualityCase{6, 5, true},
                                           QualityCase{-1, 0, true}),
                         [](const auto& info) {
                             // GoogleTest allows no minus sign in a test name, so -1 becomes
                             // "SetMinus1Clamped" and 2 becomes "Set2".
                             const int set = info.param.set;
                             return "Set" + (set < 0 ? "Minus" + std::to_string(-set) : std::to_string(set)) +
                                    (info.param.warns ? "Clamped" : "");
                         });

TEST(Application, StartsAtTheHighestOfSixLevels) {
    core::World world;
    auto& app = world.service<app::Application>();
    EXPECT_EQ(app::Application::qualityNames().size(), 6u);
    EXPECT_EQ(app.qualityLevel(), 5);
    app.setQualityLevel(0);
    const float low = app.shadowDistance();
    app.setQualityLevel(5);
    EXPECT_LT(low, app.shadowDistance());
    // A negative distance is stored as 0.
    app.setShadowDistance(-3.0f);
    EXPECT_EQ(app.shadowDistance(), 0.0f);
}

TEST(Application, OpenUrlOnlyRecordsAndQuitOnlyFlags) {
    core::World world;
    auto& app = world.service<app::Application>();
    app.openURL("https://example.invalid/privacy/privacy_policy.html");
    // The same address again is recorded again; repeats are not merged.
    app.openURL("https://example.invalid/privacy/privacy_policy.html");
    EXPECT_EQ(app.openedUrls().size(), 2u);
    // Capture starts after the two accepted addresses, so the five lines counted below belong to
    // the five refused ones: three other schemes, an address with no host and one with a line
    // break in it.
    world.log().capture();
    for (const char* refused :
         {"file:///etc/passwd", "javascript:alert(1)", "https://", "http://x/\nrm -rf", "ftp://a"})
        app.openURL(refused);
    EXPECT_EQ(app.openedUrls().size(), 2u) << "only web pages are opened";
    EXPECT_EQ(world.log().lines().size(), 5u);
    EXPECT_FALSE(app.quitRequested());
    app.quit();
    EXPECT_TRUE(app.quitRequested());
}

TEST(Application, DeviceIdentifierIsStablePerDataFolder) {
    TempDir dir, other;
    std::string first;
    {
        core::World world;
        auto& app = world.service<app::Application>();
        ASSERT_TRUE(app.setDataDirectory(dir.path()).ok());
        first = app.deviceUniqueIdentifier();
    }
    EXPECT_EQ(first.size(), 32u);
    core::World world;
    auto& app = world.service<app::Application>();
    ASSERT_TRUE(app.setDataDirectory(dir.path()).ok());
    EXPECT_EQ(app.deviceUniqueIdentifier(), first) << "the next run reads the same identifier";
    core::World world2;
    auto& app2 = world2.service<app::Application>();
    ASSERT_TRUE(app2.setDataDirectory(other.path()).ok());
    EXPECT_NE(app2.deviceUniqueIdentifier(), first);
}

TEST(Application, ACorruptIdentifierFileIsReplacedWhole) {
    TempDir dir;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the Application looks at it.
    std::ofstream(dir.path() + "/device-id") << "not-an-id\n";
    core::World world;
    auto& app = world.service<app::Application>();
    ASSERT_TRUE(app.setDataDirectory(dir.path()).ok());
    const std::string id = app.deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    std::ifstream in(dir.path() + "/device-id");
    std::string stored;
    // getline drops the line end, so the comparison shows that the first line is the new
    // identifier and nothing else, with no rest of the old text behind it.
    std::getline(in, stored);
    EXPECT_EQ(stored, id);
    // No temporary file may stay behind next to the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/device-id.tmp"));
    // A folder that does not exist is reported as a failure.
    EXPECT_FALSE(app.setDataDirectory(dir.path() + "/missing").ok());
}

TEST(Application, CursorLockState) {
    core::World world;
    auto& app = world.service<app::Application>();
    EXPECT_EQ(app.cursorLockState(), app::Application::CursorLock::None);
    app.setCursorLockState(app::Application::CursorLock::Locked);
    EXPECT_EQ(app.cursorLockState(), app::Application::CursorLock::Locked);
}

} // namespace
} // namespace hm
