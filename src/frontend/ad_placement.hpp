#pragma once
// What the ad components share: their banner corners, the look-up of the screen's icon and native
// ads, and the store-link buttons.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/reflection.hpp"

namespace cb {
class Button;
}  // namespace cb

namespace cb::game {

enum class BannerPostion { TopLeft = 0, TopRight = 1 };
enum class BannerPostion2 { TopLeft = 0, TopRight = 1 };

class PlexoAds;

// The first live component of that type on an active object of the loaded scenes. A hidden icon
// or native ad is not on the screen, so the panels leave it alone.
template <class T> T* findShownAd(const Engine& engine) {
    T* found = nullptr;
    engine.forEachObject([&](SceneObject& o) {
        if (found || o.markedForDestroy() || !o.activeInHierarchy()) return;
        found = o.getComponent<T>();
    });
    return found;
}

// ShowBigBannerTopRight for TopRight, else ShowBigBannerTopLeft.
void showBigBannerByCorner(PlexoAds& ads, bool topRight);
// The icon ad's own activation or deactivation handler, without touching its object's flag.
void runIconAdActivation(const Engine& engine);
void runIconAdDeactivation(const Engine& engine);
bool nativeAdShown(const Engine& engine);

// Takes the button on `owner`'s object into `field` and adds a click handler that runs `link` on
// the facade of this moment. With no facade the button gets no handler, and `who` logs why.
void linkButtonToFacade(Component& owner, Handle<Button>& field, void (PlexoAds::*link)(), std::string_view who,
                        std::string_view buttonName);

}  // namespace cb::game

template <> struct cb::EnumNames<cb::game::BannerPostion> {
    static std::vector<std::string> names() { return {"TopLeft", "TopRight"}; }
};
template <> struct cb::EnumNames<cb::game::BannerPostion2> {
    static std::vector<std::string> names() { return {"TopLeft", "TopRight"}; }
};
