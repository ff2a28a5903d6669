#pragma once
// Puts a figure on a marker's pose: the marker's local scale, then its world position, then its
// world rotation. The story scenes seat and stand figures this way.
#include "platform/core/scene_object.hpp"

namespace cb::game {

void copyPose(const Transform& marker, SceneObject& target);

}  // namespace cb::game
