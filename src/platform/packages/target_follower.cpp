/*
 * Only the position is written, never the rotation; while the target handle resolves to nothing,
 * the object stays where it was.
 */
#include "platform/packages/target_follower.hpp"

#include "platform/core/scene_object.hpp"

namespace cb {

void TargetFollower::onAfterFrame() {
    if (Transform* t = target.get()) transform().setPosition(t->position() + offset);
}

CB_REGISTER(TargetFollower, Component) {
    t.field("target", &TargetFollower::target);
    t.field("offset", &TargetFollower::offset);
}

}  // namespace cb
