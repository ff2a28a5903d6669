#pragma once
// The game's window: an SDL2 window with an OpenGL ES 3.0 context (desktop GL 3.3 where ES is
// missing). Opened only by the windowed runner; headless runs never touch video.
#include <memory>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace cb {

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool fitDisplay = false;  // a stored size: brought down to what the display can show
    std::string title = "Cellblock Run";
};

class Window {
public:
    // Null when no window can be opened (no display, no GL); `error` says why.
    static std::unique_ptr<Window> open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels (differs from the window size on high-density screens).
    glm::ivec2 drawableSize() const;
    glm::ivec2 windowSize() const;
    // The usable room of the display the window is on (without panels and docks); zero if unknown.
    glm::ivec2 displaySize() const;
    void swap();
    // Full screen on or off, the windowed size and vsync, while running.
    void apply(const WindowSettings& settings);
    SDL_Window* handle() const { return window_; }
    // "OpenGL ES 3.2 Mesa ..." and the like, for the log.
    const std::string& description() const { return description_; }

private:
    Window() = default;
    void setVsync(bool on);
    SDL_Window* window_ = nullptr;
    bool vsyncRefused_ = false;  // said once; the settings are applied again and again
    void* context_ = nullptr;
    std::string description_;
};

}  // namespace cb
