/*
 * On the first frame, hands its button to the shared link helper with MoreApps as the click
 * action.
 */
#include "frontend/more_games.hpp"

#include "frontend/ad_placement.hpp"
#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(MoreGames, Component) { t.field("MoreAppsButton", &MoreGames::MoreAppsButton); }

void MoreGames::onFirstFrame() {
    linkButtonToFacade(*this, MoreAppsButton, &PlexoAds::MoreApps, "MoreGames", "more-games button");
}

}  // namespace cb::game
