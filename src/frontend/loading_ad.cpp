#include "frontend/loading_ad.hpp"

#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(LoadingAd, Component) { t.field("BigBannerPostion", &LoadingAd::BigBannerPostion); }

// No native-ad test: the loading screen always gets its big banner.
void LoadingAd::onActivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) showBigBannerByCorner(*ads, BigBannerPostion == BannerPostion::TopRight);
    runIconAdDeactivation(engine());
}

// Merely hidden, the screen leaves its banner up; it goes when the screen goes.
void LoadingAd::onDestroy() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->HideBanner();
}

}  // namespace cb::game
