/*
 * Halts a walking prisoner at a tagged marker, then seats him, starts a door and has
 * Controller_KW3 give the jeep back. SittingAnimation and EndProcess are entered from outside this
 * class by their op names; completeProcess is timed by EndProcess.
 */
#include "story/prison_controller.hpp"

#include "platform/core/log.hpp"
#include "story/pose_copy.hpp"
#include "story/story_steps.hpp"
#include "vehicles/controller_kw3.hpp"

namespace cb::game {

CB_REGISTER(prisonController, Component) {
    t.field("RR_Door", &prisonController::RR_Door);
    t.field("prisonPosition", &prisonController::prisonPosition);
    t.op("SittingAnimation", &prisonController::SittingAnimation);
    t.op("EndProcess", &prisonController::EndProcess);
    t.op("completeProcess", &prisonController::completeProcess);
}

void prisonController::onTriggerBegin(const Contact& c) {
    transform().setEulerAngles({0.0f, 0.0f, 0.0f});  // on any contact, before the tag test
    if (c.otherObject().tag() != "Prison1") return;
    log::info("wait");
    playState(object(), "Idle1");
    pauseMover(object());
}

void prisonController::SittingAnimation() { copyPose(*prisonPosition, object()); }

void prisonController::EndProcess() {
    playState(*RR_Door, "RR-Animation 0");
    callLater("completeProcess", 1.0);
}

// Controller_KW3 sets `instance` in its own first frame, so this step must not come before that.
void prisonController::completeProcess() { Controller_KW3::instance->prison(); }

}  // namespace cb::game
