/*
 * Passes its object and placement index to the ads facade on activation and again on deactivation,
 * so both requests name the same icon; without a facade it only logs.
 */
#include "frontend/more_apps_ad_icon.hpp"

#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(MoreAppsAdIcon, Component) { t.field("sceneIndex", &MoreAppsAdIcon::sceneIndex); }

void MoreAppsAdIcon::onActivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->MoreAppsShowAdIcon(object(), sceneIndex);
    log::info("MoreAppsAdIcon activated");
}

void MoreAppsAdIcon::onDeactivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->MoreAppsHideAdIcon(object(), sceneIndex);
    log::info("MoreAppsAdIcon deactivated");
}

}  // namespace cb::game
