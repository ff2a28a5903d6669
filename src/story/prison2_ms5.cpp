/*
 * Runs the shared sit-or-stand step on each contact and reports the level won when that step
 * returns Stood.
 */
#include "story/prison2_ms5.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "story/story_steps.hpp"

namespace cb::game {

CB_REGISTER(Prison2MS5, Component) {
    t.field("dummy", &Prison2MS5::dummy);
    t.field("dummy1", &Prison2MS5::dummy1);
    t.field("Door", &Prison2MS5::Door);
}

void Prison2MS5::onTriggerBegin(const Contact& c) {
    // Sat and None end here without a win.
    if (sitOrStand(object(), c.otherObject(), "PrisonSitPoint1", "PrisonStandPoint1", {dummy, dummy1, Door}) == SitStand::Stood)
        GameManager_KW3::instance->Success();
}

}  // namespace cb::game
