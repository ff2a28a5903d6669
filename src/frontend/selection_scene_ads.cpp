/*
 * Requests both ads in turn on each activation, and does nothing without a facade.
 */
#include "frontend/selection_scene_ads.hpp"

#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(SelectionSceneAds, Component) {}

void SelectionSceneAds::onActivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) {
        ads->ShowInterstitial();
        ads->ShowSmartBanner();
    }
}

}  // namespace cb::game
