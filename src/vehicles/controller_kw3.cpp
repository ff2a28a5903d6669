/*
 * Steers the follow camera on some levels and turns time spent in a goal zone into the end of the
 * level. The trigger methods set and clear `successPoint`; onFrame reads it, fills the gauge and,
 * once full, either wins at once or starts a closing scene. `prison` is a separate entry, reached
 * through `instance`, that ends a cut-scene.
 */
#include "vehicles/controller_kw3.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/core/refs.hpp"
#include "platform/core/engine.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/render/camera.hpp"
#include "vehicles/goal_gauge.hpp"

namespace cb::game {

CB_REGISTER(Controller_KW3, Component) {
    t.field("successPoint", &Controller_KW3::successPoint);
    t.field("checkSuccess", &Controller_KW3::checkSuccess);
    t.field("cam", &Controller_KW3::cam);
    t.field("obj", &Controller_KW3::obj);
    t.field("prisons", &Controller_KW3::prisons);
    t.field("Level4_End", &Controller_KW3::Level4_End);
    t.field("Cam1", &Controller_KW3::Cam1);
    t.field("position", &Controller_KW3::position);
    t.property("instance", [](const Controller_KW3&) { return Controller_KW3::instance; }, nullptr);
    t.op("prison", &Controller_KW3::prison);
}

namespace {
// Any level not listed, such as 3, 5 or 8, leaves the camera's target, distance and height alone.
bool followedLevel(int level) {
    switch (level) {
    case 1: case 2: case 4: case 6: case 7: case 9: return true;
    default: return false;
    }
}
bool goalTag(const std::string& tag) { return tag == "Level1" || tag == "Level2" || tag == "Level4"; }
}  // namespace

// Callers that use `instance`, such as prisonController, depend on this having run.
void Controller_KW3::onFirstFrame() { instance = this; }

void Controller_KW3::onFrame() {
    Prefs& prefs = engine().prefs();
    if (followedLevel(prefs.getInt(progress::kCurrentLevel))) {
        // Written every frame: a story camera's distance and height last one frame only.
        FollowCamera& c = *cam;
        c.setTarget(need(car(), "CarController on the jeep"));
        c.distance = 13.5f;
        c.height = 4.5f;
    }
    if (successPoint) fillGauge(*checkSuccess);
    // Tested right after filling, so the level ends in the same frame in which the gauge gets
    // full.
    if (successPoint && gaugeFull(*checkSuccess)) {
        const std::int32_t level = prefs.getInt(progress::kCurrentLevel);
        if (level == 4 || level == 9) {
            levelFourEnding();
        } else {
            // Cleared before the win, so the next frame does not find a full gauge and win again.
            successPoint = false;
            GameManager_KW3::instance->Success();
        }
    }
}

CarController* Controller_KW3::car() {
    CarController* c = car_.get();
    if (!c) car_ = c = object().getComponent<CarController>();
    return c;
}

void Controller_KW3::levelFourEnding() {
    GameManager_KW3& gm = *GameManager_KW3::instance;
    // `obj` may be empty, as when the gauge filled in a "Level1" or "Level2" zone; then there is
    // no zone to hide.
    if (SceneObject* zone = obj.get()) zone->setActive(false);
    successPoint = false;
    checkSuccess->object().setActive(false);
    gm.timeCheck = false;
    gm.drvCanvas->setActive(false);
    Level4_End->setActive(true);
    need(Cam1->getComponent<Camera>(), "Camera on Cam1").setEnabled(false);
    // The jeep hides its own object last, after the closing scene has been shown and the driving
    // controls are off.
    object().setActive(false);
}

void Controller_KW3::onTriggerBegin(const Contact& c) {
    const std::string& tag = c.otherObject().tag();
    if (!goalTag(tag)) return;
    // Remembered for levelFourEnding alone, which hides this zone.
    if (tag == "Level4") obj = c.other;
    successPoint = true;
}

void Controller_KW3::onTriggerEnd(const Contact& c) {
    if (!goalTag(c.otherObject().tag())) return;
    successPoint = false;
    // A partial fill is not carried over: leaving at 0.6 means starting from 0 on the next entry.
    checkSuccess->setFillAmount(0.0f);
}

void Controller_KW3::prison() {
    GameManager_KW3& gm = *GameManager_KW3::instance;
    prisons->setActive(false);
    // Moved before gm.jeep is shown below, so the jeep comes into view at the hand-over point.
    transform().setPosition(position->position());
    need(gm.mainCamera->getComponent<Camera>(), "Camera on mainCamera").setEnabled(true);
    gm.drvCanvas->setActive(true);
    gm.jeep->setActive(true);
    gm.timeCheck = true;
    gm.gamePlayButtons->setActive(true);
    gm.map->setLocalScale({0.7f, 0.7f, 1.0f});
}

}  // namespace cb::game
