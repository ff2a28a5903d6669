/*
 * Swaps this object for the soldier figure on contact with the matching tag, activating the figure
 * before switching itself off.
 */
#include "story/ms8_soldier1.hpp"

namespace cb::game {

CB_REGISTER(MS8_Soldier1, Component) { t.field("soldier", &MS8_Soldier1::soldier); }

void MS8_Soldier1::onTriggerBegin(const Contact& c) {
    if (c.otherObject().tag() != "MS8_Soldier_1") return;
    soldier->setActive(true);
    object().setActive(false);
}

}  // namespace cb::game
