/*
 * Draws a frame as the 3D view, then the UI, then the optional overlay, and turns SDL mouse and
 * finger events into pointer steps for the engine. handleEvent converts positions to drawable
 * pixels and hands them to press, move and release, which share held_, the record of what each
 * pointer holds. hitTest finds targets using the size the last render stored, so input is matched
 * to the picture on screen. The screenshot key only sets a flag; render saves the picture once
 * everything is drawn. Saving reads the pixels back, encodes them in memory and only then touches
 * the disk.
 */
#include "platform/video/renderer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <numeric>

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include "platform/core/file_write.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/packages/pointer_input.hpp"
#include "platform/system/settings.hpp"

namespace cb {

// textures_ is made first because both renderers are given a reference to it. Joining the engine's
// systems comes last, when everything render() uses exists.
Renderer::Renderer(Engine& engine, Window& window) : engine_(engine), window_(window), size_(window.drawableSize()) {
    textures_ = std::make_unique<TextureCache>();
    scene_ = std::make_unique<SceneRenderer>(engine, *textures_);
    ui_ = std::make_unique<UiRenderer>(engine, *textures_);
    engine_.addSystem(*this);
}

// Leaves the engine first, so that render() is not called on freed parts. The texture cache goes
// last because scene_ and ui_ refer to it.
Renderer::~Renderer() {
    engine_.removeSystem(*this);
    ui_.reset();
    scene_.reset();
    textures_.reset();
}

void Renderer::render() {
    const auto now = std::chrono::steady_clock::now();
    // A zero time means no frame has been drawn yet, so the first render records no interval.
    if (lastRender_.time_since_epoch().count() != 0) {
        frameMs_.push_back(std::chrono::duration<double, std::milli>(now - lastRender_).count());
        // Keeps the newest 240 intervals, about four seconds at 60 frames a second.
        if (frameMs_.size() > 240) frameMs_.pop_front();
    }
    lastRender_ = now;
    size_ = window_.drawableSize();
    if (engine_.activeScene() != lastScene_) {
        // A new scene: let go of the buffers and textures the old one's assets had.
        lastScene_ = engine_.activeScene();
        scene_->prune();
        textures_->prune();
    }
    // Read every frame, so a changed setting takes effect at the next draw.
    if (const auto* settings = engine_.findService<Settings>()) scene_->setShadows(settings->values().shadows);
    std::optional<glm::vec4> background;
    // draw() returns false without a camera or with an empty drawable, before it clears anything,
    // so the UI is given a colour to clear with.
    if (!scene_->draw(size_)) background = glm::vec4(0.05f, 0.05f, 0.07f, 1.0f);  // the UI clears
    else glFlush();  // a software rasteriser starts on the 3D view while the UI is laid out
    // One object at most is shown as pressed: the live target with the highest pointer number. If
    // pointers 0 and 3 both hold something, 3's target is shown.
    const SceneObject* pressed = nullptr;
    for (auto& [id, h] : held_)
        if (SceneObject* o = h.target.get()) pressed = o;
    ui_->draw(size_, pressed, background);
    if (overlay_) ui_->drawOverlay(size_, overlayLines());
    if (screenshotWanted_) {
        // Lowered before saving, so a save that fails is not tried again on every frame.
        screenshotWanted_ = false;
        screenshotToUserFolder();
    }
}

std::vector<std::string> Renderer::overlayLines() const {
    // Sorts a copy: frameMs_ has to stay in time order, since its back is the latest frame and its
    // front the next to be dropped.
    std::vector<double> sorted(frameMs_.begin(), frameMs_.end());
    std::sort(sorted.begin(), sorted.end());
    const double mean = sorted.empty() ? 0.0 : std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    // With 240 samples the index is 240 * 99 / 100 = 237, the third slowest frame; with one sample
    // it is 0.
    const double p99 = sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    const double last = frameMs_.empty() ? 0.0 : frameMs_.back();
    const SceneStats& s = scene_->stats();
    // The rate comes from the mean, not the last frame: a mean of 20 ms reads as 50 fps. Triangles
    // are cut to whole thousands, so 1999 shows as 1k.
    return {fmt::format("frame {:.1f} ms  mean {:.1f}  p99 {:.1f}  ({:.0f} fps)", last, mean, p99, mean > 0 ? 1000.0 / mean : 0.0),
            fmt::format("{} draws  {} instances  {} culled  {}k triangles", s.drawCalls, s.instances, s.culled, s.triangles / 1000),
            fmt::format("{}x{}  {}", size_.x, size_.y, engine_.activeSceneName())};
}

Picture Renderer::capture() const {
    Picture out;
    out.size = window_.drawableSize();
    // An empty rgba is how saveScreenshot learns that there was nothing to read.
    if (out.size.x <= 0 || out.size.y <= 0) return out;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(out.size.x) * out.size.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.size.x, out.size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL's rows run bottom-up; pictures run top-down, and are opaque.
    out.rgba.resize(px.size());
    const std::size_t row = static_cast<std::size_t>(out.size.x) * 4;
    // With three rows, output row 0 takes GL's row 2, row 1 stays in the middle and row 2 takes
    // GL's row 0.
    for (int y = 0; y < out.size.y; ++y)
        std::copy_n(px.begin() + static_cast<std::ptrdiff_t>((out.size.y - 1 - y) * row), row,
                    out.rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
    // Alpha is every fourth byte from index 3. Blending can leave it below 255, which would make
    // parts of the picture see-through.
    for (std::size_t k = 3; k < out.rgba.size(); k += 4) out.rgba[k] = 255;
    return out;
}

namespace {
// The PNG is made in memory and written by the game's own file writer: SDL_image does not say
// when the disk refuses its bytes, which left half a picture and a run that seemed to succeed.
bool encodePng(const Picture& p, std::string& png, std::string& error) {
    // The surface borrows p's pixels instead of copying them, so p must outlive it; the cast is
    // there because SDL takes a non-const pointer, and encoding only reads.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(p.rgba.data()), p.size.x, p.size.y,
                                                              32, p.size.x * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    SDL_RWops* out = SDL_AllocRW();
    if (!out) {
        SDL_FreeSurface(surface);
        error = SDL_GetError();
        return false;
    }
    out->hidden.unknown.data1 = &png;
    // SDL expects the number of items written, not bytes. The string grows as needed, so the full
    // count is returned.
    out->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    // Moves nothing and only reports a position. Asking for the current one, offset 0 from
    // RW_SEEK_CUR, after 500 bytes gives 500.
    out->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
        const auto end = static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
        return whence == RW_SEEK_SET ? offset : end + offset;  // only asked where it is
    };
    // Frees the stream alone; the string behind it belongs to the caller.
    out->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    // The 1 makes SDL_image close the stream, so it must not be freed again here. The surface is
    // still ours and is freed once encoding has read it.
    const int rc = IMG_SavePNG_RW(surface, out, 1);
    SDL_FreeSurface(surface);
    if (rc != 0) error = IMG_GetError();
    return rc == 0;
}
}  // namespace

bool Renderer::saveScreenshot(const std::filesystem::path& file, std::string& error) const {
    Picture p = capture();
    if (p.rgba.empty()) {
        error = "the window has no size";
        return false;
    }
    std::string png;
    if (!encodePng(p, png, error)) return false;
    std::error_code ec;
    // status() follows links, so a link to a device counts as the device.
    const auto type = std::filesystem::status(file, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular && !ec) {
        // A device or a pipe the caller named (say /dev/stdout) is written as it is.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        // O_NONBLOCK makes opening a pipe that has no reader fail at once instead of hanging the
        // game. A directory comes this way too, and open refuses it for writing.
        const bool ok = fd >= 0 && writeAll(fd, png);
        // errno is read before close, which could overwrite it.
        if (!ok) error = std::strerror(errno);
        // An opened descriptor is closed even after a failed write, but a close error is reported
        // only if the write succeeded, so the first error is kept.
        if (fd >= 0 && ::close(fd) != 0 && ok) {
            error = std::strerror(errno);
            return false;
        }
        return ok;
    }
    // A bare file name has no parent path, and there is then no folder to make.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Whole or not at all: a full disk leaves no half picture behind.
    return replaceFile(file, png, error);
}

void Renderer::screenshotToUserFolder() {
    const auto& dir = engine_.config().userDataDir;
    if (dir.empty()) {
        log::warning("screenshot: this run has no user data folder");
        return;
    }
    const std::filesystem::path folder = dir / "screenshots";
    std::error_code ec;
    // Makes one level only, so the user data folder must already exist. The error is not consulted
    // because the type check that follows decides.
    std::filesystem::create_directory(folder, ec);
    // A link there would put the pictures, and their writes, wherever it leads.
    if (std::filesystem::symlink_status(folder, ec).type() != std::filesystem::file_type::directory) {
        log::errorf("screenshot: {} is not a folder; nothing was saved", folder.string());
        return;
    }
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    // Eight digits, a dash and six digits: 15 characters and the terminator fit in the buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file;
    // The first try has no suffix; a second picture within the same second gets -1, the next -2.
    for (int n = 0; n < 100; ++n) {
        file = folder / fmt::format("cellblock-{}{}.png", stamp, n ? fmt::format("-{}", n) : "");
        // symlink_status does not follow links, so even a link that leads nowhere counts as a name
        // already taken.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) break;
    }
    std::string error;
    if (saveScreenshot(file, error))
        log::info("screenshot saved: " + file.string());
    else
        log::errorf("screenshot: cannot save {}: {}", file.string(), error);
}

SceneObject* Renderer::hitTest(glm::vec2 point) const {
    const glm::vec2 screen(size_);
    std::vector<Canvas*> canvases;
    canvasesInOrder(engine_, canvases);
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        // Paint order, then searched from the top.
        std::vector<SceneObject*> order;
        // Depth first with parents before children. Kids are pushed in reverse so that the first
        // is popped first: a root with A (holding A1) and B gives root, A, A1, B, which is then
        // searched as B, A1, A, root.
        std::vector<SceneObject*> stack{&(*c)->object()};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            // Skipping here also leaves out everything beneath an inactive object, since its kids
            // are never pushed.
            if (!o->activeInHierarchy()) continue;
            order.push_back(o);
            const auto& kids = o->transform().children();
            for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(&(*k)->object());
        }
        for (auto o = order.rbegin(); o != order.rend(); ++o) {
            const RectTransform* rect = (*o)->getComponent<RectTransform>();
            if (!rect || (*o)->getComponent<Canvas>()) continue;
            auto live = [](const Component* x) { return x && x->isLive(); };
            // An object with only a text on it does not qualify, so a press on a caption goes
            // through to the button or image behind it.
            if (!live((*o)->getComponent<Image>()) && !live((*o)->getComponent<Button>()) &&
                !live((*o)->getComponent<Slider>()) && !live((*o)->getComponent<Joystick>()))
                continue;
            const UiRect r = rect->canvasRect();
            // The point is converted separately for each canvas, because rects are compared in
            // that canvas's own units.
            const glm::vec2 p = (*c)->screenToCanvas(point, screen);
            if (r.contains(p)) return *o;
        }
    }
    return nullptr;
}

// Gives the position in the units of the target's canvas. Without a rect or a canvas, x and y keep
// their defaults.
PointerEvent Renderer::eventAt(const SceneObject& target, glm::vec2 point, int pointer) const {
    PointerEvent e;
    e.pointer = pointer;
    if (const auto* rect = target.getComponent<RectTransform>())
        if (const Canvas* c = rect->canvas()) {
            const glm::vec2 p = c->screenToCanvas(point, glm::vec2(size_));
            e.x = p.x;
            e.y = p.y;
        }
    return e;
}

void Renderer::press(int pointer, glm::vec2 point) {
    SceneObject* target = hitTest(point);
    // A press that hits nothing leaves no new entry in held_.
    if (!target) return;
    // A handle rather than a pointer, since the object may be destroyed while held; get() is then
    // null. Whether the pointer slides is settled here for the whole hold.
    held_[pointer] = {Handle<SceneObject>(target), heldWhileOver(*target)};
    const PointerEvent e = eventAt(*target, point, pointer);
    if (pointerTap_) pointerTap_(PointerStep::Press, *target, e);
    engine_.queuePointer(Engine::PointerKind::Press, *target, e);
    // Sends a move at the same point, so the target has a position before the pointer travels.
    move(pointer, point);
}

void Renderer::move(int pointer, glm::vec2 point) {
    auto it = held_.find(pointer);
    // A mouse moving with no button held has no entry and is ignored here.
    if (it == held_.end()) return;
    Held& held = it->second;
    SceneObject* target = held.target.get();
    if (held.slides) {
        // Slid off a pad: it is let go of (no click), and the pad now under the pointer is pressed.
        SceneObject* under = hitTest(point);
        // Anything that is not a pad counts as empty space, so sliding across an ordinary button
        // does not press it.
        if (under && !heldWhileOver(*under)) under = nullptr;
        if (under != target) {
            if (target) {
                const PointerEvent left = eventAt(*target, point, pointer);
                if (pointerTap_) pointerTap_(PointerStep::Release, *target, left);
                engine_.queuePointer(Engine::PointerKind::Release, *target, left);
            }
            // The entry stays even when empty, so the pointer can slide back on. Going from one
            // pad over a gap to another gives a release, then nothing, then a press.
            held.target = Handle<SceneObject>(under);
            if (under) {
                const PointerEvent entered = eventAt(*under, point, pointer);
                if (pointerTap_) pointerTap_(PointerStep::Press, *under, entered);
                engine_.queuePointer(Engine::PointerKind::Press, *under, entered);
            }
            target = under;
        }
    }
    // Null over a gap between pads, or when the held object no longer exists.
    if (!target) return;
    const PointerEvent e = eventAt(*target, point, pointer);
    if (pointerTap_) pointerTap_(PointerStep::Move, *target, e);
    movePointer(*target, e);
}

void Renderer::release(int pointer, glm::vec2 point) {
    auto it = held_.find(pointer);
    if (it == held_.end()) return;
    SceneObject* target = it->second.target.get();
    // The target is read first because erasing invalidates the iterator. The entry goes even if
    // the target is gone, so the pointer is free for its next press.
    held_.erase(it);
    if (!target) return;
    const PointerEvent e = eventAt(*target, point, pointer);
    if (pointerTap_) pointerTap_(PointerStep::Release, *target, e);
    engine_.queuePointer(Engine::PointerKind::Release, *target, e);
    // A click is a press and a release on the same thing.
    if (hitTest(point) == target) {
        // Sent after the release. Pressing one button and letting go over another gives the first
        // a release and no click.
        if (pointerTap_) pointerTap_(PointerStep::Click, *target, e);
        engine_.queuePointer(Engine::PointerKind::Click, *target, e);
    }
}

void Renderer::handleEvent(const SDL_Event& ev) {
    const glm::vec2 win(window_.windowSize()), draw(window_.drawableSize());
    // Mouse positions come in window units, which can be coarser than pixels: with a window 800
    // wide and a drawable of 1600, x 100 becomes 200. A window with no size uses 1 to avoid
    // dividing by zero.
    const glm::vec2 ratio = win.x > 0 && win.y > 0 ? draw / win : glm::vec2(1.0f);
    switch (ev.type) {
        case SDL_QUIT: engine_.requestQuit(); break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches; without this check one finger would
            // press twice, as pointer 0 and under its own number.
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                press(0, glm::vec2(ev.button.x, ev.button.y) * ratio);
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which != SDL_TOUCH_MOUSEID) move(0, glm::vec2(ev.motion.x, ev.motion.y) * ratio);
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                release(0, glm::vec2(ev.button.x, ev.button.y) * ratio);
            break;
        // Fingers come in 0..1 of the window; each keeps its own pointer number.
        case SDL_FINGERDOWN: press(1 + static_cast<int>(ev.tfinger.fingerId % 1000), glm::vec2(ev.tfinger.x, ev.tfinger.y) * draw); break;
        // The added 1 keeps finger numbers clear of the mouse's 0: finger id 2003 becomes pointer
        // 4.
        case SDL_FINGERMOTION: move(1 + static_cast<int>(ev.tfinger.fingerId % 1000), glm::vec2(ev.tfinger.x, ev.tfinger.y) * draw); break;
        case SDL_FINGERUP: release(1 + static_cast<int>(ev.tfinger.fingerId % 1000), glm::vec2(ev.tfinger.x, ev.tfinger.y) * draw); break;
        case SDL_KEYDOWN:
            // Without this, holding F3 would flip the overlay at every key repeat.
            if (ev.key.repeat) break;
            if (ev.key.keysym.sym == SDLK_F3) overlay_ = !overlay_;
            if (ev.key.keysym.sym == SDLK_F12) screenshotWanted_ = true;
            break;
        default: break;
    }
}

}  // namespace cb
