/*
 * Ties an icon ad to its object's active state through the ads facade; when Instance() gives null,
 * the request is skipped and only the log line remains.
 */
#include "services/plexo_icon_ad.hpp"

#include "platform/core/log.hpp"
#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(PlexoIconAd, Component) {}

void PlexoIconAd::onActivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->ShowAdIcon(object());
    log::info("PlexoIconAd activated");
}

void PlexoIconAd::onDeactivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->HideAdIcon(object());
    log::info("PlexoIconAd deactivated");
}

}  // namespace cb::game
