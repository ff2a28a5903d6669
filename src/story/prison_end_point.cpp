/*
 * Compares the touched object's name with three marker names. Each match swaps the walker for
 * `prison`; one of them also wins the level and another starts the door.
 */
#include "story/prison_end_point.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "story/story_steps.hpp"

namespace cb::game {

CB_REGISTER(PrisonEndPoint, Component) {
    t.field("prison", &PrisonEndPoint::prison);
    t.field("jailDoor", &PrisonEndPoint::jailDoor);
}

void PrisonEndPoint::onTriggerBegin(const Contact& c) {
    const std::string& name = c.otherObject().name();
    if (name == "PrisonTrigger") {
        prison->setActive(true);
        object().setActive(false);
        GameManager_KW3::instance->Success();
    } else if (name == "SoldierTrigger1") {
        prison->setActive(true);
        object().setActive(false);
    } else if (name == "SoldierTrigger") {
        prison->setActive(true);
        object().setActive(false);
        // The door is dereferenced in this branch only, so walkers that meet the other markers
        // need none.
        switchOnAnimation(*jailDoor);
    }
}

}  // namespace cb::game
