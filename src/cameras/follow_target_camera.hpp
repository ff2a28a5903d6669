#pragma once
// A camera that trails its target once per physics step: it eases towards the target's
// position and turns, level, to face the target's horizontal heading.
#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

namespace cb::game {

class FollowTargetCamera : public Component {
    CB_CLASS(FollowTargetCamera)
    Handle<Transform> Target;
    float PositionFolowForce = 5.0f;  // per second
    float RotationFolowForce = 5.0f;  // per second

    void onFixedStep() override;

private:
    bool warned_ = false;
};

}  // namespace cb::game
