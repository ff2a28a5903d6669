/*
 * On trigger entry it applies the `standUpright` rule shared with `ResetPos` to the object that
 * entered, not to its own.
 */
#include "vehicles/re_size.hpp"

#include "platform/core/scene_object.hpp"
#include "vehicles/reset_pos.hpp"

namespace cb::game {

CB_REGISTER(reSize, Component) {}

void reSize::onTriggerBegin(const Contact& c) {
    if (c.otherObject().name() == "prison") standUpright(c.otherObject().transform());
}

}  // namespace cb::game
