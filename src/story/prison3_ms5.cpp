/*
 * Hands each contact to sitOrStand, which compares the other object's name with this prisoner's
 * two markers and picks the figure to show.
 */
#include "story/prison3_ms5.hpp"

#include "story/story_steps.hpp"

namespace cb::game {

CB_REGISTER(Prison3MS5, Component) {
    t.field("dummy", &Prison3MS5::dummy);
    t.field("dummy1", &Prison3MS5::dummy1);
    t.field("Door", &Prison3MS5::Door);
}

void Prison3MS5::onTriggerBegin(const Contact& c) {
    sitOrStand(object(), c.otherObject(), "PrisonSitPoint2", "PrisonStandPoint2", {dummy, dummy1, Door});
}

}  // namespace cb::game
