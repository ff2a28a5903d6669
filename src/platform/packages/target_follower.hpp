#pragma once
// Target follower for story cameras: after all per-frame updates it puts its object at the
// target's world position plus an offset.
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

namespace cb {

class TargetFollower : public Component {
    CB_CLASS(TargetFollower)
    Handle<Transform> target;
    glm::vec3 offset{0.0f, 7.5f, 0.0f};

    void onAfterFrame() override;
};

}  // namespace cb
