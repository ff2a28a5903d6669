#include "frontend/rate_us.hpp"

#include "levelflow/refs.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(RateUS, Component) { t.field("RateUSButton", &RateUS::RateUSButton); }

// The facade of this moment is the one the handler keeps.
void RateUS::onFirstFrame() {
    RateUSButton = object().getComponent<Button>();
    Button& button = need(RateUSButton.get(), "Button of the rate button");
    PlexoAds* ads = PlexoAds::Instance();
    if (!ads) {
        log::warning("RateUS: no ads facade, so the rate button opens no link");
        return;
    }
    button.addHandler([facade = Handle<PlexoAds>(ads)] { facade->RateUs(); });
}

}  // namespace cb::game
