/*
 * Answers two trigger tags. One only retunes the prison camera; the other swaps the opening's
 * objects for the plane, camera, canvas and buttons held by the shared GameManager_KW3, so that
 * instance must exist by then.
 */
#include "story/ms8_prision.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/refs.hpp"
#include "platform/packages/target_follower.hpp"

namespace cb::game {

CB_REGISTER(MS8_Prision, Component) {
    t.field("prisonCamera", &MS8_Prision::prisonCamera);
    t.field("prison", &MS8_Prision::prison);
    t.field("set1", &MS8_Prision::set1);
    t.field("helicopter", &MS8_Prision::helicopter);
    t.field("dummies", &MS8_Prision::dummies);
}

void MS8_Prision::onTriggerBegin(const Contact& c) {
    const std::string& tag = c.otherObject().tag();
    if (tag == "cameraSetting") {
        // Only the vertical part of the offset changes; x and z stay as they were.
        need(prisonCamera->getComponent<TargetFollower>(), "TargetFollower on prisonCamera").offset.y = 1.5f;
    } else if (tag == "MS8_Prison_1") {
        GameManager_KW3& gm = *GameManager_KW3::instance;
        prison->setActive(true);
        set1->setActive(false);
        gm.plane->setActive(true);
        helicopter->setActive(false);
        prisonCamera->setActive(false);
        gm.HeliCamera->setActive(true);
        gm.planCanvas->setActive(true);
        dummies->setActive(false);
        gm.gamePlayButtons->setActive(true);
        // Set last, after the plane, its camera and the buttons have been switched on.
        gm.timeCheck = true;
    }
}

}  // namespace cb::game
