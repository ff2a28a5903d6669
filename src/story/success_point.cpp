/*
 * Filters contacts by tag, logs a match and calls the game manager's Success; no state is kept
 * between contacts.
 */
#include "story/success_point.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/log.hpp"

namespace cb::game {

CB_REGISTER(successPoint, Component) {}

void successPoint::onTriggerBegin(const Contact& c) {
    if (c.otherObject().tag() != "Level3") return;
    log::info("success");
    GameManager_KW3::instance->Success();
}

}  // namespace cb::game
