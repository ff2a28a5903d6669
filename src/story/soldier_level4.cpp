/*
 * Hides one camera object and shows the other on a tagged contact; a repeat sets the same two
 * states again.
 */
#include "story/soldier_level4.hpp"

namespace cb::game {

CB_REGISTER(SoldierLevel4, Component) {
    t.field("cam1", &SoldierLevel4::cam1);
    t.field("cam2", &SoldierLevel4::cam2);
}

void SoldierLevel4::onTriggerBegin(const Contact& c) {
    if (c.otherObject().tag() != "changeCam") return;
    cam1->setActive(false);
    cam2->setActive(true);
}

}  // namespace cb::game
