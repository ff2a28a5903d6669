#pragma once
// Turns its object every frame to look at `Target`, with the world up as up.
#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

namespace cb::game {

class FollowTarget1 : public Component {
    CB_CLASS(FollowTarget1)
    Handle<Transform> Target;

    void onFrame() override;

private:
    bool warned_ = false;
};

}  // namespace cb::game
