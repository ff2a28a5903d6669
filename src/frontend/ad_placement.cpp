#include "frontend/ad_placement.hpp"

#include "services/plexo_ads.hpp"
#include "services/plexo_icon_ad.hpp"
#include "services/plexo_native_ad.hpp"

namespace cb::game {

void showBigBannerByCorner(PlexoAds& ads, bool topRight) {
    if (topRight)
        ads.ShowBigBannerTopRight();
    else
        ads.ShowBigBannerTopLeft();
}

void runIconAdActivation(const Engine& engine) {
    if (PlexoIconAd* icon = findShownAd<PlexoIconAd>(engine)) icon->onActivate();
}

void runIconAdDeactivation(const Engine& engine) {
    if (PlexoIconAd* icon = findShownAd<PlexoIconAd>(engine)) icon->onDeactivate();
}

bool nativeAdShown(const Engine& engine) { return findShownAd<PlexoNativeAd>(engine) != nullptr; }

}  // namespace cb::game
