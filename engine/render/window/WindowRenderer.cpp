#include "engine/render/window/WindowRenderer.hpp"

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderScene.hpp"
#include "engine/render/window/Frame.hpp"
#include "engine/render/window/Gpu.hpp"
#include "engine/render/window/SdlWindow.hpp"
#include "engine/xr/XrDevice.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <stb_image_write.h>
#include <system_error>

namespace hm::render {

glm::u8vec4 Pixels::at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

WindowRenderer::WindowRenderer(core::World& world) : world_(world), scene_(world.service<RenderScene>()) {}

WindowRenderer::~WindowRenderer() {
    close();
}

bool WindowRenderer::isOpen() const {
    return sdl_ != nullptr;
}

void WindowRenderer::close() {
    if (sdl_ && gpu_) sdl_->makeCurrent();
    gpu_.reset(); // GL objects go while their context is still current
    sdl_.reset();
}

glm::ivec2 WindowRenderer::drawableSize() const {
    if (!sdl_) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
    return {std::max(w, 1), std::max(h, 1)};
}

core::Result<void> WindowRenderer::open(const WindowOptions& options) {
    if (sdl_) return core::fail("window: already open");
    if (options.width < 1 || options.height < 1)
        return core::fail("window: size " + std::to_string(options.width) + "x" +
                          std::to_string(options.height) + " is not at least 1x1");
    auto attempt = [&]() -> core::Result<std::unique_ptr<Sdl>> {
        auto sdl = std::make_unique<Sdl>();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
            return core::fail(std::string("window: no video driver: ") + SDL_GetError());
        sdl->initialised = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
        sdl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.width, options.height, flags);
        if (!sdl->window) return core::fail(std::string("window: cannot open a window: ") + SDL_GetError());
        sdl->context = SDL_GL_CreateContext(sdl->window);
        if (!sdl->context)
            return core::fail(std::string("window: no OpenGL 3.3 core context: ") + SDL_GetError());
        return sdl;
    };
    auto made = attempt();
    if (!made) return core::fail(made.error());
    auto sdl = std::move(made).value();
    sdl->makeCurrent();
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    auto gpu = detail::Gpu::create();
    if (!gpu) return core::fail(gpu.error());
    auto font = Font::open(options.fontPath.empty() ? Font::defaultPath() : options.fontPath);
    if (font)
        (*gpu)->font = std::move(*font);
    else
        world_.log().warning(font.error() + "; UI text is not drawn");
    options_ = options;
    sdl_ = std::move(sdl);
    gpu_ = std::move(*gpu);
    frames_ = 0;
    return {};
}

// ---- drawing ----------------------------------------------------------------------------

void WindowRenderer::drawFrame() {
    if (!sdl_ || !gpu_) return;
    sdl_->makeCurrent();
    detail::Gpu& g = *gpu_;
    const glm::ivec2 size = drawableSize();
    g.main.ensure(size);

    const detail::Frame frame = detail::gather(world_, scene_, g.font.get(), size, options_);
    detail::upload(world_, scene_, g, frame);
    stats_ = FrameStats{};
    stats_.views = static_cast<int>(frame.views.size());
    stats_.particles = static_cast<int>(frame.particles.size());
    stats_.lights = frame.lights.count;

    // Each eye (or the one view): the 3D passes at the scaled size, stretched to the view's
    // size, then the screen-space UI over it at full resolution.
    const int targets = frame.stereo ? 2 : 1;
    for (int e = 0; e < targets; ++e) {
        detail::Target& out = frame.stereo ? g.eyes[e] : g.main;
        out.ensure(frame.uiSize);
        if (static_cast<std::size_t>(e) < frame.views.size()) {
            const detail::View& view = frame.views[static_cast<std::size_t>(e)];
            detail::Target& scene =
                view.sceneSize == out.size ? out : (frame.stereo ? g.eyeScenes[e] : g.scene);
            scene.ensure(view.sceneSize);
            glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo.get());
            stats_.draws += detail::drawOpaque(g, scene_, frame, view);
            stats_.draws += detail::drawTransparent(g, scene_, frame, view);
            detail::drawParticles(g, frame, view);
            if (&scene != &out) detail::resolveScene(scene, out);
            stats_.sceneSize = view.sceneSize;
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, out.fbo.get());
            glViewport(0, 0, out.size.x, out.size.y);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, out.fbo.get());
        detail::drawScreenUi(g, frame, out.size);
    }
    detail::present(g, frame, options_);
    SDL_GL_SwapWindow(sdl_->window);
    // The gaze pointers cast from the middle of what an eye shows.
    if (frame.stereo) world_.service<xr::XrDevice>().setEyeTextureSize(frame.uiSize);
    g.drewFrame = true;
    ++frames_;
}

void WindowRenderer::render() {
    if (!sdl_) {
        // Headless: screenshots that came due cannot be taken.
        for (auto it = screenshots_.begin(); it != screenshots_.end();)
            if (world_.time().time + 1e-6 >= it->first) {
                world_.log().warning("screenshot '" + it->second + "' skipped: no window is open");
                it = screenshots_.erase(it);
            } else {
                ++it;
            }
        return;
    }
    drawFrame();
    for (auto it = screenshots_.begin(); it != screenshots_.end();) {
        // A small tolerance: game time is a sum of float frame times.
        if (world_.time().time + 1e-6 < it->first) {
            ++it;
            continue;
        }
        if (auto r = takeScreenshot(it->second); !r)
            world_.log().error(r.error());
        else
            world_.log().info("screenshot written: " + it->second);
        it = screenshots_.erase(it);
    }
}

// ---- read-back and screenshots ---------------------------------------------------------------

core::Result<Pixels> WindowRenderer::readPixels() {
    if (!sdl_ || !gpu_) return core::fail("window: not open");
    if (!gpu_->drewFrame) return core::fail("window: nothing drawn yet");
    sdl_->makeCurrent();
    const detail::Target& t = gpu_->main;
    Pixels p;
    p.width = t.size.x;
    p.height = t.size.y;
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(p.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    p.rgba.resize(bottomUp.size());
    for (int y = 0; y < p.height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row) * (p.height - 1 - y), row,
                    p.rgba.begin() + static_cast<std::ptrdiff_t>(row) * y);
    for (std::size_t i = 3; i < p.rgba.size(); i += 4)
        p.rgba[i] = 255; // the frame is opaque, whatever alpha the blending left behind
    return p;
}

core::Result<void> WindowRenderer::takeScreenshot(const std::string& path) {
    if (path.empty()) return core::fail("screenshot: no file name given");
    auto pixels = readPixels();
    if (!pixels) return core::fail("screenshot '" + path + "': " + pixels.error());
    // Written next to the target and renamed over it, so a failed write leaves no half file.
    const std::string temp = path + ".part";
    if (!stbi_write_png(temp.c_str(), pixels->width, pixels->height, 4, pixels->rgba.data(),
                        pixels->width * 4)) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return core::fail("screenshot '" + path + "': cannot write the file");
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return core::fail("screenshot '" + path + "': cannot write the file");
    }
    return {};
}

void WindowRenderer::scheduleScreenshot(double time, std::string path) {
    screenshots_.emplace_back(std::max(time, 0.0), std::move(path));
}

// ---- the app's entry points ---------------------------------------------------------------

core::Result<void> enableWindow(core::World& world, const WindowOptions& options) {
    return world.service<WindowRenderer>().open(options);
}

void scheduleScreenshot(core::World& world, double time, std::string path) {
    world.service<WindowRenderer>().scheduleScreenshot(time, std::move(path));
}

core::Result<std::pair<double, std::string>> parseScreenshotOption(std::string_view value) {
    const auto colon = value.find(':');
    if (colon == std::string_view::npos)
        return core::fail("--screenshot '" + std::string(value) + "': expected TIME:FILE");
    const std::string timeText(value.substr(0, colon));
    std::string file(value.substr(colon + 1));
    double t = 0.0;
    const auto [end, ec] = std::from_chars(timeText.data(), timeText.data() + timeText.size(), t);
    if (ec != std::errc() || end != timeText.data() + timeText.size() || !std::isfinite(t) || t < 0.0)
        return core::fail("--screenshot '" + std::string(value) +
                          "': the time must be a number of seconds, 0 or more");
    if (file.empty()) return core::fail("--screenshot '" + std::string(value) + "': no file name");
    return std::make_pair(t, std::move(file));
}

} // namespace hm::render
