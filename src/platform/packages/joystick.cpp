/*
 * Turns pointer drags, or offsets from keys or a pad, into whole-pixel stick values and moves the
 * stick to match. A press fixes the rest point that later drags are measured from. While a drag
 * lasts, hold() is ignored.
 */
#include "platform/packages/joystick.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.hpp"
#include "platform/ui/canvas.hpp"

namespace cb {

namespace {
// Truncates towards zero, so -3.7 gives -3. Clamping before the cast keeps huge offsets within
// int, and a negative range counts as 0.
int clampedPixels(float offset, int range) {
    const int r = std::max(0, range);
    const float whole = std::trunc(offset);  // whole pixels moved
    return static_cast<int>(std::clamp(whole, -static_cast<float>(r), static_cast<float>(r)));
}
}  // namespace

void Joystick::onActivate() { restLocal_ = transform().localPosition(); }

void Joystick::onDeactivate() {
    if (dragging_) transform().setLocalPosition(restLocal_);
    dragging_ = false;
    h = v = 0;
}

void Joystick::onPointerPress(const PointerEvent& e) {
    restLocal_ = transform().localPosition();
    // Without a canvas the press point itself is the rest, so the stick starts at 0; otherwise an
    // off-centre press moves it at once.
    if (auto* rect = object().getComponent<RectTransform>(); rect && rect->canvas())
        restCanvas_ = rect->canvasRect().center();
    else
        restCanvas_ = {e.x, e.y};
    dragging_ = true;
    drag(e);
}

void Joystick::drag(const PointerEvent& e) {
    if (!dragging_) return;
    // The axes are clamped separately, so a corner can reach (100, 100) at the default range.
    h = clampedPixels(e.x - restCanvas_.x, MovementRange);
    v = clampedPixels(e.y - restCanvas_.y, MovementRange);
    moveStick();
}

void Joystick::hold(glm::vec2 offset) {
    if (dragging_) return;
    h = clampedPixels(offset.x, MovementRange);
    v = clampedPixels(offset.y, MovementRange);
    moveStick();
}

void Joystick::onPointerRelease(const PointerEvent&) {
    dragging_ = false;
    h = v = 0;
    moveStick();
}

void Joystick::moveStick() {
    transform().setLocalPosition(restLocal_ + glm::vec3(static_cast<float>(h), static_cast<float>(v), 0.0f));
}

CB_REGISTER(Joystick, Component) {
    t.field("h", &Joystick::h);
    t.field("v", &Joystick::v);
    t.field("MovementRange", &Joystick::MovementRange);
    t.property("dragging", [](const Joystick& j) { return j.isDragging(); }, nullptr);
}

}  // namespace cb
