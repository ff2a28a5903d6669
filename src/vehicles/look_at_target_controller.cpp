#include "vehicles/look_at_target_controller.hpp"

#include <algorithm>

#include "platform/core/clock.hpp"

namespace cb::game {

CB_REGISTER(LookAtTargetController, Component) {
    t.field("Target", &LookAtTargetController::Target);
    t.field("smooth", &LookAtTargetController::smooth);
    t.field("damping", &LookAtTargetController::damping);
}

void LookAtTargetController::onAfterFrame() {
    Transform* target = Target.get();
    if (!target) return;
    Transform& self = transform();
    if (!smooth) {
        self.lookAt(target->position(), glm::vec3(0, 1, 0));
        return;
    }
    // On the target itself there is no direction to look along: keep the current heading.
    // Its own world matrix is not needed for the turn: worked out when something reads it.
    const glm::quat from = self.rotationAlone();
    self.lookAt(target->position(), glm::vec3(0, 1, 0));
    const glm::quat to = self.rotationAlone();
    const float k = std::clamp(static_cast<float>(clock().deltaTime()) * damping, 0.0f, 1.0f);
    self.setRotation(glm::slerp(from, to, k));
}

}  // namespace cb::game
