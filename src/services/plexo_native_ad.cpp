/*
 * Ties a native ad to its object's active state. Showing passes the object as the panel, hiding
 * passes nothing, and a null facade skips either request.
 */
#include "services/plexo_native_ad.hpp"

#include "platform/core/log.hpp"
#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(PlexoNativeAd, Component) {}

void PlexoNativeAd::onActivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->ShowNativeAd(object());
    log::info("PlexoNativeAd activated");
}

void PlexoNativeAd::onDeactivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->HideNativeAd();
    log::info("PlexoNativeAd deactivated");
}

}  // namespace cb::game
