/*
 * The same per-frame look-at, with its target registered under a capitalised field name.
 */
#include "cameras/follow_target1.hpp"

#include "cameras/look_at.hpp"

namespace cb::game {

void FollowTarget1::onFrame() { lookAtTarget(*this, Target, warned_); }

CB_REGISTER(FollowTarget1, Component) { t.field("Target", &FollowTarget1::Target); }

}  // namespace cb::game
