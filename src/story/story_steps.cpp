/*
 * Gives the story components one place for starting animations, stopping walkers, swapping figures
 * and handing the vehicle back. Component lookups happen at the call and go through need() with a
 * text naming what was expected. No state is kept here; the hand-over works on GameManager_KW3's
 * instance.
 */
#include "story/story_steps.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/core/refs.hpp"
#include "platform/packages/waypoint_mover.hpp"
#include "platform/render/camera.hpp"

namespace cb::game {

void switchOnAnimation(SceneObject& o) {
    need(o.getComponent<AnimationController>(), "AnimationController on a story object").setEnabled(true);
}

void playState(SceneObject& o, std::string_view state) {
    need(o.getComponent<AnimationController>(), "AnimationController on a story figure").play(state, 0, 1.0f);
}

void pauseMover(SceneObject& o) { need(o.getComponent<WaypointMover>(), "WaypointMover on a story figure").pause(); }

void handDrivingBack() {
    GameManager_KW3& gm = *GameManager_KW3::instance;
    need(gm.mainCamera->getComponent<Camera>(), "Camera on mainCamera").setEnabled(true);
    gm.drvCanvas->setActive(true);
    gm.timeCheck = true;
    gm.gamePlayButtons->setActive(true);
    gm.map->setLocalScale({0.7f, 0.7f, 1.0f});
}

// Names are compared whole: with "PrisonSitPoint" as `sitName`, touching "PrisonSitPoint1" does
// not match it, which lets several prisoners have numbered markers of their own.
SitStand sitOrStand(SceneObject& self, const SceneObject& other, std::string_view sitName, std::string_view standName,
                    const SitStandFigures& f) {
    const std::string& name = other.name();
    if (name == sitName) {
        self.setActive(false);
        f.dummy->setActive(true);
        return SitStand::Sat;
    }
    if (name != standName) return SitStand::None;
    self.setActive(false);
    f.dummy1->setActive(true);
    // The door is used at the stand point only; the sit branch has returned before this.
    switchOnAnimation(*f.door);
    return SitStand::Stood;
}

}  // namespace cb::game
