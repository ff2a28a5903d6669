/*
 * Swaps the walking figure for a seated one on a tagged contact, and swaps two scenery sets by a
 * timed step of its own.
 */
#include "story/prison1.hpp"

namespace cb::game {

CB_REGISTER(Prison1, Component) {
    t.field("set1", &Prison1::set1);
    t.field("set2", &Prison1::set2);
    t.field("prisonSit", &Prison1::prisonSit);
    t.op("endPoint", &Prison1::endPoint);
    t.op("startPoint", &Prison1::startPoint);
}

void Prison1::onTriggerBegin(const Contact& c) {
    if (c.otherObject().tag() != "prisontrigger1") return;
    prisonSit->setActive(true);
    object().setActive(false);
}

// callLater takes the name under which startPoint is registered above, so the two strings must
// stay equal.
void Prison1::endPoint() { callLater("startPoint", 2.0); }

void Prison1::startPoint() {
    set1->setActive(false);
    set2->setActive(true);
}

}  // namespace cb::game
