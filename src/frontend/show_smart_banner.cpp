/*
 * Asks the ad service for the smart banner on activation, if it exists.
 */
#include "frontend/show_smart_banner.hpp"

#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(ShowSmartBanner, Component) {}

void ShowSmartBanner::onActivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->ShowSmartBanner();
}

}  // namespace cb::game
