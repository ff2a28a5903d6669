#include "frontend/back_to_main_menu_ad.hpp"

#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(BackToMainMenuAd, Component) {
    t.property("isBack", [](const BackToMainMenuAd&) { return BackToMainMenuAd::isBack; },
               [](BackToMainMenuAd&, bool v) { BackToMainMenuAd::isBack = v; });
}

// The first arrival at the menu in a run gets no interstitial; every later one does.
void BackToMainMenuAd::onActivate() {
    PlexoAds* ads = PlexoAds::Instance();
    if (ads && isBack) ads->ShowInterstitial();
    if (ads) ads->ShowSmartBanner();
    isBack = true;
}

}  // namespace cb::game
