/*
 * Reacts to two tags: one swaps the scenery sets, the other re-aims the prison camera through its
 * follower's offset.
 */
#include "story/prison_level4.hpp"

#include "platform/core/refs.hpp"
#include "platform/packages/target_follower.hpp"

namespace cb::game {

CB_REGISTER(PrisonLevel4, Component) {
    t.field("set1", &PrisonLevel4::set1);
    t.field("set2", &PrisonLevel4::set2);
    t.field("prisonCamera", &PrisonLevel4::prisonCamera);
}

void PrisonLevel4::onTriggerBegin(const Contact& c) {
    const std::string& tag = c.otherObject().tag();
    if (tag == "PrisonLevel4") {
        set1->setActive(false);
        set2->setActive(true);
    } else if (tag == "cameraSetting") {
        auto& follower = need(prisonCamera->getComponent<TargetFollower>(), "TargetFollower on prisonCamera");
        // Fixed values are assigned, not added, so a repeated contact gives the same view: x ends
        // at -10 and y at 5 each time.
        follower.offset.y = 5.0f;
        follower.offset.x = -10.0f;
    }
}

}  // namespace cb::game
