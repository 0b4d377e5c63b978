// The start screen's layout through its whole flow: the notice, the content check, the size
// line, the progress, the error of a failed download or check, and the loading screen — at
// both aspect ratios the game supports (16:9 and 4:3). In none of them does a text touch
// another text, lie across an image, or leave the screen.
//
// With HM_START_SCREENS=FOLDER the test also writes a screenshot of each state at each size
// into FOLDER (the README's pictures): state-WIDTHxHEIGHT.png, drawn offscreen. The flow runs on
// the start-up fixture of the content tests (the fixture levels built and served by nginx).

#include "engine/render/window/WindowRenderer.hpp"
#include "engine/ui/EventSystem.hpp"
#include "tests/game/content/ContentFixture.hpp"
#include "tests/scenes/ScreenLayout.hpp"

#include <cstdlib>

namespace hm::test {
namespace {

const glm::vec2 kScreens[] = {{1280, 720}, {1024, 768}};

class StartScreen : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = render::Font::open(render::Font::defaultPath());
        ASSERT_TRUE(opened) << opened.error();
        font = std::move(opened).value();
        // Large and slow enough that the progress can be seen between frames.
        content.pad("Level1", 6'000'000);
        content.build();
        content.serve();
    }

    GameOptions options(const std::string& state) const {
        GameOptions o;
        o.scene = "Start";
        o.content = content.url();
        o.prefsPath = (dir.path / state / "prefs.db").string();
        o.cachePath = (dir.path / state / "cache").string();
        return o;
    }

    /// Checks the layout of what is on screen now, at every supported size.
    void expectClearLayout(GameRun& run, const std::string& state) {
        for (const glm::vec2 screen : kScreens) {
            const std::string size =
                std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y));
            const auto drawn = drawnElements(run.world(), screen, *font);
            std::string problems;
            for (const auto& p : layoutProblems(drawn, screen))
                problems += "\n  " + p;
            EXPECT_TRUE(problems.empty()) << state << " at " << size << ":" << problems;
            if (const char* folder = std::getenv("HM_START_SCREENS"))
                screenshot(run, screen, fs::path(folder) / (state + "-" + size + ".png"));
        }
    }

    static void screenshot(GameRun& run, glm::vec2 screen, const fs::path& file) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto& window = run.world().service<render::WindowRenderer>();
        render::WindowOptions wo;
        wo.width = static_cast<int>(screen.x);
        wo.height = static_cast<int>(screen.y);
        wo.hidden = true;
        wo.vsync = false;
        auto opened = window.open(wo);
        ASSERT_TRUE(opened) << opened.error();
        window.drawFrame();
        auto written = window.takeScreenshot(file.string());
        EXPECT_TRUE(written) << written.error();
        window.close();
    }

    std::unique_ptr<render::Font> font;
    TempDir dir;
    ServedContent content{dir.path};
};

TEST_F(StartScreen, NoTextOverlapsAnotherInAnyStateAtEitherAspect) {
    {
        GameRun run(options("first"));
        run.step(3);
        ASSERT_TRUE(run.active("RowOk"));
        expectClearLayout(run, "notice");

        run.catalogue().setMaxBytesPerSecond(1'500'000);
        run.world().service<ui::EventSystem>().click(*run.world().find("OK Button"));
        ASSERT_EQ(run.text("Info"), "Checking content");
        ASSERT_TRUE(run.active("RowInfo")) << "the notice stays up while the content comes";
        expectClearLayout(run, "checking");

        ASSERT_TRUE(run.pumpUntil([&] { return run.text("Info").starts_with("Assets to download"); }));
        expectClearLayout(run, "size");
        auto* bar = run.component<ui::Image>("LoaderImg");
        ASSERT_TRUE(run.pumpUntil([&] { return bar->fillAmount() > 0.2f; }));
        ASSERT_TRUE(run.text("Info2").starts_with("progress ")) << run.text("Info2");
        expectClearLayout(run, "progress");

        const int port = content.server->port();
        content.server->kill();
        ASSERT_TRUE(
            run.pumpUntil([&] { return run.text("Info2").starts_with("The download did not finish"); }));
        expectClearLayout(run, "error");

        content.serve(port);
        run.catalogue().setMaxBytesPerSecond(0);
        ASSERT_TRUE(run.pumpUntil([&] { return run.active("LEVEL_LOADING"); }, 30s));
        expectClearLayout(run, "loading");
    }
    {
        // The other failure: the server is not there at all when the content is checked.
        auto o = options("unreachable");
        const int port = content.server->port();
        content.server->kill();
        o.content = "http://127.0.0.1:" + std::to_string(port) + kContentPath;
        GameRun run(o);
        run.step(2);
        run.world().service<ui::EventSystem>().click(*run.world().find("OK Button"));
        ASSERT_TRUE(
            run.pumpUntil([&] { return run.text("Info2").starts_with("Can't reach the content server"); }));
        expectClearLayout(run, "unreachable");
    }
}

} // namespace
} // namespace hm::test
