/*
 * Writes gameid to the "GameId" preference, which AdsConsentFirstController reads when building
 * picture locations.
 */
#include "startup/game_id.hpp"

#include "platform/core/engine.hpp"

namespace cb::game {

CB_REGISTER(GameId, Component) { t.field("gameid", &GameId::gameid); }

void GameId::onCreate() {
    log::info(gameid);
    engine().prefs().setText("GameId", gameid);
}

}  // namespace cb::game
