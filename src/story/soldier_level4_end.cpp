/*
 * Handles no contacts: registered steps start the door, idle this soldier, start the prisoner and
 * finally copy a marker's pose onto him.
 */
#include "story/soldier_level4_end.hpp"

#include "story/pose_copy.hpp"
#include "story/story_steps.hpp"

namespace cb::game {

CB_REGISTER(SoldierLevel4_End, Component) {
    t.field("RR_Door", &SoldierLevel4_End::RR_Door);
    t.field("prison", &SoldierLevel4_End::prison);
    t.field("prisonPosition", &SoldierLevel4_End::prisonPosition);
    t.op("RRDoor", &SoldierLevel4_End::RRDoor);
    t.op("stopAnim", &SoldierLevel4_End::stopAnim);
    t.op("storyEnds", &SoldierLevel4_End::storyEnds);
}

void SoldierLevel4_End::RRDoor() { switchOnAnimation(*RR_Door); }

void SoldierLevel4_End::stopAnim() {
    // Queued first, yet it runs after the two lines below because of its half-second delay.
    callLater("storyEnds", 0.5);
    playState(object(), "Idle3");
    switchOnAnimation(*prison);
}

void SoldierLevel4_End::storyEnds() { copyPose(*prisonPosition, *prison); }

}  // namespace cb::game
