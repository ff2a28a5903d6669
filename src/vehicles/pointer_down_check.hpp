#pragma once
// A hold control: `pressing` while a pointer holds it down, shrunk a little while held if asked,
// and a slider on the same object goes back to 0.5 on release (a throttle that springs back).
#include "platform/core/component.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"

namespace cb::game {

class PointerDownCheck : public Component {
    CB_CLASS(PointerDownCheck)
    Handle<Button> button;  // on the same object, if any
    Handle<Slider> slider;  // on the same object, if any
    bool pressing = false;
    bool pressState = false;  // shrink while held

    void OnPress(bool isPressed);
    // What a pointer's press (true) or release does, for keys that hold the control: it looks
    // pressed the same way meanwhile.
    void hold(bool on);

    void onCreate() override;
    void onPointerPress(const PointerEvent& e) override;
    void onPointerRelease(const PointerEvent& e) override;
};

}  // namespace cb::game
