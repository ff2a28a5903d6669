/*
 * Swaps the ads as the panel opens and closes. Opening takes the icon ad down before deciding on
 * the big banner; closing brings the smart banner and the icon back.
 */
#include "frontend/story_panel_ads.hpp"

#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(StoryPanelAds, Component) { t.field("BigBannerPostion", &StoryPanelAds::BigBannerPostion); }

void StoryPanelAds::onActivate() {
    runIconAdDeactivation(engine());
    // The icon ad is already off here, native ad or not.
    if (nativeAdShown(engine())) return;
    if (PlexoAds* ads = PlexoAds::Instance()) showBigBannerByCorner(*ads, BigBannerPostion == BannerPostion2::TopRight);
}

void StoryPanelAds::onDeactivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->ShowSmartBanner();
    runIconAdActivation(engine());
    log::info("PanelAds deactivated");
}

void StoryPanelAds::onDestroy() {
    runIconAdDeactivation(engine());
    log::info("PanelAds destroyed");
}

}  // namespace cb::game
