/*
 * Gives the ad components their common steps: picking a banner corner, running the handlers of the
 * icon ad found on screen, and wiring a button to a method of the ads facade.
 */
#include "frontend/ad_placement.hpp"

#include "platform/core/log.hpp"
#include "platform/core/refs.hpp"
#include "platform/ui/button.hpp"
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

// Does nothing when no icon ad sits on an active object.
void runIconAdActivation(const Engine& engine) {
    if (PlexoIconAd* icon = findShownAd<PlexoIconAd>(engine)) icon->onActivate();
}

void runIconAdDeactivation(const Engine& engine) {
    if (PlexoIconAd* icon = findShownAd<PlexoIconAd>(engine)) icon->onDeactivate();
}

bool nativeAdShown(const Engine& engine) { return findShownAd<PlexoNativeAd>(engine) != nullptr; }

void linkButtonToFacade(Component& owner, Handle<Button>& field, void (PlexoAds::*link)(), std::string_view who,
                        std::string_view buttonName) {
    field = owner.object().getComponent<Button>();
    // The temporary message string lives until the end of this full expression, so its c_str()
    // stays valid during the call.
    Button& button = need(field.get(), ("Button of the " + std::string(buttonName)).c_str());
    PlexoAds* ads = PlexoAds::Instance();
    if (!ads) {
        log::warning(std::string(who) + ": no ads facade, so the " + std::string(buttonName) + " opens no link");
        return;
    }
    // Holds the facade by handle and doesn't look up Instance() again at click time.
    button.addHandler([facade = Handle<PlexoAds>(ads), link] { ((*facade).*link)(); });
}

}  // namespace cb::game
