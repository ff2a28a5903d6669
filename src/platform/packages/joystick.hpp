#pragma once
// On-screen joystick. While the pointer drags the stick, h and v hold its offset from the
// stick's rest position in whole canvas pixels (x right, y up), each clamped to
// +-MovementRange; the stick is drawn at that offset. Release puts both back to 0.
// The window layer calls drag() for pointer moves between press and release.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"

namespace cb {

class Joystick : public Component {
    CB_CLASS(Joystick)
    int h = 0;
    int v = 0;
    int MovementRange = 100;

    bool isDragging() const { return dragging_; }
    void drag(const PointerEvent& e);
    // Keys or a pad hold the stick at an offset (canvas pixels, clamped like a drag); ignored
    // while a pointer drags it, so a finger wins.
    void hold(glm::vec2 offset);

    void onActivate() override;
    void onDeactivate() override;
    void onPointerPress(const PointerEvent& e) override;
    void onPointerRelease(const PointerEvent& e) override;

private:
    void moveStick();
    bool dragging_ = false;
    glm::vec2 restCanvas_{0.0f};  // rest position in canvas units, taken at the press
    glm::vec3 restLocal_{0.0f};   // the stick's local position at rest
};

}  // namespace cb
