// Window events: keyboard, mouse, touch and game controllers into the Input service; a close
// request quits the application; the window's focus is the Application's.

#include "engine/app/Application.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderScene.hpp"
#include "engine/render/window/Frame.hpp"
#include "engine/render/window/SdlWindow.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/xr/XrDevice.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace hm::render {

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

const PadBinding* padBinding(SDL_GameControllerButton b) {
    for (const auto& binding : kPadBindings)
        if (binding.pad == b) return &binding;
    return nullptr;
}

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

void WindowRenderer::beginFrame() {
    if (!sdl_) return;
    auto& input = world_.service<input::Input>();
    const glm::ivec2 drawable = drawableSize();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(sdl_->window, &ww, &wh);
    // Window coordinates (origin top-left) to drawable pixels (origin bottom-left).
    const glm::vec2 scale(static_cast<float>(drawable.x) / static_cast<float>(std::max(ww, 1)),
                          static_cast<float>(drawable.y) / static_cast<float>(std::max(wh, 1)));
    auto toScreen = [&](float x, float y) {
        return glm::vec2(x * scale.x, static_cast<float>(drawable.y) - y * scale.y);
    };
    // The pointer hits what was drawn only when the UI is laid out on what it is drawn over
    // (the window, or one eye in stereo) and rays leave through the main camera's lens.
    auto& events = world_.service<ui::EventSystem>();
    const auto* xr = world_.findService<xr::XrDevice>();
    events.setScreenSize(glm::vec2(detail::uiLayoutSize(drawable, xr && xr->stereoActive())));
    if (const Camera* camera = scene_.mainCamera(); camera && events.eventCamera() == &camera->object())
        events.setFieldOfView(camera->fieldOfView());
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
            if (!e.key.repeat) input.pressKey(SDL_GetKeyName(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            input.releaseKey(SDL_GetKeyName(e.key.keysym.sym));
            break;
        case SDL_MOUSEMOTION:
            input.setMousePosition(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            mouseDelta += glm::vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                          : e.button.button == SDL_BUTTON_RIGHT  ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                 : -1;
            if (b < 0) break;
            input.setMousePosition(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            e.type == SDL_MOUSEBUTTONDOWN ? input.pressMouseButton(b) : input.releaseMouseButton(b);
            break;
        }
        case SDL_FINGERDOWN:
            input.beginTouch(static_cast<int>(e.tfinger.fingerId),
                             {e.tfinger.x * static_cast<float>(drawable.x),
                              (1.0f - e.tfinger.y) * static_cast<float>(drawable.y)});
            break;
        case SDL_FINGERUP:
            input.endTouch(static_cast<int>(e.tfinger.fingerId));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                sdl_->pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))].reset(c);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            sdl_->pads.erase(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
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
                input.setAxis("Vertical", -padAxis(e.caxis.value));
                break;
            case SDL_CONTROLLER_AXIS_RIGHTX:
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
    if (auto* app = world_.findService<app::Application>()) {
        const bool locked = app->cursorLockState() == app::Application::CursorLock::Locked;
        if (locked != sdl_->relativeMouse) {
            SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
            sdl_->relativeMouse = locked;
        }
    }
}

void WindowRenderer::pollEvents() {
    beginFrame();
}

} // namespace hm::render
