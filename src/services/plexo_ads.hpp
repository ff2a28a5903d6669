#pragma once
// The ads facade: the game's single entry to the ad-mediation SDK. Every ad the game shows and both
// store links go through here; SDK failures are caught and logged, callers never see them.
#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb {
class AdMediationSdk;
}  // namespace cb

namespace cb::game {

class PlexoAds : public Component {
    CB_CLASS(PlexoAds)
    // The registered facade; reads empty once its object is gone.
    static inline Handle<PlexoAds> _instance;
    bool userConsent = false;    // passed to the SDK once, at initialisation
    std::int32_t SceneIndex = 0;  // the placement index: the active scene's build index

    // The registered facade, else the first one in the loaded scenes (possibly none). A failing
    // look-up gives a facade that belongs to no scene object, so this never fails.
    static PlexoAds* Instance();

    void ShowSmartBanner();
    void ShowBigBannerTopLeft();
    void ShowBigBannerTopRight();
    void HideBanner();
    void ShowInterstitial();
    void ShowAdIcon(Handle<SceneObject> adIcon);
    void HideAdIcon(Handle<SceneObject> adIcon);
    void MoreAppsShowAdIcon(Handle<SceneObject> adIcon, std::int32_t SceneIndex);
    void MoreAppsHideAdIcon(Handle<SceneObject> adIcon, std::int32_t SceneIndex);
    void ShowNativeAd(Handle<SceneObject> nativePanel);
    void HideNativeAd();
    void RateUs();
    void MoreApps();
    void ShowRewardedVideo();
    void LoadRewardedVideo();
    // Not guarded: a failure reaches the caller.
    bool IsRewardedVideoAvailable();
    void GetSceneIndex();
    void initializeAds();

    // SDK notification handlers; the game subscribes none of them.
    void onRewardedVideoCompleted();
    void onAdsInitialization();
    void onInterstitialAdShown();
    void onInterstitialAdClicked();
    void onVideoAdShown();
    void onVideoAdClicked();
    void onRewardedVideoAdShown();
    void onRewardedVideoAdCompleted();
    void onRewardedVideoAdClick();
    void onPopupAdShown();
    void onNativeAdLoaded();
    void onNativeAdFailedToLoad();

    void onCreate() override;
    void onFirstFrame() override;

private:
    Engine& host() const;  // detached facades use the running engine
    AdMediationSdk& sdk() const;
    void refresh();
    template <class F> void guarded(F&& body);
    bool detached_ = false;
};

}  // namespace cb::game
