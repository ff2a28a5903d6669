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

void PointerDownCheck::OnPress(bool isPressed) { pressing = isPressed; }

void PointerDownCheck::onPointerPress(const PointerEvent&) {
    pressing = true;
    if (pressState) transform().setLocalScale({0.9f, 0.9f, 1.0f});
}

void PointerDownCheck::onPointerRelease(const PointerEvent&) {
    pressing = false;
    if (pressState) transform().setLocalScale({1.0f, 1.0f, 1.0f});
    if (Slider* s = slider.get()) s->setValue(0.5f);
}

}  // namespace cb::game
