/*
 * Opens an SDL window with an OpenGL 3.3 context, turns SDL events into engine input, and draws
 * the world into that window. beginFrame drains the event queue into the input, application and
 * event-system services; render then draws one frame and writes out the screenshots that have come
 * due. A frame is gathered on the CPU first (lights, meshes, particles, UI vertices), then drawn
 * from one camera view or two eye views into an off-screen target, which is finally copied to the
 * window. That target outlives the buffer swap, so pixels are read back from it. The SDL state
 * must outlive the GPU state, because GL objects can be released only while their context exists.
 * Without an open window, events and drawing are skipped and due screenshots are dropped with a
 * warning.
 */
#include "engine/render/window/WindowRenderer.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/window/Font.hpp"
#include "engine/render/window/Gl.hpp"
#include "engine/render/window/Shaders.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/xr/XrDevice.hpp"

#include <SDL.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <random>
#include <stb_image_write.h>
#include <system_error>

namespace hm::render {

// Row 0 is the top of the picture, because readPixels flips the rows it gets from GL. The index is
// computed in size_t so large images do not overflow int; for width 4, x = 1 and y = 2 start at
// byte (2 * 4 + 1) * 4 = 36. There is no bounds check, so the caller must keep x and y inside
// width and height.
glm::u8vec4 Pixels::at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// ---- SDL: the window, its context and the game controllers ---------------------------------

struct WindowRenderer::Sdl {
    struct PadCloser {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    // Set after SDL_InitSubSystem succeeds, so a failed start is not matched by a quit. SDL counts
    // its subsystem users, which makes the calls pair up.
    bool initialised = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Keyed by joystick instance id, the id that button, axis and removal events carry. Erasing an
    // entry closes the controller.
    std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, PadCloser>> pads;
    // The mouse mode last requested from SDL, so beginFrame calls SDL again only when the cursor
    // lock changes.
    bool relativeMouse = false;

    // Order matters: controllers are closed while their subsystem still runs, and the context goes
    // before the window it was created for.
    ~Sdl() {
        pads.clear();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (initialised) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
    void makeCurrent() const { SDL_GL_MakeCurrent(window, context); }
};

// ---- GPU state --------------------------------------------------------------------------

namespace {

// Upper bound on the lights sent to the lit shader. drawFrame indexes the uLight arrays from 0 to
// kMaxLights - 1, so the shader's arrays have to be at least this long.
constexpr int kMaxLights = 8;

// An off-screen colour and depth surface. The main frame and the two eyes each use one; colour is
// a texture so that the lens pass can sample it.
struct Target {
    gl::Framebuffer fbo;
    gl::Texture color;
    gl::Renderbuffer depth;
    glm::ivec2 size{0};

    // Does nothing while the size is unchanged, so it can be called every frame. On a new size all
    // three objects are replaced and the old contents are lost. It leaves the new framebuffer
    // bound, so callers must bind the one they want before drawing.
    void ensure(glm::ivec2 want) {
        if (fbo && size == want) return;
        size = want;
        fbo = gl::makeFramebuffer();
        color = gl::makeTexture();
        depth = gl::makeRenderbuffer();
        glBindTexture(GL_TEXTURE_2D, color.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, want.x, want.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has a single level, and the default minifying filter expects mipmaps;
        // without this line the texture would be incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, depth.get());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, want.x, want.y);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.get(), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.get());
    }
};

// One mesh asset's buffers on the GPU, kept between frames and shared by the renderers that use
// the same asset.
struct GpuMesh {
    std::weak_ptr<core::Asset> source; // the entry is dropped once the asset is gone
    gl::VertexArray vao;
    gl::Buffer vbo, ebo;
    GLsizei count = 0;
    // Remembers that building failed, so the asset is skipped quietly on later frames instead of
    // being rebuilt and logged again each time.
    bool failed = false;
};

// Position and velocity are in world space, so particles already in flight do not follow their
// emitter when it moves.
struct Particle {
    glm::vec3 position, velocity;
    float age, life;
};

struct ParticleState {
    // Lets drawFrame notice that the system is gone although the map is keyed by a raw pointer.
    core::Ref<ParticleSystem> owner;
    std::vector<Particle> items;
    float carry = 0.0f; // fractional particles owed to the emission rate
};

// Where a UI vertex goes: canvas units, atlas uv (x < 0 = plain colour), colour.
struct UiVertex {
    glm::vec2 pos, uv;
    glm::vec4 color;
};

// One corner of a particle's square. The corner offset and size travel unexpanded beside the
// centre, so one buffer serves both eyes and the view is applied on the GPU.
struct ParticleVertex {
    glm::vec3 center;
    glm::vec2 corner;
    float size;
    glm::vec4 color;
};

// Returns the compiled shader, or an error holding the driver's log, cut to what fits in 1024
// bytes including the terminator. Needs a current context.
core::Result<gl::Shader> compile(GLenum kind, const std::string& source, const char* what) {
    gl::Shader s(glCreateShader(kind));
    const char* text = source.c_str();
    glShaderSource(s.get(), 1, &text, nullptr);
    glCompileShader(s.get());
    GLint ok = 0;
    glGetShaderiv(s.get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s.get(), sizeof log, nullptr, log);
        return core::fail(std::string("window: the ") + what + " shader did not compile: " + log);
    }
    return s;
}

// Compiles both stages and links them; the first failure is returned and nothing later is tried.
// The two shader handles end with this function, which is fine because GL keeps a shader alive
// while it is attached to a program.
core::Result<gl::Program> link(const std::string& vs, const std::string& fs, const char* what) {
    auto v = compile(GL_VERTEX_SHADER, vs, what);
    if (!v) return core::fail(v.error());
    auto f = compile(GL_FRAGMENT_SHADER, fs, what);
    if (!f) return core::fail(f.error());
    gl::Program p(glCreateProgram());
    glAttachShader(p.get(), v->get());
    glAttachShader(p.get(), f->get());
    glLinkProgram(p.get());
    GLint ok = 0;
    glGetProgramiv(p.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p.get(), sizeof log, nullptr, log);
        return core::fail(std::string("window: the ") + what + " program did not link: " + log);
    }
    return p;
}

// Gives -1 for a name the program does not use, including uniforms the linker removed. The
// glUniform calls ignore -1, so callers need not check.
GLint loc(const gl::Program& p, const char* name) {
    return glGetUniformLocation(p.get(), name);
}

// A camera's view for one eye.
struct View {
    glm::mat4 view{1.0f}, proj{1.0f};
    glm::vec3 eye{0.0f};
    glm::ivec2 size{1};
};

// The scene's fog and ambient light as the shaders take them.
struct Look {
    glm::vec3 ambient{0.2f};
    int fogMode = 0;
    glm::vec3 fogColor{0.5f};
    float fogDensity = 0.0f, fogStart = 0.0f, fogEnd = 0.0f;
    glm::vec4 clear{0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace

// Everything that lives in the GL context, plus the particle simulation that feeds it. It is
// created whole by open and must be destroyed with the context current. Particle states live here
// too, so closing the window discards them.
struct WindowRenderer::Gpu {
    gl::Program lit, particles, ui, lens;
    // emptyVao has no attributes: a core profile refuses to draw without a bound vertex array,
    // even when the shader needs no vertex data, as in the lens pass.
    gl::VertexArray uiVao, particleVao, emptyVao;
    gl::Buffer uiVbo, particleVbo;
    gl::Texture atlas;
    // The font atlas version last copied into the texture. drawFrame uploads again when the font
    // reports a different one.
    std::uint64_t atlasVersion = 0;
    Target main, eyes[2];
    // Keyed by raw address. drawFrame drops expired entries before it looks anything up, so a new
    // asset placed at a freed address cannot pick up the old asset's buffers.
    std::map<const core::Asset*, GpuMesh> meshes;
    std::map<const ParticleSystem*, ParticleState> particleStates;
    std::unique_ptr<Font> font;
    // The renderer's own generator: drawing never changes the game's random sequence.
    std::mt19937 rng{0x5eed};
    // Stays false until a frame has been completed in this context, so readPixels never returns
    // the undefined contents of a fresh target.
    bool drewFrame = false;
};

WindowRenderer::WindowRenderer(core::World& world) : world_(world) {}

WindowRenderer::~WindowRenderer() {
    close();
}

bool WindowRenderer::isOpen() const {
    return sdl_ != nullptr;
}

// Can be called when nothing is open, and is also run by the destructor. The context is made
// current first because another one may be current on this thread, and GL deletes apply to
// whichever is current.
void WindowRenderer::close() {
    if (sdl_ && gpu_) sdl_->makeCurrent();
    gpu_.reset(); // GL objects go while their context is still current
    sdl_.reset();
}

// Size in real pixels, which on a high-density display is larger than the window size. While open
// it is at least 1x1, so targets and the aspect ratio never see a zero; while closed it is 0x0.
glm::ivec2 WindowRenderer::drawableSize() const {
    if (!sdl_) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
    return {std::max(w, 1), std::max(h, 1)};
}

// Builds everything in locals and moves it into the members only at the end, so a failed open
// leaves the renderer closed and it can be tried again. The sdl local is declared before the GL
// objects; on an early return they are destroyed in reverse order, while the context still exists.
core::Result<void> WindowRenderer::open(const WindowOptions& options) {
    if (sdl_) return core::fail("window: already open");
    if (options.width < 1 || options.height < 1)
        return core::fail("window: size " + std::to_string(options.width) + "x" +
                          std::to_string(options.height) + " is not at least 1x1");
    // Groups the steps that may fail before a context exists. On an early return the unique_ptr
    // cleans up whatever part of the window was created.
    auto attempt = [&]() -> core::Result<std::unique_ptr<Sdl>> {
        auto sdl = std::make_unique<Sdl>();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
            return core::fail(std::string("window: no video driver: ") + SDL_GetError());
        sdl->initialised = true;
        // SDL reads these attributes when it creates the window and context, so they must be set
        // before both calls.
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
    // The swap interval and every GL call below act on the current context, so this has to come
    // first.
    sdl->makeCurrent();
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    auto gpu = std::make_unique<Gpu>();
    // GLSL wants the version line ahead of all other code. The fog code shared by two fragment
    // shaders is joined in after it, so the version is put in front here.
    const std::string version = "#version 330 core\n";
    auto lit = link(shaders::kLitVertex, version + shaders::kFog + shaders::kLitFragment, "lit");
    if (!lit) return core::fail(lit.error());
    auto particles =
        link(shaders::kParticleVertex, version + shaders::kFog + shaders::kParticleFragment, "particle");
    if (!particles) return core::fail(particles.error());
    auto ui = link(shaders::kUiVertex, shaders::kUiFragment, "ui");
    if (!ui) return core::fail(ui.error());
    auto lens = link(shaders::kLensVertex, shaders::kLensFragment, "lens");
    if (!lens) return core::fail(lens.error());
    gpu->lit = std::move(*lit);
    gpu->particles = std::move(*particles);
    gpu->ui = std::move(*ui);
    gpu->lens = std::move(*lens);

    // The vertex array records the layout together with the buffer bound at the time, so drawing
    // later needs just this array bound. The attribute numbers and component counts must match the
    // UI vertex shader: 0 position, 1 atlas uv, 2 colour.
    gpu->uiVao = gl::makeVertexArray();
    gpu->uiVbo = gl::makeBuffer();
    glBindVertexArray(gpu->uiVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, gpu->uiVbo.get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));

    // Same scheme as the UI array; 0 is the centre, 1 the corner, 2 the size and 3 the colour, as
    // the particle vertex shader must expect them.
    gpu->particleVao = gl::makeVertexArray();
    gpu->particleVbo = gl::makeBuffer();
    glBindVertexArray(gpu->particleVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, gpu->particleVbo.get());
    const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, center)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, corner)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, size)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    gpu->emptyVao = gl::makeVertexArray();
    glBindVertexArray(0);

    // A missing font is not fatal: the window still opens, gpu->font stays null, and drawFrame
    // checks for that before laying out text.
    auto font = Font::open(options.fontPath.empty() ? Font::defaultPath() : options.fontPath);
    if (font)
        gpu->font = std::move(*font);
    else
        world_.log().warning(font.error() + "; UI text is not drawn");
    // Only storage is reserved here, one byte per texel. The glyph pixels arrive in drawFrame once
    // the font's atlas version differs from the recorded one.
    gpu->atlas = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, gpu->atlas.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // GL keeps an error flag until it is read, so this single check covers the setup calls above
    // it.
    if (glGetError() != GL_NO_ERROR) return core::fail("window: setting up OpenGL objects failed");
    options_ = options;
    sdl_ = std::move(sdl);
    gpu_ = std::move(gpu);
    frames_ = 0;
    return {};
}

// ---- events -----------------------------------------------------------------------------

namespace {

// What each pad button holds: a virtual button of the input layer, and/or a key. The face
// buttons are the virtual buttons (A jumps); the rest stand in for the keyboard so a pad alone
// can play: the D-pad is the arrow keys, the left stick's click runs (Left Shift), B and Back
// leave (Escape; B also holds "Cancel", as the key does), the right shoulder is the flashlight.
struct PadBinding {
    SDL_GameControllerButton pad;
    const char* button; // virtual button, or null
    const char* key;    // key, or null
};
// The key names are spelled as SDL_GetKeyName returns them, so a pad button and the real key end
// up as the same key in the input layer.
constexpr PadBinding kPadBindings[] = {
    {SDL_CONTROLLER_BUTTON_A, "Jump", nullptr},
    {SDL_CONTROLLER_BUTTON_B, "Cancel", "Escape"},
    {SDL_CONTROLLER_BUTTON_X, "Fire1", nullptr},
    {SDL_CONTROLLER_BUTTON_Y, "Fire2", nullptr},
    {SDL_CONTROLLER_BUTTON_START, "Submit", nullptr},
    {SDL_CONTROLLER_BUTTON_BACK, nullptr, "Escape"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, nullptr, "Left Shift"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, nullptr, "F"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, nullptr, "Up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, nullptr, "Down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, nullptr, "Left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, nullptr, "Right"},
};

// Returns a pointer into the constant table, or null for a button without a binding, which then
// acts just as its JoystickButton key.
const PadBinding* padBinding(SDL_GameControllerButton b) {
    for (const auto& binding : kPadBindings)
        if (binding.pad == b) return &binding;
    return nullptr;
}

// Maps the raw value to -1..1. A raw 6000 is about 0.18 and reads as 0; -32768 divides to slightly
// below -1 and is clamped. Values past the dead zone are not rescaled, so the smallest non-zero
// output is about 0.2.
float padAxis(Sint16 raw) {
    // A dead zone so a resting stick reads exactly 0.
    const float v = static_cast<float>(raw) / 32767.0f;
    return std::abs(v) < 0.2f ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

// A trigger counts as pulled past half way and as let go below a third, so a finger resting
// near the threshold does not chatter.
bool triggerHeld(Sint16 raw, bool wasHeld) {
    const float v = static_cast<float>(raw) / 32767.0f;
    return wasHeld ? v > 0.33f : v > 0.5f;
}

// The right stick turns the view like the mouse: full deflection is one unit of "Mouse X" /
// "Mouse Y" per 1/60 s (a mouse moved 10 pixels a frame), whatever the frame rate.
constexpr float kPadLookUnitsPerSecond = 60.0f;

} // namespace

// Empties the SDL queue into the services. Buttons and keys are forwarded as they arrive, while
// mouse movement is summed over the whole queue and sent once at the end as axes. Call it before
// the game reads its input for the frame; it does nothing without a window.
void WindowRenderer::beginFrame() {
    if (!sdl_) return;
    auto& input = world_.service<input::Input>();
    const glm::ivec2 drawable = drawableSize();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(sdl_->window, &ww, &wh);
    // Window coordinates (origin top-left) to drawable pixels (origin bottom-left).
    const glm::vec2 scale(static_cast<float>(drawable.x) / static_cast<float>(std::max(ww, 1)),
                          static_cast<float>(drawable.y) / static_cast<float>(std::max(wh, 1)));
    // Example: an 800x600 window with a 1600x1200 drawable has scale 2, so the point (100, 50)
    // becomes (200, 1200 - 100) = (200, 1100).
    auto toScreen = [&](float x, float y) {
        return glm::vec2(x * scale.x, static_cast<float>(drawable.y) - y * scale.y);
    };
    // The pointer hits what was drawn only when the UI is laid out on the screen it is drawn on.
    world_.service<ui::EventSystem>().setScreenSize(glm::vec2(drawable));
    // Starts at zero on each call and gathers the relative motion of several events, since a fast
    // mouse sends more than one per frame.
    glm::vec2 mouseDelta{0.0f};

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            world_.service<app::Application>().quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                // SDL also sends SDL_QUIT when the last window is closed, so quit can be called
                // twice for one click.
                world_.service<app::Application>().quit();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                world_.service<app::Application>().setFocus(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                world_.service<app::Application>().setFocus(true);
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
            // The system repeats key-down events while a key is held; dropping the repeats makes
            // one physical press count once.
            if (!e.key.repeat) input.pressKey(SDL_GetKeyName(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            input.releaseKey(SDL_GetKeyName(e.key.keysym.sym));
            break;
        case SDL_MOUSEMOTION:
            input.setMousePosition(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            // SDL's y grows downwards and the engine's upwards, hence the minus. Relative motion
            // is used because it keeps arriving while the cursor is locked and its position no
            // longer moves.
            mouseDelta += glm::vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                          : e.button.button == SDL_BUTTON_RIGHT  ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                 : -1;
            // Extra mouse buttons have no number in this mapping and are ignored.
            if (b < 0) break;
            // The position is set before the button changes, so the click lands where it happened
            // even if no motion event came first.
            input.setMousePosition(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            e.type == SDL_MOUSEBUTTONDOWN ? input.pressMouseButton(b) : input.releaseMouseButton(b);
            break;
        }
        case SDL_FINGERDOWN:
            // Finger coordinates run from 0 to 1 with the origin at the top left, so they scale by
            // the drawable directly and need no window-to-pixel factor. On an 800x600 drawable,
            // (0.25, 0.25) becomes (200, 450).
            input.beginTouch(static_cast<int>(e.tfinger.fingerId),
                             {e.tfinger.x * static_cast<float>(drawable.x),
                              (1.0f - e.tfinger.y) * static_cast<float>(drawable.y)});
            break;
        case SDL_FINGERUP:
            input.endTouch(static_cast<int>(e.tfinger.fingerId));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device, which is a device index, while the removal event below carries
            // the instance id. The id is therefore looked up after opening, and the map is keyed
            // by it.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                sdl_->pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))].reset(c);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            sdl_->pads.erase(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // Each button is reported under its SDL number as well, so button 0 is
            // "JoystickButton0" in addition to whatever the binding table holds for it.
            const std::string key = "JoystickButton" + std::to_string(e.cbutton.button);
            down ? input.pressKey(key) : input.releaseKey(key);
            if (const PadBinding* b = padBinding(static_cast<SDL_GameControllerButton>(e.cbutton.button))) {
                if (b->button) down ? input.pressButton(b->button) : input.releaseButton(b->button);
                if (b->key) down ? input.pressKey(b->key) : input.releaseKey(b->key);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            switch (e.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                input.setAxis("Horizontal", padAxis(e.caxis.value));
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                // Pushing a stick up gives a negative value in SDL, while up is positive for the
                // engine's axes.
                input.setAxis("Vertical", -padAxis(e.caxis.value));
                break;
            case SDL_CONTROLLER_AXIS_RIGHTX:
                // Stored rather than sent, because axis events come only when the stick moves. A
                // stick held still must keep turning the view, so the value is applied again each
                // frame below.
                padLook_.x = padAxis(e.caxis.value);
                break;
            case SDL_CONTROLLER_AXIS_RIGHTY:
                padLook_.y = -padAxis(e.caxis.value);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
                // The triggers are the pointer's buttons, as a finger on the screen is: the
                // right one fires and presses, the left one is the secondary button.
                const bool right = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
                // The state is kept between events for each trigger; triggerHeld needs it for its
                // two thresholds, and comparing old with new turns a stream of axis values into
                // single presses and releases.
                bool& held = right ? padTriggers_[0] : padTriggers_[1];
                const bool now = triggerHeld(e.caxis.value, held);
                if (now != held)
                    now ? input.pressMouseButton(right ? 0 : 1) : input.releaseMouseButton(right ? 0 : 1);
                held = now;
                break;
            }
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    // Mouse look: this frame's movement, in tenths of a pixel like a desktop engine's default
    // sensitivity, plus the right stick's turn for this frame. A still mouse and a resting stick
    // write 0 once, so other sources of the axes are left alone.
    const glm::vec2 axes = mouseDelta * 0.1f + padLook_ * (kPadLookUnitsPerSecond * world_.time().deltaTime);
    if (axes != mouseAxisSent_) {
        input.setAxis("Mouse X", axes.x);
        input.setAxis("Mouse Y", axes.y);
        mouseAxisSent_ = axes;
    }
    // Uses the lookup that may return null, so a world without the application service simply
    // keeps a free cursor.
    if (auto* app = world_.findService<app::Application>()) {
        const bool locked = app->cursorLockState() == app::Application::CursorLock::Locked;
        if (locked != sdl_->relativeMouse) {
            SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
            sdl_->relativeMouse = locked;
        }
    }
}

// ---- drawing ----------------------------------------------------------------------------

namespace {

// Collects the values that are the same for both eyes. Without a camera or settings the defaults
// of Look stand, and fogMode stays 0 while fog is off.
Look lookOf(core::World& world, const Camera* camera) {
    Look look;
    if (camera) look.clear = camera->backgroundColor;
    if (const RenderSettings* s = RenderSettings::find(world)) {
        look.ambient = glm::vec3(s->ambientLight);
        if (s->fog) {
            look.fogMode = static_cast<int>(s->fogMode);
            look.fogColor = glm::vec3(s->fogColor);
            look.fogDensity = std::max(s->fogDensity, 0.0f);
            look.fogStart = s->fogStartDistance;
            look.fogEnd = s->fogEndDistance;
            // With fog on, the background takes the fog colour instead of the camera's, so that
            // distant objects fade into it without a visible edge.
            look.clear = glm::vec4(look.fogColor, 1.0f);
        }
    }
    return look;
}

// glUniform calls write to the program in use, so p must already have been made current with
// glUseProgram.
void setFog(const gl::Program& p, const Look& look) {
    glUniform1i(loc(p, "uFogMode"), look.fogMode);
    glUniform3fv(loc(p, "uFogColor"), 1, glm::value_ptr(look.fogColor));
    glUniform1f(loc(p, "uFogDensity"), look.fogDensity);
    glUniform1f(loc(p, "uFogStart"), look.fogStart);
    glUniform1f(loc(p, "uFogEnd"), look.fogEnd);
}

// The camera's view: our axes put +Z forward, GL looks down -Z, so the view flips z.
View viewOf(const Camera& camera, const glm::quat& rotation, const glm::vec3& position, glm::ivec2 size) {
    View v;
    v.size = size;
    v.eye = position;
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    v.view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
    const float aspect = static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1));
    // A near plane of zero or a far plane equal to the near one would divide by zero in the
    // projection, so near is kept positive and far a little beyond it.
    const float nearPlane = std::max(camera.nearClipPlane, 1e-4f);
    const float farPlane = std::max(camera.farClipPlane, nearPlane * 1.001f);
    v.proj = glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)), aspect, nearPlane,
                              farPlane);
    return v;
}

// The rectangle of a UI element in its canvas's units: its own RectTransform's, else the
// nearest ancestor's (the canvas's own at the top).
ui::Rect elementRect(const core::SceneObject& o, const ui::Canvas& canvas, glm::vec2 screen) {
    for (const core::SceneObject* p = &o; p; p = p->parent()) {
        // Tested before the RectTransform, so an element directly under the canvas without a
        // rectangle gets the canvas's root rectangle rather than one computed from the canvas
        // object's own transform.
        if (p == &canvas.object()) return canvas.rootRect(screen);
        if (auto* rt = p->getComponent<ui::RectTransform>()) return rt->canvasRect(screen);
    }
    return canvas.rootRect(screen);
}

// Adds two triangles, six vertices, for the box between corners a and b. uvA belongs to a and uvB
// to b, so swapping one of their components flips the picture along that axis.
void quad(std::vector<UiVertex>& out, glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, glm::vec4 c) {
    const UiVertex v00{a, uvA, c}, v10{{b.x, a.y}, {uvB.x, uvA.y}, c}, v11{b, uvB, c},
        v01{{a.x, b.y}, {uvA.x, uvB.y}, c};
    out.insert(out.end(), {v00, v10, v11, v00, v11, v01});
}

// The shown part of an image, a fan around its first point (see ui::Image::fillOutline).
void fillFan(std::vector<UiVertex>& out, const std::vector<glm::vec2>& fan, glm::vec4 c) {
    const glm::vec2 none(-1.0f);
    // Five points give three triangles: 0-1-2, 0-2-3 and 0-3-4. Writing the test as i + 1 < size
    // keeps it correct for an empty outline, where size - 1 would wrap around; fewer than three
    // points draw nothing.
    for (std::size_t i = 1; i + 1 < fan.size(); ++i)
        out.insert(out.end(),
                   {UiVertex{fan[0], none, c}, UiVertex{fan[i], none, c}, UiVertex{fan[i + 1], none, c}});
}

} // namespace

// Works in two halves. The first walks the world once and builds lists and vertex arrays; the
// second draws them, once per eye in stereo, so particles advance a single step per frame however
// many views there are. Afterwards the overlay is added and the result is copied to the window.
void WindowRenderer::drawFrame() {
    if (!sdl_ || !gpu_) return;
    sdl_->makeCurrent();
    Gpu& g = *gpu_;
    const glm::ivec2 size = drawableSize();
    g.main.ensure(size);

    Camera* camera = Camera::main(world_);
    const Look look = lookOf(world_, camera);
    const float dt = world_.time().deltaTime;

    // Gather what is drawn this frame.
    std::vector<const Light*> lights;
    for (auto* l : world_.findObjectsOfType<Light>())
        if (l->isLit()) lights.push_back(l);
    if (camera) {
        // Directional lights first (they reach everything), then the nearest to the camera.
        const glm::vec3 at = camera->object().transform().position();
        // With three directional and ten other lights, the cut below keeps the three and the five
        // nearest. The sort is stable, so lights at equal distance keep their order and do not
        // swap places between frames.
        std::stable_sort(lights.begin(), lights.end(), [&](const Light* a, const Light* b) {
            const bool da = a->type == Light::Type::Directional, db = b->type == Light::Type::Directional;
            if (da != db) return da;
            return glm::distance(a->object().transform().position(), at) <
                   glm::distance(b->object().transform().position(), at);
        });
    }
    if (lights.size() > kMaxLights) lights.resize(kMaxLights);

    // Meshes: uploaded on first use, dropped when their asset is gone.
    for (auto it = g.meshes.begin(); it != g.meshes.end();)
        it = it->second.source.expired() ? g.meshes.erase(it) : std::next(it);
    // mesh points into g.meshes. That stays valid while the loop below inserts more entries,
    // because std::map never moves its elements.
    struct Draw {
        const GpuMesh* mesh;
        glm::mat4 model;
        glm::vec4 color;
        glm::vec3 emission;
        float depth;
    };
    std::vector<Draw> opaque, transparent;
    for (auto* r : world_.findObjectsOfType<MeshRenderer>()) {
        if (!r->isActiveAndEnabled() || !r->mesh) continue;
        auto it = g.meshes.find(r->mesh.get());
        if (it == g.meshes.end()) {
            GpuMesh gm;
            // Held weakly, so the cache does not keep an asset alive that the game has let go.
            gm.source = r->mesh;
            const auto* mesh = dynamic_cast<const Mesh*>(r->mesh.get());
            core::Result<MeshData> data =
                mesh ? mesh->build()
                     : core::Result<MeshData>(core::fail("mesh '" + r->mesh->name + "' is not a mesh asset"));
            if (!data) {
                world_.log().warning("window: " + data.error() + "; it is not drawn");
                gm.failed = true;
            } else {
                // Position and normal alternate, six floats or 24 bytes per vertex, which is the
                // stride given below. The normals are indexed by position, so build has to deliver
                // one for each position.
                std::vector<float> interleaved;
                interleaved.reserve(data->positions.size() * 6);
                for (std::size_t i = 0; i < data->positions.size(); ++i)
                    interleaved.insert(interleaved.end(),
                                       {data->positions[i].x, data->positions[i].y, data->positions[i].z,
                                        data->normals[i].x, data->normals[i].y, data->normals[i].z});
                gm.vao = gl::makeVertexArray();
                gm.vbo = gl::makeBuffer();
                gm.ebo = gl::makeBuffer();
                glBindVertexArray(gm.vao.get());
                glBindBuffer(GL_ARRAY_BUFFER, gm.vbo.get());
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                             interleaved.data(), GL_STATIC_DRAW);
                // The index buffer binding is stored in the vertex array, so it is made while that
                // array is bound and is still in place when the array is unbound.
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ebo.get());
                glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                             static_cast<GLsizeiptr>(data->indices.size() * sizeof(std::uint32_t)),
                             data->indices.data(), GL_STATIC_DRAW);
                glEnableVertexAttribArray(0);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
                glEnableVertexAttribArray(1);
                glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                      reinterpret_cast<void*>(3 * sizeof(float)));
                glBindVertexArray(0);
                gm.count = static_cast<GLsizei>(data->indices.size());
            }
            // Failed meshes are stored as well; that is what limits the warning to one for as long
            // as the asset lives.
            it = g.meshes.emplace(r->mesh.get(), std::move(gm)).first;
        }
        if (it->second.failed) continue;
        // The light grey is what a renderer without a material in slot 0 gets.
        Draw d{&it->second, r->object().transform().localToWorld(), glm::vec4(0.8f, 0.8f, 0.8f, 1.0f),
               glm::vec3(0.0f), 0.0f};
        if (auto m = r->sharedMaterial(0)) {
            d.color = m->color;
            if (m->isKeywordEnabled("_EMISSION")) d.emission = glm::vec3(m->emissionColor);
        }
        (d.color.a < 0.999f ? transparent : opaque).push_back(d);
    }

    // Particles advance with the frame (while the window draws them), in world space.
    for (auto it = g.particleStates.begin(); it != g.particleStates.end();)
        it = it->second.owner.get() != it->first ? g.particleStates.erase(it) : std::next(it);
    std::vector<ParticleVertex> particleVerts;
    for (auto* ps : world_.findObjectsOfType<ParticleSystem>()) {
        // A disabled system is passed over with its state untouched: its particles are hidden and
        // frozen, and carry on when it is enabled again. A stopped one, below, loses them.
        if (!ps->isActiveAndEnabled()) continue;
        auto& st = g.particleStates[ps];
        if (!st.owner) st.owner.reset(ps);
        if (!ps->isPlaying()) {
            st.items.clear();
            st.carry = 0.0f;
            continue;
        }
        const glm::vec3 gravity(0.0f, -9.81f * ps->gravityModifier, 0.0f);
        for (auto& p : st.items) {
            p.age += dt;
            // Velocity is updated before position, so the new speed already counts for this step.
            p.velocity += gravity * dt;
            p.position += p.velocity * dt;
        }
        std::erase_if(st.items, [](const Particle& p) { return p.age >= p.life; });
        if (ps->isEmitting()) {
            // Example: 50 particles a second at a frame time of 0.016 s add 0.8, so none appears
            // in the first frame; the second reaches 1.6, emits one and keeps 0.6.
            st.carry += std::max(ps->emissionRate, 0.0f) * dt;
            const core::Transform& tf = ps->object().transform();
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            const float cone = glm::radians(std::clamp(ps->coneAngle, 0.0f, 180.0f));
            while (st.carry >= 1.0f) {
                st.carry -= 1.0f;
                // The particle is dropped but its share of carry is already spent, so a full
                // system does not build up a debt and burst once there is room.
                if (static_cast<int>(st.items.size()) >= std::max(ps->maxParticles, 0)) continue;
                // A direction inside the cone around the object's forward axis.
                const float cosA = 1.0f - unit(g.rng) * (1.0f - std::cos(cone));
                // Rounding may make 1 - cosA * cosA slightly negative, and the square root of that
                // would be NaN.
                const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
                const float phi = glm::two_pi<float>() * unit(g.rng);
                const glm::vec3 local(sinA * std::cos(phi), sinA * std::sin(phi), cosA);
                st.items.push_back({tf.position(),
                                    tf.transformDirection(local) * std::max(ps->startSpeed, 0.0f), 0.0f,
                                    std::max(ps->startLifetime, 1e-3f)});
            }
        }
        for (const auto& p : st.items) {
            glm::vec4 c = ps->startColor;
            // Fades evenly to nothing over the lifetime: at half its life a particle has half of
            // the start colour's alpha.
            c.a *= 1.0f - p.age / p.life;
            const float s = std::max(ps->startSize, 0.0f);
            const ParticleVertex v[4] = {{p.position, {-1, -1}, s, c},
                                         {p.position, {1, -1}, s, c},
                                         {p.position, {1, 1}, s, c},
                                         {p.position, {-1, 1}, s, c}};
            particleVerts.insert(particleVerts.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
    }

    // UI: every outermost canvas, in sorting order, drawn tree order (parents under children).
    std::vector<ui::Canvas*> canvases;
    for (auto* c : world_.findObjectsOfType<ui::Canvas>())
        if (c->isActiveAndEnabled() && ui::rootCanvasOf(c->object()) == c) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(), [](const ui::Canvas* a, const ui::Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    const glm::vec2 screen(size);
    // Appends the triangles of one canvas in canvas units. Later vertices cover earlier ones, so
    // on a single object the image lies under the raw image and both lie under the text.
    auto buildCanvas = [&](const ui::Canvas& canvas, std::vector<UiVertex>& out) {
        const bool onScreen = canvas.renderMode == ui::RenderMode::ScreenSpace;
        const float pxPerUnit = onScreen ? std::max(canvas.scaleFactor, 1e-3f) : 1.0f;
        const glm::vec2 none(-1.0f);
        canvas.object().forEachInTree([&](core::SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            const ui::Rect r = elementRect(o, canvas, screen);
            if (auto* img = o.getComponent<ui::Image>(); img && img->isActiveAndEnabled())
                fillFan(out, img->fillOutline(r), img->drawnColor());
            if (auto* raw = o.getComponent<ui::RawImage>(); raw && raw->isActiveAndEnabled())
                quad(out, r.min, r.max, none, none, raw->color);
            if (auto* text = o.getComponent<ui::Text>();
                text && text->isActiveAndEnabled() && g.font && !text->text.empty()) {
                // Rasterise at the pixels the text covers on screen (world canvases: a fixed
                // density), lay out in those pixels, and place in canvas units.
                const float raster =
                    onScreen ? pxPerUnit : std::max(1.0f, 32.0f / std::max(text->fontSize, 1));
                const int px = std::clamp(
                    static_cast<int>(std::lround(static_cast<float>(text->fontSize) * raster)), 1, 256);
                float height = 0.0f;
                const auto glyphs = g.font->layout(text->text, px, r.size().x * raster, &height);
                // The layout measures down from the top of the text in pixels, while canvas y
                // grows upwards. With the centre at 50, a height of 40 pixels and raster 2, the
                // text is 20 units high and top is 60.
                const float top = r.center().y + height / raster * 0.5f; // centred vertically
                const float inv = 1.0f / Font::kAtlasSize;
                for (const auto& pg : glyphs) {
                    // Inside this loop the name gl means the glyph and hides the gl namespace.
                    const Glyph& gl = *pg.glyph;
                    const glm::vec2 a(r.min.x + pg.topLeft.x / raster,
                                      top - (pg.topLeft.y + static_cast<float>(gl.size.y)) / raster);
                    const glm::vec2 b = a + glm::vec2(gl.size) / raster;
                    const glm::vec2 uvTop(glm::vec2(gl.atlasPos) * inv),
                        uvBottom(glm::vec2(gl.atlasPos + gl.size) * inv);
                    // The v coordinates are swapped: a is the lower-left corner on the canvas, but
                    // the atlas stores a glyph's rows from the top down, so the lower edge takes
                    // the larger v.
                    quad(out, a, b, {uvTop.x, uvBottom.y}, {uvBottom.x, uvTop.y}, text->color);
                }
            }
        });
    };
    std::vector<std::pair<const ui::Canvas*, std::vector<UiVertex>>> worldUi, screenUi;
    for (auto* c : canvases) {
        std::vector<UiVertex> verts;
        buildCanvas(*c, verts);
        if (verts.empty()) continue;
        (c->renderMode == ui::RenderMode::ScreenSpace ? screenUi : worldUi).emplace_back(c, std::move(verts));
    }
    // Comes after all canvases are laid out and before any is drawn, so glyphs that layout added
    // to the atlas are in the texture for this same frame.
    if (g.font && g.font->atlasVersion() != g.atlasVersion) {
        glBindTexture(GL_TEXTURE_2D, g.atlas.get());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                        g.font->atlas().data());
        g.atlasVersion = g.font->atlasVersion();
    }
    // Draws one canvas with the given matrix from canvas units to clip space. Blending and depth
    // testing are left to the caller, since world canvases are tested against the scene and the
    // overlay is not.
    auto drawUi = [&](const std::vector<UiVertex>& verts, const glm::mat4& matrix) {
        glUseProgram(g.ui.get());
        glUniformMatrix4fv(loc(g.ui, "uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
        glUniform1i(loc(g.ui, "uAtlas"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g.atlas.get());
        glBindVertexArray(g.uiVao.get());
        glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    };

    // Draws the gathered world from one view into one target. It sets the GL state it depends on,
    // because in stereo it runs twice and the overlay pass of the last frame left depth testing
    // off.
    auto drawScene = [&](const View& v, const Target& target) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo.get());
        glViewport(0, 0, target.size.x, target.size.y);
        glClearColor(look.clear.r, look.clear.g, look.clear.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE); // primitives and inline meshes are drawn from both sides
        glDisable(GL_BLEND);
        const glm::mat4 viewProj = v.proj * v.view;

        glUseProgram(g.lit.get());
        glUniformMatrix4fv(loc(g.lit, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(loc(g.lit, "uCamPos"), 1, glm::value_ptr(v.eye));
        glUniform3fv(loc(g.lit, "uAmbient"), 1, glm::value_ptr(look.ambient));
        setFog(g.lit, look);
        glUniform1i(loc(g.lit, "uLightCount"), static_cast<GLint>(lights.size()));
        for (std::size_t i = 0; i < lights.size(); ++i) {
            const Light& l = *lights[i];
            const core::Transform& t = l.object().transform();
            const std::string at = "[" + std::to_string(i) + "]";
            const glm::vec3 color = glm::vec3(l.color) * l.intensity;
            // spotAngle is the full width of the cone in degrees, hence the half. For 60 the outer
            // edge is at 30 degrees, cosine about 0.866, and the inner one at 24, cosine about
            // 0.914. The inner cosine is the larger one, and the angle clamp keeps the two apart.
            const float halfAngle = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
            glUniform1i(loc(g.lit, ("uLightType" + at).c_str()), static_cast<int>(l.type));
            glUniform3fv(loc(g.lit, ("uLightPos" + at).c_str()), 1, glm::value_ptr(t.position()));
            glUniform3fv(loc(g.lit, ("uLightDir" + at).c_str()), 1, glm::value_ptr(t.forward()));
            glUniform3fv(loc(g.lit, ("uLightColor" + at).c_str()), 1, glm::value_ptr(color));
            glUniform1f(loc(g.lit, ("uLightRange" + at).c_str()), std::max(l.range, 0.0f));
            glUniform1f(loc(g.lit, ("uLightCosOuter" + at).c_str()), std::cos(halfAngle));
            glUniform1f(loc(g.lit, ("uLightCosInner" + at).c_str()), std::cos(halfAngle * 0.8f));
        }
        auto drawMesh = [&](const Draw& d) {
            // The inverse transpose keeps normals perpendicular to their surface when a model is
            // scaled unevenly; the model matrix itself would tilt them.
            const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(d.model)));
            glUniformMatrix4fv(loc(g.lit, "uModel"), 1, GL_FALSE, glm::value_ptr(d.model));
            glUniformMatrix3fv(loc(g.lit, "uNormalMat"), 1, GL_FALSE, glm::value_ptr(normalMat));
            glUniform4fv(loc(g.lit, "uColor"), 1, glm::value_ptr(d.color));
            glUniform3fv(loc(g.lit, "uEmission"), 1, glm::value_ptr(d.emission));
            glBindVertexArray(d.mesh->vao.get());
            glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        };
        for (const auto& d : opaque)
            drawMesh(d);

        // See-through things after the solid ones, far to near, without writing depth.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Depth testing stays on, so solid objects still hide see-through ones behind them, but a
        // see-through surface does not block what is drawn after it.
        glDepthMask(GL_FALSE);
        // Sorted in a copy for each view, since the distances differ between the two eyes. The
        // distance is taken to the object's origin, the translation column of its matrix.
        std::vector<Draw> sorted = transparent;
        for (auto& d : sorted)
            d.depth = glm::distance(glm::vec3(d.model[3]), v.eye);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Draw& a, const Draw& b) { return a.depth > b.depth; });
        for (const auto& d : sorted)
            drawMesh(d);

        // World canvases follow the blended meshes in sorting order, not by distance, and are
        // hidden by solid geometry through the depth test.
        for (const auto& [canvas, verts] : worldUi)
            drawUi(verts, viewProj * canvas->object().transform().localToWorld());

        if (!particleVerts.empty()) {
            glUseProgram(g.particles.get());
            glUniformMatrix4fv(loc(g.particles, "uView"), 1, GL_FALSE, glm::value_ptr(v.view));
            glUniformMatrix4fv(loc(g.particles, "uProj"), 1, GL_FALSE, glm::value_ptr(v.proj));
            setFog(g.particles, look);
            glBindVertexArray(g.particleVao.get());
            glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo.get());
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(particleVerts.size() * sizeof(ParticleVertex)),
                         particleVerts.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts.size()));
        }
        // glClear respects the depth mask, and the clear at the top of the next scene runs before
        // the mask is set there. Leaving it off would keep old depth values in the target.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    };

    xr::XrDevice* xr = world_.findService<xr::XrDevice>();
    const bool stereo = xr && xr->stereoActive();
    // Without a camera the target is cleared to black, and the screen overlay is still drawn on
    // top.
    if (!camera) {
        glBindFramebuffer(GL_FRAMEBUFFER, g.main.fbo.get());
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        const core::Transform& ct = camera->object().transform();
        glm::quat rotation = ct.rotation();
        if (xr) rotation = rotation * xr->viewHeadRotation(); // identity unless the view follows the head
        if (!stereo) {
            drawScene(viewOf(*camera, rotation, ct.position(), size), g.main);
        } else {
            // An odd width loses a column: 801 pixels give two eyes of 400, and the last column
            // keeps the black of the clear below.
            const glm::ivec2 eyeSize(std::max(size.x / 2, 1), size.y);
            xr->setEyeTextureSize(eyeSize); // the gaze pointers cast from its centre
            const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
            for (int e = 0; e < 2; ++e) {
                g.eyes[e].ensure(eyeSize);
                // Each eye is moved half the separation along the head's right axis; with a
                // separation of 0.06 that is 0.03 to either side. Both keep the same rotation, so
                // the views are parallel.
                const float side = e == 0 ? -0.5f : 0.5f;
                drawScene(viewOf(*camera, rotation, ct.position() + right * (side * options_.eyeSeparation),
                                 eyeSize),
                          g.eyes[e]);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, g.main.fbo.get());
            glViewport(0, 0, size.x, size.y);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_DEPTH_TEST);
            glUseProgram(g.lens.get());
            glUniform1i(loc(g.lens, "uEye"), 0);
            // Negative lens coefficients are treated as 0.
            glUniform2f(loc(g.lens, "uK"), std::max(options_.lensK1, 0.0f), std::max(options_.lensK2, 0.0f));
            glBindVertexArray(g.emptyVao.get());
            glActiveTexture(GL_TEXTURE0);
            for (int e = 0; e < 2; ++e) {
                glViewport(e * eyeSize.x, 0, eyeSize.x, eyeSize.y);
                glBindTexture(GL_TEXTURE_2D, g.eyes[e].color.get());
                // Three vertices with no attributes: the lens vertex shader has to work out their
                // positions from the vertex index.
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
            glViewport(0, 0, size.x, size.y);
        }
    }

    // The screen overlay: on top of everything, in screen pixels.
    glBindFramebuffer(GL_FRAMEBUFFER, g.main.fbo.get());
    // The viewport spans the whole target again. In stereo the overlay is therefore drawn once
    // across the full window, not once per eye.
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& [canvas, verts] : screenUi) {
        // Uses the same lower limit as buildCanvas, so text rasterised for this scale matches the
        // scale it is drawn at. The projection puts the origin at the bottom left, as the pointer
        // coordinates from beginFrame do.
        const float s = std::max(canvas->scaleFactor, 1e-3f);
        drawUi(verts, glm::ortho(0.0f, screen.x, 0.0f, screen.y) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(s, s, 1.0f)));
    }
    glDisable(GL_BLEND);

    // To the window.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.main.fbo.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and destination have the same size, so nothing is filtered. Copying instead of
    // drawing straight to the window keeps the finished frame readable after the swap, when the
    // back buffer's contents are undefined.
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    SDL_GL_SwapWindow(sdl_->window);
    g.drewFrame = true;
    ++frames_;
}

// Draws one frame, then serves the screenshots whose time has come; those due together show the
// same frame. An entry is removed whether or not the write succeeded, so a failure is logged once
// and not tried again.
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

void WindowRenderer::pollEvents() {
    beginFrame();
}

// ---- read-back and screenshots ---------------------------------------------------------------

core::Result<Pixels> WindowRenderer::readPixels() {
    if (!sdl_ || !gpu_) return core::fail("window: not open");
    if (!gpu_->drewFrame) return core::fail("window: nothing drawn yet");
    sdl_->makeCurrent();
    const Target& t = gpu_->main;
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
    // GL delivers the bottom row first. With a height of 3, output row 0 is copied from source row
    // 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < p.height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row) * (p.height - 1 - y), row,
                    p.rgba.begin() + static_cast<std::ptrdiff_t>(row) * y);
    for (std::size_t i = 3; i < p.rgba.size(); i += 4)
        p.rgba[i] = 255; // the frame is opaque, whatever alpha the blending left behind
    return p;
}

// Saves the last drawn frame as a PNG. The errors carry the path, and the temporary file is
// removed again if writing or renaming fails.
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
        // ec is overwritten here, which does no harm because the error text below does not use it.
        std::filesystem::remove(temp, ec);
        return core::fail("screenshot '" + path + "': cannot write the file");
    }
    return {};
}

// Works before the window is opened, since the list is read only in render. A negative time
// becomes 0 and is due at the first render call.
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

// Splits at the first colon, so the file name may contain more of them: "2.5:C:/shots/a.png" gives
// 2.5 and "C:/shots/a.png". Returns an error naming the whole option for a missing colon, a bad
// time or an empty file name.
core::Result<std::pair<double, std::string>> parseScreenshotOption(std::string_view value) {
    const auto colon = value.find(':');
    if (colon == std::string_view::npos)
        return core::fail("--screenshot '" + std::string(value) + "': expected TIME:FILE");
    const std::string timeText(value.substr(0, colon));
    std::string file(value.substr(colon + 1));
    double t = 0.0;
    // from_chars ignores the locale, so the decimal separator is a point everywhere. It stops at
    // the first character it cannot use, which is why end is compared with the end of the text:
    // "2s" would otherwise pass as 2. It also accepts "inf" and "nan", so the finite check is
    // needed.
    const auto [end, ec] = std::from_chars(timeText.data(), timeText.data() + timeText.size(), t);
    if (ec != std::errc() || end != timeText.data() + timeText.size() || !std::isfinite(t) || t < 0.0)
        return core::fail("--screenshot '" + std::string(value) +
                          "': the time must be a number of seconds, 0 or more");
    if (file.empty()) return core::fail("--screenshot '" + std::string(value) + "': no file name");
    return std::make_pair(t, std::move(file));
}

} // namespace hm::render
