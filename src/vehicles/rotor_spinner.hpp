#pragma once
// Spins a rotor object about one of its local axes at a speed the flight controller sets.
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"

namespace cb::game {

enum class RotorAxis { X, Y, Z };

}  // namespace cb::game

template <> struct cb::EnumNames<cb::game::RotorAxis> {
    static std::vector<std::string> names() { return {"X", "Y", "Z"}; }
};

namespace cb::game {

class RotorSpinner : public Component {
    CB_CLASS(RotorSpinner)
    static constexpr float kMaxSpeed = 3000.0f;  // degrees per second

    RotorAxis RotateAxis = RotorAxis::Y;
    float rotateDegree = 0.0f;          // running angle, in [0, 360)
    glm::vec3 OriginalRotate{0.0f};     // local Euler angles on the first frame

    float RotarSpeed() const { return rotarSpeed_; }
    void setRotarSpeed(float degreesPerSecond);  // clamped to [0, kMaxSpeed]

    void onFirstFrame() override;
    void onFrame() override;

private:
    float rotarSpeed_ = 0.0f;
};

}  // namespace cb::game
