#pragma once
// The SDL side of the window renderer: the window, its GL context and the game controllers.
// Only the window renderer's own sources include this.

#include "engine/render/window/WindowRenderer.hpp"

#include <SDL.h>
#include <map>
#include <memory>

namespace hm::render {

struct WindowRenderer::Sdl {
    struct PadCloser {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    bool initialised = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, PadCloser>> pads;
    bool relativeMouse = false;

    ~Sdl() {
        pads.clear();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (initialised) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
    void makeCurrent() const { SDL_GL_MakeCurrent(window, context); }
};

} // namespace hm::render
