/*
 * Moves and turns its object a fraction of the way to the target on each physics step, the
 * fraction being force times step length, held within 0 and 1. Without a target it changes nothing
 * and warns once until one returns.
 */
#include "cameras/follow_target_camera.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/clock.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

void FollowTargetCamera::onFixedStep() {
    const Transform* t = Target.get();
    if (!t) {
        if (!warned_) log::warningf("{}: no target to follow; it stays as it is", describe());
        warned_ = true;
        return;
    }
    warned_ = false;
    const float step = static_cast<float>(clock().fixedStep);

    // A target pointing straight up or down has no heading of its own: world forward stands in.
    glm::vec3 heading(0.0f, 0.0f, 1.0f);
    // Just the horizontal part of the target's forward axis counts, so its pitch does not tilt the
    // camera.
    glm::vec3 f = t->rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    f.y = 0.0f;
    if (glm::length(f) > 1e-5f) heading = glm::normalize(f);

    Transform& self = transform();
    const glm::vec3 own = self.position();
    // Force 5 with a 0.02 s step covers a tenth of the gap; a fraction of 1 lands on the target.
    self.setPosition(own + (t->position() - own) * std::clamp(PositionFolowForce * step, 0.0f, 1.0f));
    const glm::quat level = *lookRotation(heading);  // a level heading is never zero
    self.setRotation(glm::slerp(self.rotation(), level, std::clamp(RotationFolowForce * step, 0.0f, 1.0f)));
}

CB_REGISTER(FollowTargetCamera, Component) {
    t.field("Target", &FollowTargetCamera::Target);
    t.field("PositionFolowForce", &FollowTargetCamera::PositionFolowForce);
    t.field("RotationFolowForce", &FollowTargetCamera::RotationFolowForce);
}

}  // namespace cb::game
