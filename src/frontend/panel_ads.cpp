#include "frontend/panel_ads.hpp"

#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(PanelAds, Component) { t.field("BigBannerPostion", &PanelAds::BigBannerPostion); }

// The interstitial comes whether or not a native ad kept the big banner away.
void PanelAds::onActivate() {
    runIconAdDeactivation(engine());
    PlexoAds* ads = PlexoAds::Instance();
    if (ads && !nativeAdShown(engine())) showBigBannerByCorner(*ads, BigBannerPostion == BannerPostion::TopRight);
    if (ads) ads->ShowInterstitial();
}

void PanelAds::onDeactivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->ShowSmartBanner();
    runIconAdActivation(engine());
    log::info("PanelAds deactivated");
}

void PanelAds::onDestroy() {
    runIconAdDeactivation(engine());
    log::info("PanelAds destroyed");
}

}  // namespace cb::game
