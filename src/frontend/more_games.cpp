#include "frontend/more_games.hpp"

#include "levelflow/refs.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(MoreGames, Component) { t.field("MoreAppsButton", &MoreGames::MoreAppsButton); }

void MoreGames::onFirstFrame() {
    MoreAppsButton = object().getComponent<Button>();
    Button& button = need(MoreAppsButton.get(), "Button of the more-games button");
    PlexoAds* ads = PlexoAds::Instance();
    if (!ads) {
        log::warning("MoreGames: no ads facade, so the more-games button opens no link");
        return;
    }
    button.addHandler([facade = Handle<PlexoAds>(ads)] { facade->MoreApps(); });
}

}  // namespace cb::game
