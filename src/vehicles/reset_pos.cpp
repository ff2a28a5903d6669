/*
 * Trigger contacts, told apart by tag, drive a short boarding sequence. The walking soldier is
 * swapped for the seated one at once, and a delayed call, made by the name `storyEnd` is
 * registered under, later switches from story to play. That second half works through the
 * submarine controller and the game manager, so both instances must be set by then.
 */
#include "vehicles/reset_pos.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/refs.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/packages/waypoint_mover.hpp"
#include "platform/physics/rigid_body.hpp"
#include "vehicles/samarin_controller_kw3.hpp"

namespace cb::game {

CB_REGISTER(ResetPos, Component) {
    t.field("soldiersit", &ResetPos::soldiersit);
    t.field("submarinDoor", &ResetPos::submarinDoor);
    t.field("set2", &ResetPos::set2);
    t.field("submarin", &ResetPos::submarin);
    t.op("storyEnd", &ResetPos::storyEnd);
}

void standUpright(Transform& t) {
    const glm::quat q = t.rotation();
    t.setEulerAngles({q.x, q.y, 0.0f});
}

void ResetPos::onTriggerBegin(const Contact& c) {
    const std::string& tag = c.otherObject().tag();
    if (tag == "reset") standUpright(transform());
    if (tag == "soldiertrigger2") {
        soldiersit->setActive(true);
        object().setActive(false);
        need(object().getComponent<WaypointMover>(), "WaypointMover on the boarding soldier").pause();
        need(submarinDoor->getComponent<AnimationController>(), "AnimationController on submarinDoor").setEnabled(true);
        callLater("storyEnd", 2.0);  // runs although this object is hidden by then
    }
}

void ResetPos::storyEnd() {
    set2->setActive(false);
    // A kinematic body is not moved by forces, so the flag is cleared before the controller opens
    // play.
    need(submarin->getComponent<RigidBody>(), "RigidBody on submarin").setKinematic(false);
    samarin_Controller_KW3::instance->submarin();
    GameManager_KW3::instance->submarinButton->setActive(true);
}

}  // namespace cb::game
