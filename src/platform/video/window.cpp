#include "platform/video/window.hpp"

#include <cstdlib>
#include <string>

#ifdef __linux__
#include <sched.h>
#endif

#include <SDL.h>

#include "platform/core/log.hpp"
#include "platform/system/settings.hpp"
#include "platform/video/gl.hpp"

namespace cb {

namespace {
// Asks for a context; ES first so the same code serves phones, then desktop core 3.3.
SDL_GLContext makeContext(SDL_Window* w, bool es) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    return SDL_GL_CreateContext(w);
}

// Mesa's software rasteriser starts one thread per core it may use; on a few cores the frame
// then waits whenever one of them is taken by the display server or our own thread. Twice as
// many threads as cores keep them busy. A value the user set stays; other drivers ignore it.
void softwareRasteriserThreads() {
#ifdef __linux__
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) > 4) return;
    setenv("LP_NUM_THREADS", std::to_string(2 * CPU_COUNT(&cpus)).c_str(), 0);
#endif
}
}  // namespace

std::unique_ptr<Window> Window::open(const WindowSettings& s, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drawing off screen when no display answers; a player would see nothing,
    // so that driver is only for runs that ask for it (tests, CI screenshots).
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display found";
        return nullptr;
    }
    softwareRasteriserThreads();
    std::unique_ptr<Window> w(new Window);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // the baked shadows darken each pixel once
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    glm::ivec2 size(s.width, s.height);
    SDL_Rect room{};
    if (s.fitDisplay && !s.fullscreen && SDL_GetDisplayUsableBounds(0, &room) == 0)
        size = fitWindowSize(size, {room.w, room.h});
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!w->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    w->context_ = makeContext(w->window_, true);
    if (!w->context_) w->context_ = makeContext(w->window_, false);
    if (!w->context_) {
        error = std::string("no OpenGL ES 3.0 or OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    w->setVsync(s.vsync);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->description_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
    log::info("window: " + w->description_ + " (" + SDL_GetCurrentVideoDriver() + ")");
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::displaySize() const {
    SDL_Rect room{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &room) != 0) return {0, 0};
    return {room.w, room.h};
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::setVsync(bool on) {
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 || !on || vsyncRefused_) return;
    vsyncRefused_ = true;
    log::warning("vsync is not available here");
}

void Window::apply(const WindowSettings& s) {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!s.fullscreen) {
        if (full) SDL_SetWindowFullscreen(window_, 0);
        if (windowSize() != glm::ivec2(s.width, s.height)) {
            SDL_SetWindowSize(window_, s.width, s.height);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    } else if (!full) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    setVsync(s.vsync);
}

}  // namespace cb
