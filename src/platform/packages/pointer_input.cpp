/*
 * Turns a held pointer's position into joystick drags and slider values, and tells which images
 * count as hold controls; controls that are not live are passed over.
 */
#include "platform/packages/pointer_input.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"

namespace cb {

void movePointer(SceneObject& target, const PointerEvent& e) {
    if (auto* stick = target.getComponent<Joystick>(); stick && stick->isLive()) stick->drag(e);
    const auto* rect = target.getComponent<RectTransform>();
    if (auto* slider = target.getComponent<Slider>(); slider && slider->isLive() && rect) {
        // Along the slider's long axis, as it is drawn: an upright lever follows the finger up
        // (canvas y grows upwards), a flat one sideways.
        const UiRect r = rect->canvasRect();
        const bool upright = r.size().y > r.size().x;
        const float along = upright ? r.size().y : r.size().x;
        const float from = upright ? e.y - r.min.y : e.x - r.min.x;
        // Clamping pins the slider at an end when the pointer runs past it, and a zero-length rect
        // gives the minimum. On a flat slider 200 wide, 50 from the left gives 0.25, or 2.5 for
        // values 0 to 10.
        const float t = along > 0 ? std::clamp(from / along, 0.0f, 1.0f) : 0.0f;
        slider->setValue(slider->minValue() + t * (slider->maxValue() - slider->minValue()));
    }
}

bool heldWhileOver(const SceneObject& target) {
    // Accepts null, since the target may lack the component.
    auto live = [](const Component* c) { return c && c->isLive(); };
    return live(target.getComponent<Image>()) && !live(target.getComponent<Button>()) &&
           !live(target.getComponent<Slider>()) && !live(target.getComponent<Joystick>());
}

}  // namespace cb
