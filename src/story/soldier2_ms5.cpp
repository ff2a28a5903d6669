/*
 * Exchanges the walking soldier for `dummy` when the touched object's name matches; other contacts
 * are ignored.
 */
#include "story/soldier2_ms5.hpp"

namespace cb::game {

CB_REGISTER(Soldier2MS5, Component) { t.field("dummy", &Soldier2MS5::dummy); }

void Soldier2MS5::onTriggerBegin(const Contact& c) {
    if (c.otherObject().name() != "SoldierSitPoint1") return;
    object().setActive(false);
    dummy->setActive(true);
}

}  // namespace cb::game
