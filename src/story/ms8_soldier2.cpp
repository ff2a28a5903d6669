/*
 * Does the same swap as MS8_Soldier1 for its own tag, "MS8_Soldier_2", with the figure activated
 * first.
 */
#include "story/ms8_soldier2.hpp"

namespace cb::game {

CB_REGISTER(MS8_Soldier2, Component) { t.field("soldier", &MS8_Soldier2::soldier); }

void MS8_Soldier2::onTriggerBegin(const Contact& c) {
    if (c.otherObject().tag() != "MS8_Soldier_2") return;
    soldier->setActive(true);
    object().setActive(false);
}

}  // namespace cb::game
