/*
 * Each frame advances a running angle by speed times frame time and writes it over one component
 * of the starting Euler angles.
 */
#include "vehicles/rotor_spinner.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/clock.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

// A negative speed becomes 0, so the rotor cannot turn backwards. The helicopter asks for 80 times
// its engine force on the main rotor, which reaches the cap at a force of 37.5.
void RotorSpinner::setRotarSpeed(float degreesPerSecond) { rotarSpeed_ = std::clamp(degreesPerSecond, 0.0f, kMaxSpeed); }

void RotorSpinner::onFirstFrame() { OriginalRotate = transform().localEulerAngles(); }

void RotorSpinner::onFrame() {
    // Wrapping keeps the angle small, so float precision does not fade over a long run: 350 plus a
    // step of 20 gives 10.
    rotateDegree = std::fmod(rotateDegree + rotarSpeed_ * static_cast<float>(clock().deltaTime()), 360.0f);
    const int axis = static_cast<int>(RotateAxis);
    // The axis indexes a three-component vector below, so a value outside 0 to 2 must stop here.
    if (axis < 0 || axis > 2) throw std::out_of_range("RotateAxis must be X, Y or Z");
    glm::vec3 angles = OriginalRotate;
    // The running angle replaces the starting one on this axis rather than adding to it.
    angles[axis] = rotateDegree;
    transform().setLocalEulerAngles(angles);
}

CB_REGISTER(RotorSpinner, Component) {
    t.field("RotateAxis", &RotorSpinner::RotateAxis);
    t.property("RotarSpeed", [](const RotorSpinner& r) { return r.RotarSpeed(); },
               [](RotorSpinner& r, float v) { r.setRotarSpeed(v); });
    t.field("rotateDegree", &RotorSpinner::rotateDegree);
    t.field("OriginalRotate", &RotorSpinner::OriginalRotate);
}

}  // namespace cb::game
