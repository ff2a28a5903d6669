/*
 * Halts the walker at a tagged contact, plays his door state and starts the door itself by a short
 * timer. `idlePos` is entered from outside this class by its op name.
 */
#include "story/soldiers.hpp"

#include "story/story_steps.hpp"

namespace cb::game {

CB_REGISTER(Soldiers, Component) {
    t.field("RR_Door", &Soldiers::RR_Door);
    t.op("RRDoor", &Soldiers::RRDoor);
    t.op("idlePos", &Soldiers::idlePos);
}

void Soldiers::onTriggerBegin(const Contact& c) {
    if (c.otherObject().tag() != "soldier") return;
    pauseMover(object());
    playState(object(), "OpenDoor");
    callLater("RRDoor", 0.1);
}

void Soldiers::RRDoor() { switchOnAnimation(*RR_Door); }

void Soldiers::idlePos() { playState(object(), "Idle3"); }

}  // namespace cb::game
