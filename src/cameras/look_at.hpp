#pragma once
// Shared by the look-at cameras: turn towards a target, or say once that there is none.
#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

namespace cb::game {

// Looks at the target's position; without one the object stays as it is and a warning is
// written the first time, so a scene that forgot the reference is easy to spot.
void lookAtTarget(Component& self, const Handle<Transform>& target, bool& warned);

}  // namespace cb::game
