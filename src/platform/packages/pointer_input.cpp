#include "platform/packages/pointer_input.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/slider.hpp"

namespace cb {

void movePointer(SceneObject& target, const PointerEvent& e) {
    if (auto* stick = target.getComponent<Joystick>(); stick && stick->isLive()) stick->drag(e);
    const auto* rect = target.getComponent<RectTransform>();
    if (auto* slider = target.getComponent<Slider>(); slider && slider->isLive() && rect) {
        const UiRect r = rect->canvasRect();
        const float t = r.size().x > 0 ? std::clamp((e.x - r.min.x) / r.size().x, 0.0f, 1.0f) : 0.0f;
        slider->setValue(slider->minValue() + t * (slider->maxValue() - slider->minValue()));
    }
}

}  // namespace cb
