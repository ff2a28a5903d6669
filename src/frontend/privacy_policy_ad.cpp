/*
 * Opening hides the banner and deactivates the icon ad; closing requests the smart banner and
 * reactivates the icon, which needs no facade.
 */
#include "frontend/privacy_policy_ad.hpp"

#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(PrivacyPolicyAd, Component) {}

void PrivacyPolicyAd::onActivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->HideBanner();
    runIconAdDeactivation(engine());
}

void PrivacyPolicyAd::onDeactivate() {
    if (PlexoAds* ads = PlexoAds::Instance()) ads->ShowSmartBanner();
    runIconAdActivation(engine());
}

}  // namespace cb::game
