/*
 * Passes each contact to the shared sitOrStand with this prisoner's two marker names and his
 * figures; the result is not needed here.
 */
#include "story/prison1_ms5.hpp"

#include "story/story_steps.hpp"

namespace cb::game {

CB_REGISTER(Prison1MS5, Component) {
    t.field("dummy", &Prison1MS5::dummy);
    t.field("dummy1", &Prison1MS5::dummy1);
    t.field("Door", &Prison1MS5::Door);
}

void Prison1MS5::onTriggerBegin(const Contact& c) {
    sitOrStand(object(), c.otherObject(), "PrisonSitPoint", "PrisonStandPoint", {dummy, dummy1, Door});
}

}  // namespace cb::game
