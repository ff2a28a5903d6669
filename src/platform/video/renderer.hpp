#pragma once
// The window's renderer: a System whose render() draws the active scene's 3D view and then its
// UI, and the bridge that turns the window's mouse and touch events into the engine's queued
// pointer events (hit-tested through the same canvas mapping the drawing uses).
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/packages/pointer_input.hpp"
#include "platform/video/scene_renderer.hpp"
#include "platform/video/texture_cache.hpp"
#include "platform/video/ui_renderer.hpp"
#include "platform/video/window.hpp"

union SDL_Event;

namespace cb {

// A read-back of the drawable: RGBA rows from the top.
struct Picture {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> rgba;
};

class Renderer final : public Service, public System {
public:
    // Needs the window's context current. Adds itself to the engine's systems.
    Renderer(Engine& engine, Window& window);
    ~Renderer() override;

    void render() override;
    // Mouse, touch, keys (F3 overlay, F12 screenshot) and closing the window.
    void handleEvent(const SDL_Event& event);

    // What the last render() drew (call before the window swaps).
    Picture capture() const;
    // Saves what the last render() drew (call before the window swaps) as a PNG.
    bool saveScreenshot(const std::filesystem::path& file, std::string& error) const;
    bool overlayShown() const { return overlay_; }
    void setOverlay(bool on) { overlay_ = on; }
    // Where the F3 overlay shows its lines now (pixels, top-left origin).
    UiRect overlayBox() { return ui_->overlayBox(window_.drawableSize(), overlayLines()); }
    const SceneStats& sceneStats() const { return scene_->stats(); }

    // The topmost UI object under a point of the drawable (pixels, top-left origin) that takes
    // pointer events: an image, button, slider or joystick. Null when none.
    SceneObject* hitTest(glm::vec2 point) const;
    // Called with every pointer step as the game gets it (a recorder); empty: none.
    void setPointerTap(PointerTap tap) { pointerTap_ = std::move(tap); }

private:
    struct Held {
        Handle<SceneObject> target;  // empty while a sliding pointer is over no pad
        bool slides = false;         // pressed on a pad: it goes from pad to pad as it moves
    };
    void press(int pointer, glm::vec2 point);
    void move(int pointer, glm::vec2 point);
    void release(int pointer, glm::vec2 point);
    PointerEvent eventAt(const SceneObject& target, glm::vec2 point, int pointer) const;
    void screenshotToUserFolder();
    std::vector<std::string> overlayLines() const;

    Engine& engine_;
    Window& window_;
    glm::ivec2 size_{0};
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::map<int, Held> held_;
    PointerTap pointerTap_;
    const Scene* lastScene_ = nullptr;
    bool overlay_ = false;
    bool screenshotWanted_ = false;
    std::chrono::steady_clock::time_point lastRender_{};
    std::deque<double> frameMs_;
};

}  // namespace cb
