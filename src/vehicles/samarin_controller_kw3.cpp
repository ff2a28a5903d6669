/*
 * Two separate jobs share this component. Presses are accepted or ignored by the turn flag
 * `oneTime`; an accepted one records its time and distance, and `onFrame` then works out the
 * position afresh from the elapsed time instead of adding steps. `submarin`, called when the
 * boarding story ends, switches on the camera, canvas, countdown and buttons for play. Other code
 * reaches the component through `instance`, which is set on its first frame.
 */
#include "vehicles/samarin_controller_kw3.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/refs.hpp"
#include "levelflow/time_controller.hpp"
#include "platform/core/clock.hpp"
#include "platform/core/log.hpp"
#include "platform/render/camera.hpp"

namespace cb::game {

CB_REGISTER(samarin_Controller_KW3, Component) {
    t.field("btnUp", &samarin_Controller_KW3::btnUp);
    t.field("btnDown", &samarin_Controller_KW3::btnDown);
    t.field("cam", &samarin_Controller_KW3::cam);
    t.property("instance", [](const samarin_Controller_KW3&) { return samarin_Controller_KW3::instance; }, nullptr);
    t.field("check", &samarin_Controller_KW3::check);
    t.field("check1", &samarin_Controller_KW3::check1);
    t.field("oneTime", &samarin_Controller_KW3::oneTime);
    t.field("startPosition", &samarin_Controller_KW3::startPosition);
    t.field("endPosition", &samarin_Controller_KW3::endPosition);
    t.field("endPosition1", &samarin_Controller_KW3::endPosition1);
    t.field("startTime", &samarin_Controller_KW3::startTime);
    t.field("startToDestination", &samarin_Controller_KW3::startToDestination);
    t.op("pressUp", &samarin_Controller_KW3::pressUp);
    t.op("pressDown", &samarin_Controller_KW3::pressDown);
    t.op("buttonUp", &samarin_Controller_KW3::buttonUp);
    t.op("buttonDown", &samarin_Controller_KW3::buttonDown);
    t.op("submarin", &samarin_Controller_KW3::submarin);
}

// Distance 10 takes 50 seconds: after 25, (25 / 10) / 5 gives 0.5, and from 50 on the clamp holds
// the result at 1. The negated test sends a NaN distance to the early return along with zero.
float moveFraction(float elapsed, float distance) {
    if (!(distance > 0.0f)) return 1.0f;
    return std::clamp((elapsed / distance) / 5.0f, 0.0f, 1.0f);
}

// Clearing both flags keeps the object where it stands until a press, whatever values were loaded
// into them. `oneTime` is not cleared, so its loaded value decides which press is accepted first.
void samarin_Controller_KW3::onFirstFrame() {
    instance = this;
    check = false;
    check1 = false;
}

void samarin_Controller_KW3::pressUp() {
    if (oneTime) return;
    accept(true);
}

void samarin_Controller_KW3::pressDown() {
    if (!oneTime) return;
    accept(false);
}

// Shared by both directions. Exactly one of `check` and `check1` is set afterwards, which is how
// `onFrame` picks the end point.
void samarin_Controller_KW3::accept(bool up) {
    check = up;
    check1 = !up;
    (up ? btnDown : btnUp)->setActive(false);
    startTime = static_cast<float>(clock().time);
    callLater(up ? "buttonUp" : "buttonDown", 4.0);
    const Transform& end = up ? *endPosition : *endPosition1;
    // Measured once per press, so the move's duration stays fixed even if the points shift while
    // it runs.
    startToDestination = glm::distance(startPosition->position(), end.position());
    log::info("hi");
    // Passes the turn to the other direction; a repeat of the same press is then ignored.
    oneTime = up;
}

void samarin_Controller_KW3::buttonUp() { btnUp->setActive(true); }

void samarin_Controller_KW3::buttonDown() { btnDown->setActive(true); }

void samarin_Controller_KW3::onFrame() {
    // Neither flag is set before the first accepted press, and the position is then left alone.
    const Handle<Transform>* end = check ? &endPosition : check1 ? &endPosition1 : nullptr;
    if (!end) return;
    // Both directions start from `startPosition`, so an accepted press places the object there
    // again, wherever the last move had brought it. The points are read every frame, so the path
    // follows them if they move.
    const glm::vec3 a = startPosition->position();
    const glm::vec3 b = (*end)->position();
    const float t = moveFraction(static_cast<float>(clock().time) - startTime, startToDestination);
    transform().setPosition(a + (b - a) * t);
}

// Needs the game manager's and the time controller's instances as well as `cam`; none of them is
// checked for null.
void samarin_Controller_KW3::submarin() {
    GameManager_KW3& gm = *GameManager_KW3::instance;
    need(gm.mainCamera->getComponent<Camera>(), "Camera on mainCamera").setEnabled(true);
    gm.drvCanvas->setActive(true);
    cam->distance = 120.0f;
    cam->height = 22.0f;
    TimeController::instance->StartTime();
    gm.timeCheck = true;
    gm.gamePlayButtons->setActive(true);
    gm.map->setLocalScale({0.7f, 0.7f, 1.0f});
}

}  // namespace cb::game
