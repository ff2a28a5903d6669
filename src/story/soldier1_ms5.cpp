/*
 * On reaching a named marker, swaps the soldier for his seated figure, starts both doors and a
 * timer. The timed step then clears the set, brings in the truck and calls handDrivingBack for the
 * camera and controls.
 */
#include "story/soldier1_ms5.hpp"

#include "story/story_steps.hpp"

namespace cb::game {

CB_REGISTER(Soldier1MS5, Component) {
    t.field("dummy", &Soldier1MS5::dummy);
    t.field("Door", &Soldier1MS5::Door);
    t.field("Door1", &Soldier1MS5::Door1);
    t.field("Truck", &Soldier1MS5::Truck);
    t.field("truckPosition", &Soldier1MS5::truckPosition);
    t.field("set1", &Soldier1MS5::set1);
    t.op("wait", &Soldier1MS5::wait);
}

void Soldier1MS5::onTriggerBegin(const Contact& c) {
    if (c.otherObject().name() != "SoldierSitPoint") return;
    object().setActive(false);
    dummy->setActive(true);
    switchOnAnimation(*Door);
    switchOnAnimation(*Door1);
    callLater("wait", 2.0);  // runs although this object is hidden by then
}

void Soldier1MS5::wait() {
    set1->setActive(false);
    // Placed before it is shown, so the truck does not appear at its old place first.
    Truck->transform().setPosition(truckPosition->transform().position());
    Truck->setActive(true);
    handDrivingBack();
}

}  // namespace cb::game
