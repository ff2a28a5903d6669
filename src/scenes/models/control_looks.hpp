#pragma once
// The looks of the on-screen controls a player touches: the driving pads (steering arrows, brake
// and throttle pedals on dark glass) and the helicopter stick's base and knob. Pictures drawn
// here by code; only images change, never where a control sits or what it does.
#include "platform/core/scene.hpp"

namespace cb::scenes::models {

void dressControls(Scene& s);

}  // namespace cb::scenes::models
