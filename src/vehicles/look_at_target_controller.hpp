#pragma once
// Turns its object to look at `Target` after every frame, smoothly (spherical interpolation at
// `damping` per second) or at once.
#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

namespace cb::game {

class LookAtTargetController : public Component {
    CB_CLASS(LookAtTargetController)
    Handle<Transform> Target;
    bool smooth = true;
    float damping = 6.0f;

    void onAfterFrame() override;
};

}  // namespace cb::game
