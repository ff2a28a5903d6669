/*
 * The trigger callbacks only arm and disarm a flag and remember the zone; the work is done in
 * `onFrame`, which fills the gauge while armed and ends the drive when it is full. The gauge
 * therefore needs one unbroken stay in the zone.
 */
#include "vehicles/truck_controller.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/refs.hpp"
#include "platform/core/log.hpp"
#include "platform/render/camera.hpp"
#include "vehicles/goal_gauge.hpp"

namespace cb::game {

CB_REGISTER(truckController, Component) {
    t.field("obj", &truckController::obj);
    t.field("successPoint", &truckController::successPoint);
    t.field("checkSuccess", &truckController::checkSuccess);
    t.field("set2", &truckController::set2);
}

void truckController::onTriggerBegin(const Contact& c) {
    log::info("now");
    if (c.otherObject().tag() != "Level5") return;
    log::info("this");
    // Kept so that the finish can hide the zone.
    obj = c.other;
    successPoint = true;
}

void truckController::onTriggerEnd(const Contact& c) {
    if (c.otherObject().tag() != "Level5") return;
    // Disarming and emptying go together, so the next entry starts from zero.
    successPoint = false;
    checkSuccess->setFillAmount(0.0f);
}

void truckController::onFrame() {
    if (successPoint) fillGauge(*checkSuccess);
    // The flag is tested along with the gauge, so a gauge that is already full cannot finish the
    // level outside the zone.
    if (!(successPoint && gaugeFull(*checkSuccess))) return;
    GameManager_KW3& gm = *GameManager_KW3::instance;
    // Cleared first, so the finish runs once for an entry.
    successPoint = false;
    object().setActive(false);  // the truck stops; the rest still runs
    obj->setActive(false);
    set2->setActive(true);
    checkSuccess->object().setActive(false);
    gm.timeCheck = false;
    gm.drvCanvas->setActive(false);
    // Only the Camera component goes off; the object carrying it stays active.
    need(gm.mainCamera->getComponent<Camera>(), "Camera on mainCamera").setEnabled(false);
}

}  // namespace cb::game
