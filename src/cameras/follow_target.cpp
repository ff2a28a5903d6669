/*
 * Runs the shared look-at each frame, keeping one warning flag per component.
 */
#include "cameras/follow_target.hpp"

#include "cameras/look_at.hpp"

namespace cb::game {

void follow_Target::onFrame() { lookAtTarget(*this, target, warned_); }

CB_REGISTER(follow_Target, Component) { t.field("target", &follow_Target::target); }

}  // namespace cb::game
