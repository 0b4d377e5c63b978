#pragma once
// render/window: the window build. An SDL2 window with an OpenGL 3.3 core context that draws the
// open scenes every frame (frame step 8) from the main camera: primitive meshes with forward
// lighting (directional, point and spot lights), distance fog, particle clouds, world-space and
// screen-space UI with FreeType text, and, while VR is on, two eyes side by side through a lens
// distortion pass. It also feeds the keyboard, mouse and gamepad into the Input service, turns
// a window close into Application::quit(), and writes PNG screenshots.
//
// A game controller (SDL's game controller mapping, so any pad SDL knows) plays like keyboard
// and mouse: left stick "Horizontal"/"Vertical", right stick the look axes "Mouse X"/"Mouse Y",
// right trigger the primary pointer button (fire), left trigger the secondary one, A "Jump",
// B "Cancel" and the Escape key, X "Fire1", Y "Fire2", Start "Submit", Back the Escape key, the
// left stick's click Left Shift (run), the right shoulder F, the D-pad the arrow keys.
//
// With SDL_VIDEODRIVER=offscreen it renders without any display, which is how tests and
// screenshot runs on build machines work; SDL also falls back to that driver by itself when no
// display can be reached. Headless runs never create this service.

#include "engine/core/Result.hpp"
#include "engine/core/Service.hpp"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::render {}

namespace hm::render {

/// How the window opens.
struct WindowOptions {
    /// Window size in screen pixels. [Limit: >= 1]
    int width = 1280;
    int height = 720;
    std::string title = "Hollowmere";
    /// Wait for the display's refresh after each frame (paces a window run to the screen).
    bool vsync = true;
    /// Open without showing the window (tests; screenshot-only runs).
    bool hidden = false;
    /// Distance between the two eyes in stereo, metres. [Limit: >= 0]
    float eyeSeparation = 0.064f;
    /// Barrel distortion of the lens pass, second- and fourth-order terms. [Limit: >= 0]
    float lensK1 = 0.22f;
    float lensK2 = 0.24f;
    /// Font for UI text; empty = DejaVu Sans.
    std::string fontPath;
};

/// A frame read back from the renderer: RGBA bytes, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    /// The pixel at column x, row y (row 0 at the top). [Limit: inside the image]
    glm::u8vec4 at(int x, int y) const;
};

class WindowRenderer : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kWindow;
    explicit WindowRenderer(core::World& world);
    ~WindowRenderer() override;
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;

    /// Opens the window and its GL context. Fails (and stays closed) naming what was missing:
    /// no video driver, no GL 3.3 context, a shader that did not compile. Opening an open
    /// window is refused.
    core::Result<void> open(const WindowOptions& options);
    bool isOpen() const;
    /// Closes the window; the service stays (and draws nothing) until opened again.
    void close();
    /// Size of what is drawn, pixels (the drawable may be larger than the window on HiDPI).
    glm::ivec2 drawableSize() const;

    /// Draws one frame now, as the render phase does.
    void drawFrame();
    /// Frames drawn since the window opened.
    std::uint64_t framesDrawn() const { return frames_; }

    /// The last frame drawn. Fails when the window is closed or nothing was drawn yet.
    core::Result<Pixels> readPixels();
    /// Writes the last frame drawn as a PNG file (written whole or not at all).
    core::Result<void> takeScreenshot(const std::string& path);
    /// Takes a screenshot into `path` in the first frame whose game time is at least `time`
    /// seconds. A failed write is logged as an error. [Limit: time >= 0]
    void scheduleScreenshot(double time, std::string path);
    /// Screenshots scheduled and not taken yet.
    std::size_t pendingScreenshots() const { return screenshots_.size(); }

    /// Frame step 1: window, keyboard, mouse and gamepad events go to Input; a close request
    /// quits the application; losing or regaining the focus (or minimising) sets
    /// Application::hasFocus.
    void beginFrame() override;
    /// The same, outside a frame: the run loop's while the game is held, so the window still
    /// answers.
    void pollEvents();
    /// Frame step 8.
    void render() override;

private:
    struct Gpu;
    struct Sdl;
    core::World& world_;
    WindowOptions options_;
    std::unique_ptr<Sdl> sdl_; // window and context: outlives gpu_
    std::unique_ptr<Gpu> gpu_;
    std::uint64_t frames_ = 0;
    std::vector<std::pair<double, std::string>> screenshots_;
    glm::vec2 mouseAxisSent_{0.0f};
    glm::vec2 padLook_{0.0f};              // right stick, -1..1 each
    bool padTriggers_[2] = {false, false}; // right, left: held past the threshold
};

/// Opens the game window for `world` (the `--window` option).
core::Result<void> enableWindow(core::World& world, const WindowOptions& options = {});
/// Schedules a PNG screenshot at game time `time` seconds (the `--screenshot T:FILE` option). The
/// window must be open by then; otherwise it is logged as skipped.
void scheduleScreenshot(core::World& world, double time, std::string path);
/// Reads a `--screenshot` value "T:FILE" (T seconds of game time, >= 0; FILE not empty).
core::Result<std::pair<double, std::string>> parseScreenshotOption(std::string_view value);

} // namespace hm::render
