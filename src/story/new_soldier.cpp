/*
 * Plays the soldier's part in the opening through a trigger contact and operations that can be
 * called by name. stopAnim() reads the stored level and schedules the rest: pos() for levels 3 and
 * 8, pos1() and then storyEnds() for 4 and 9, and nothing for other levels. storyEnds() passes
 * control to the jeep through the shared GameManager_KW3.
 */
#include "story/new_soldier.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/refs.hpp"
#include "platform/render/camera.hpp"
#include "story/pose_copy.hpp"
#include "story/story_steps.hpp"
#include "vehicles/controller_kw3.hpp"

namespace cb::game {

CB_REGISTER(NewSoldier, Component) {
    t.field("RR_Door", &NewSoldier::RR_Door);
    t.field("prison", &NewSoldier::prison);
    t.field("soldiersit", &NewSoldier::soldiersit);
    t.field("prisonPosition", &NewSoldier::prisonPosition);
    t.field("prisonLevel4", &NewSoldier::prisonLevel4);
    t.field("Level4", &NewSoldier::Level4);
    t.field("prisonPosLevel4", &NewSoldier::prisonPosLevel4);
    t.field("jeepPosLevel4", &NewSoldier::jeepPosLevel4);
    t.op("RRDoor", &NewSoldier::RRDoor);
    t.op("stopAnim", &NewSoldier::stopAnim);
    t.op("pos", &NewSoldier::pos);
    t.op("pos1", &NewSoldier::pos1);
    t.op("storyEnds", &NewSoldier::storyEnds);
}

void NewSoldier::onTriggerBegin(const Contact& c) {
    if (c.otherObject().tag() != "soldiertrigger1") return;
    soldiersit->setActive(true);
    object().setActive(false);
}

void NewSoldier::RRDoor() { switchOnAnimation(*RR_Door); }

void NewSoldier::stopAnim() {
    // The level decides the branch now; the delayed calls then run whatever happens.
    const std::int32_t level = engine().prefs().getInt(progress::kCurrentLevel);
    if (level == 3 || level == 8) {
        playState(object(), "Idle3");
        switchOnAnimation(*prison);
        // The call is made by name, so this string and the two below have to match the operations
        // registered above.
        callLater("pos", 0.7);
    } else if (level == 4 || level == 9) {
        // The pose is copied at 0.4 seconds, 0.6 before storyEnds() switches the opening set off
        // at 1.0.
        callLater("pos1", 0.4);
        callLater("storyEnds", 1.0);
        FollowCamera& cam = *Controller_KW3::instance->cam;
        cam.distance = 11.0f;
        cam.height = 3.0f;
        playState(object(), "Idle3");
        switchOnAnimation(*prisonLevel4);
    }
}

void NewSoldier::pos() { copyPose(*prisonPosition, *prison); }

void NewSoldier::pos1() { copyPose(*prisonPosLevel4, *prisonLevel4); }

void NewSoldier::storyEnds() {
    GameManager_KW3& gm = *GameManager_KW3::instance;
    gm.samarin->setActive(false);
    // The jeep is placed while still to be activated below, so it appears already at its marker.
    Transform& jeep = gm.jeep->transform();
    jeep.setPosition(jeepPosLevel4->position());
    jeep.setRotation(jeepPosLevel4->rotation());
    Level4->setActive(false);
    gm.jeep->setActive(true);
    need(gm.mainCamera->getComponent<Camera>(), "Camera on mainCamera").setEnabled(true);
    gm.timeCheck = true;
    gm.drvCanvas->setActive(true);
    gm.gamePlayButtons->setActive(true);
    gm.map->setLocalScale({0.7f, 0.7f, 1.0f});
}

}  // namespace cb::game
