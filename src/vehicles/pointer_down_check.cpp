/*
 * Pointer events and held keys share one path, `hold`, which keeps the flag, the scale and the
 * slider in step.
 */
#include "vehicles/pointer_down_check.hpp"

#include "platform/core/scene_object.hpp"

namespace cb::game {

CB_REGISTER(PointerDownCheck, Component) {
    t.field("button", &PointerDownCheck::button);
    t.field("slider", &PointerDownCheck::slider);
    t.field("pressing", &PointerDownCheck::pressing);
    t.field("pressState", &PointerDownCheck::pressState);
    t.op("OnPress", &PointerDownCheck::OnPress);
}

void PointerDownCheck::onCreate() {
    button = object().getComponent<Button>();
    slider = object().getComponent<Slider>();
}

// Sets the flag alone; the scale and the slider stay as they are.
void PointerDownCheck::OnPress(bool isPressed) { pressing = isPressed; }

void PointerDownCheck::hold(bool on) {
    pressing = on;
    if (pressState) transform().setLocalScale(on ? glm::vec3(0.9f, 0.9f, 1.0f) : glm::vec3(1.0f));
    // Only letting go moves the slider. The helicopter changes its engine force above 0.6 or below
    // 0.4, so a lever resting at 0.5 holds the force it has.
    if (Slider* s = slider.get(); s && !on) s->setValue(0.5f);
}

// A finger's release lets go of the keys' hold too, so the control looks as it reports.
void PointerDownCheck::onPointerPress(const PointerEvent&) { hold(true); }
void PointerDownCheck::onPointerRelease(const PointerEvent&) { hold(false); }

}  // namespace cb::game
