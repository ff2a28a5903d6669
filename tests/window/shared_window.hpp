#pragma once
// One window for the whole test program, opened by the first suite that needs it and kept open to
// the end of the process: closing it unloads the GL driver, whose own allocations the leak checker
// then can no longer tell from ours.
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <glm/vec2.hpp>

#include "platform/video/window.hpp"

namespace windowtest {

extern cb::Window* g_window;
extern std::string g_whyNot;  // why it could not be opened

// Offscreen unless the run was given a display to test on (the Xvfb entry sets it).
inline void openSharedWindow() {
    if (g_window) return;
    if (!std::getenv("CELLBLOCK_WINDOW_TEST_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    cb::WindowSettings s;
    s.vsync = false;
    s.title = "Cellblock Run test";
    g_window = cb::Window::open(s, g_whyNot).release();
}

// A left mouse button going down or up at a point in window coordinates.
inline SDL_Event mouseButton(Uint32 type, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    return e;
}

}  // namespace windowtest
