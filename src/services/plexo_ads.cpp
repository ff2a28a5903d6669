/*
 * Turns ad requests into calls on the mediation SDK, which sdk() looks up anew each time through
 * host(). Apart from the availability query, requests run inside guarded(), so an exception ends
 * in the log and the game carries on. Requests tied to the current screen call refresh() first,
 * which stores the active scene's index in the shared SceneIndex and passes it on as the
 * placement. Instance() finds or makes the facade, onCreate() keeps a single one registered, and
 * onFirstFrame() sets SceneIndex before initialising the SDK.
 */
#include "services/plexo_ads.hpp"

#include <exception>

#include "platform/core/engine.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/system/application.hpp"

namespace cb::game {

CB_REGISTER(PlexoAds, Component) {
    t.property("_instance", [](const PlexoAds&) { return PlexoAds::_instance; }, nullptr);
    // Reading this property runs the whole look-up, so it can register a facade as a side effect,
    // while "_instance" only reports what is registered already.
    t.property("Instance", [](const PlexoAds&) { return Handle<PlexoAds>(PlexoAds::Instance()); }, nullptr);
    t.field("userConsent", &PlexoAds::userConsent);
    t.field("SceneIndex", &PlexoAds::SceneIndex);
    t.op("ShowSmartBanner", &PlexoAds::ShowSmartBanner);
    t.op("ShowBigBannerTopLeft", &PlexoAds::ShowBigBannerTopLeft);
    t.op("ShowBigBannerTopRight", &PlexoAds::ShowBigBannerTopRight);
    t.op("HideBanner", &PlexoAds::HideBanner);
    t.op("ShowInterstitial", &PlexoAds::ShowInterstitial);
    t.op("ShowAdIcon", &PlexoAds::ShowAdIcon);
    t.op("HideAdIcon", &PlexoAds::HideAdIcon);
    t.op("MoreAppsShowAdIcon", &PlexoAds::MoreAppsShowAdIcon);
    t.op("MoreAppsHideAdIcon", &PlexoAds::MoreAppsHideAdIcon);
    t.op("ShowNativeAd", &PlexoAds::ShowNativeAd);
    t.op("HideNativeAd", &PlexoAds::HideNativeAd);
    t.op("RateUs", &PlexoAds::RateUs);
    t.op("MoreApps", &PlexoAds::MoreApps);
    t.op("ShowRewardedVideo", &PlexoAds::ShowRewardedVideo);
    t.op("LoadRewardedVideo", &PlexoAds::LoadRewardedVideo);
    t.op("IsRewardedVideoAvailable", &PlexoAds::IsRewardedVideoAvailable);
    t.op("GetSceneIndex", &PlexoAds::GetSceneIndex);
    t.op("initializeAds", &PlexoAds::initializeAds);
    t.op("onRewardedVideoCompleted", &PlexoAds::onRewardedVideoCompleted);
    t.op("onAdsInitialization", &PlexoAds::onAdsInitialization);
    t.op("onInterstitialAdShown", &PlexoAds::onInterstitialAdShown);
    t.op("onInterstitialAdClicked", &PlexoAds::onInterstitialAdClicked);
    t.op("onVideoAdShown", &PlexoAds::onVideoAdShown);
    t.op("onVideoAdClicked", &PlexoAds::onVideoAdClicked);
    t.op("onRewardedVideoAdShown", &PlexoAds::onRewardedVideoAdShown);
    t.op("onRewardedVideoAdCompleted", &PlexoAds::onRewardedVideoAdCompleted);
    t.op("onRewardedVideoAdClick", &PlexoAds::onRewardedVideoAdClick);
    t.op("onPopupAdShown", &PlexoAds::onPopupAdShown);
    t.op("onNativeAdLoaded", &PlexoAds::onNativeAdLoaded);
    t.op("onNativeAdFailedToLoad", &PlexoAds::onNativeAdFailedToLoad);
}

namespace {
// Made once and never freed: it belongs to no scene, so nothing else would end it.
PlexoAds& detachedFacade() {
    // Built on the first call alone, so repeated look-up failures share one object and whatever
    // its fields hold.
    static PlexoAds* facade = new PlexoAds;
    return *facade;
}
}  // namespace

// A live registered facade is returned without a search. A search that finds nothing is not a
// failure: it returns null, makes no detached facade and is repeated on the next call, so callers
// test the pointer.
PlexoAds* PlexoAds::Instance() {
    if (PlexoAds* live = _instance.get()) return live;
    try {
        Engine* engine = Engine::current();
        // Caught just below, so having no engine takes the same route as a search that throws.
        if (!engine) throw MissingReference("no running engine to look for an ads facade in");
        _instance = engine->findComponent<PlexoAds>();
    } catch (const std::exception& e) {
        log::warning(e.what());
        PlexoAds& facade = detachedFacade();
        // Set before the facade is handed out: without it host() would ask for the engine of a
        // component that has no scene object.
        facade.detached_ = true;
        _instance = &facade;
    }
    return _instance.get();
}

// A detached facade asks for the running engine on every call instead of keeping one, so it starts
// to work as soon as an engine exists.
Engine& PlexoAds::host() const {
    if (!detached_) return engine();
    if (Engine* e = Engine::current()) return *e;
    throw MissingReference("no running engine for the ads facade");
}

// A missing SDK counts as a failure of the operation that needed it.
AdMediationSdk& PlexoAds::sdk() const { return host().service<AdMediationSdk>(); }

// Throws through host() when a detached facade finds no engine. GetSceneIndex() and
// IsRewardedVideoAvailable() call it outside guarded(), so there the exception reaches the caller.
void PlexoAds::refresh() { SceneIndex = host().activeSceneIndex(); }

// Runs the body at once and abandons it at the first exception: in ShowSmartBanner() a
// hideBanner() that throws means showBanner() is not tried. The second handler takes whatever does
// not derive from std::exception.
template <class F> void PlexoAds::guarded(F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        log::error(e.what());
    } catch (...) {
        log::error("ads: unknown failure");
    }
}

// If Instance() has already found and registered this very facade, neither branch applies and it
// simply stays.
void PlexoAds::onCreate() {
    if (!_instance) {
        _instance = this;
    } else if (_instance.get() != this) {
        // The first facade stays; a later scene's own copy goes with its object.
        engine().destroy(object());
    }
}

void PlexoAds::onFirstFrame() {
    log::info("Ads SDK initialised");
    // Has to come before initializeAds(), which loads the rewarded video for SceneIndex without
    // refreshing it.
    refresh();
    initializeAds();
}

// The SDK is initialised before anything is loaded from it, and if that throws, the load and the
// hide are skipped. HideBanner() carries its own guard, so a failure in it is logged there. A
// later change of userConsent reaches the SDK only if this runs again.
void PlexoAds::initializeAds() {
    guarded([&] {
        AdMediationSdk& ads = sdk();
        ads.initialize(userConsent);
        ads.loadRewardedVideo(SceneIndex);
        HideBanner();
    });
}

// The old banner is taken down before the new one is requested. With build index 3 active,
// refresh() sets SceneIndex to 3 and the request is showBanner(3).
void PlexoAds::ShowSmartBanner() {
    guarded([&] {
        refresh();
        sdk().hideBanner();
        log::info("ShowSmartBanner");
        sdk().showBanner(SceneIndex);
    });
}

// The big banners have fixed placements whatever the screen: 1 top left, 0 top right.
void PlexoAds::ShowBigBannerTopLeft() {
    // No refresh() here or in the top-right variant: the placement is a constant, so SceneIndex
    // keeps its last value.
    guarded([&] {
        sdk().hideBanner();
        log::info("ShowBigBannerTopLeft");
        sdk().showBanner(1);
    });
}

void PlexoAds::ShowBigBannerTopRight() {
    guarded([&] {
        sdk().hideBanner();
        log::info("ShowBigBannerTopRight");
        sdk().showBanner(0);
    });
}

void PlexoAds::HideBanner() {
    guarded([&] {
        log::info("HideBanner");
        sdk().hideBanner();
    });
}

void PlexoAds::ShowInterstitial() {
    guarded([&] {
        refresh();
        log::info("ShowInterstitial");
        sdk().showInterstitial(SceneIndex);
    });
}

// The handle is dereferenced inside the guarded body, so an exception raised there is logged like
// one from the SDK.
void PlexoAds::ShowAdIcon(Handle<SceneObject> adIcon) {
    guarded([&] {
        refresh();
        log::info("ShowAdIcon");
        sdk().showIconAd(*adIcon, SceneIndex);
    });
}

// The index is read again here, so it matches the one ShowAdIcon() used as long as the same scene
// is active.
void PlexoAds::HideAdIcon(Handle<SceneObject> adIcon) {
    guarded([&] {
        refresh();
        log::info("HideAdIcon");
        sdk().destroyIconAd(*adIcon, SceneIndex);
    });
}

// The caller's index, and SceneIndex is left alone.
void PlexoAds::MoreAppsShowAdIcon(Handle<SceneObject> adIcon, std::int32_t index) {
    guarded([&] {
        log::info("MoreAppsShowAdIcon");
        sdk().showIconAd(*adIcon, index);
    });
}

// Nothing here remembers the index given to MoreAppsShowAdIcon(), so the caller has to supply it
// again.
void PlexoAds::MoreAppsHideAdIcon(Handle<SceneObject> adIcon, std::int32_t index) {
    guarded([&] {
        log::info("MoreAppsHideAdIcon");
        sdk().destroyIconAd(*adIcon, index);
    });
}

void PlexoAds::ShowNativeAd(Handle<SceneObject> nativePanel) {
    guarded([&] {
        refresh();
        log::info("ShowNativeAd");
        sdk().showNativeAd(*nativePanel, SceneIndex);
    });
}

// Takes no panel: the SDK is told only the scene index.
void PlexoAds::HideNativeAd() {
    guarded([&] {
        refresh();
        log::info("HideNativeAd");
        sdk().hideNativeAd(SceneIndex);
    });
}

// Links go only through the application's open-link service, which takes http and https alone.
void PlexoAds::RateUs() {
    guarded([&] {
        // The link is fetched first, so if that throws nothing is opened. The log line comes last
        // and therefore means openLink() returned; in MoreApps() it comes first and marks only the
        // attempt.
        const std::string link = sdk().rateLink();
        host().service<Application>().openLink(link);
        log::info("RateUs");
    });
}

void PlexoAds::MoreApps() {
    guarded([&] {
        log::info("MoreApps");
        const std::string link = sdk().moreGamesLink();
        host().service<Application>().openLink(link);
    });
}

void PlexoAds::ShowRewardedVideo() {
    guarded([&] {
        refresh();
        log::info("ShowRewardedVideo");
        sdk().showRewardedVideo(SceneIndex);
    });
}

// Logs the show text too: the two have always shared it.
void PlexoAds::LoadRewardedVideo() {
    guarded([&] {
        refresh();
        log::info("ShowRewardedVideo");
        sdk().loadRewardedVideo(SceneIndex);
    });
}

// guarded() hands back no value, so this query runs without it.
bool PlexoAds::IsRewardedVideoAvailable() {
    refresh();
    log::info("IsRewardedVideoAvailable");
    return sdk().isRewardedVideoAvailable(SceneIndex);
}

// Returns nothing despite its name; the result is left in SceneIndex for the caller to read.
void PlexoAds::GetSceneIndex() { refresh(); }

// This handler and the ones below only log. They change no field and make no SDK call.
void PlexoAds::onRewardedVideoCompleted() { log::info("onRewardedVideoCompleted"); }
void PlexoAds::onAdsInitialization() { log::info("onAdsInitialization"); }
void PlexoAds::onInterstitialAdShown() { log::info("Native Callabcks onInterstitialAdShown"); }
void PlexoAds::onInterstitialAdClicked() { log::info("Native Callabcks onInterstitialAdClicked"); }
void PlexoAds::onVideoAdShown() { log::info("Native Callabcks onVideoAdShown"); }
void PlexoAds::onVideoAdClicked() { log::info("Native Callabcks onVideoAdClicked"); }
void PlexoAds::onRewardedVideoAdShown() { log::info("Native Callabcks onRewardedVideoAdShown"); }

// The reward step would re-enable the prize-wheel's exchange and free-turn buttons; this build
// has no prize-wheel screens, so it finds nothing to enable.
void PlexoAds::onRewardedVideoAdCompleted() { log::info("Native Callabcks onRewardedVideoAdCompleted"); }

void PlexoAds::onRewardedVideoAdClick() { log::info("Native Callabcks onRewardedVideoAdClick"); }
void PlexoAds::onPopupAdShown() { log::info("Native Callabcks onPopupAdShown"); }
void PlexoAds::onNativeAdLoaded() { log::info("Native Callabcks onNativeAdLoaded"); }
void PlexoAds::onNativeAdFailedToLoad() { log::info("Native Callabcks onNativeAdFailedToLoad"); }

}  // namespace cb::game
