/*
 * Copies a marker's pose onto an object; scale is the local one, so the parents' scales still
 * apply.
 */
#include "story/pose_copy.hpp"

namespace cb::game {

void copyPose(const Transform& marker, SceneObject& target) {
    Transform& t = target.transform();
    t.setLocalScale(marker.localScale());
    t.setPosition(marker.position());
    t.setRotation(marker.rotation());
}

}  // namespace cb::game
