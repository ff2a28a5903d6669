#pragma once
// Swings a figure's arms and legs while its object moves: the faster it goes, the wider the swing.
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

namespace cb::scenes::models {

class LimbSwing : public Component {
    CB_CLASS(LimbSwing)
    Handle<Transform> leftArm, rightArm, leftLeg, rightLeg;
    float stride = 1.4f;  // metres a step covers

    void onActivate() override;
    void onAfterFrame() override;

private:
    glm::vec3 last_{0.0f};
    float phase_ = 0.0f;
};

}  // namespace cb::scenes::models
