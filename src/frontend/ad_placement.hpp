#pragma once
// What the ad panel components share: their banner corners and the look-up of the screen's icon
// and native ads.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/reflection.hpp"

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

}  // namespace cb::game

template <> struct cb::EnumNames<cb::game::BannerPostion> {
    static std::vector<std::string> names() { return {"TopLeft", "TopRight"}; }
};
template <> struct cb::EnumNames<cb::game::BannerPostion2> {
    static std::vector<std::string> names() { return {"TopLeft", "TopRight"}; }
};
