/*
 * Drives the ad facade and compares the calls that reach the fixture's recording SDK, as short
 * texts in order. The facade is reached through a static instance, which is set up as a scene
 * starts and decides which of several copies survives. Most placements come from the index of the
 * active scene, so tests build a scene list and load a chosen entry. Other tests let the SDK fail,
 * leave it out, or run with no engine at all, and expect logged errors. Call list and log capture
 * are emptied after setup so that only the calls under test are compared.
 */
#include <algorithm>

#include "platform/core/keep_across_loads.hpp"
#include "platform/core/scene.hpp"
#include "platform/ui/button.hpp"
#include "services/plexo_ads.hpp"
#include "support/engine_fixture.hpp"

namespace {

using cb::game::PlexoAds;
using Calls = std::vector<std::string>;

struct PlexoAdsTest : cbtest::EngineFixture {
    // A build list of four scenes, each with a facade; `index` is loaded and past its first frame.
    PlexoAds& facadeInScene(int index) {
        // Scenes are numbered in the order they are added, so S0 to S3 get indexes 0 to 3 and
        // loading index 3 makes 3 the expected placement.
        for (int k = 0; k < 4; ++k)
            engine.addScene(std::string("S").append(std::to_string(k)), [](cb::Scene& s) { s.createObject("Ads").addComponent<PlexoAds>(); });
        engine.loadScene(index);
        engine.applySceneSwitch();
        frames(1);
        // The first frame has already made the initialisation calls and log lines; they are
        // dropped here so that tests can compare complete lists.
        ads->clearCalls();
        cb::Logger::instance().clearCapture();
        return *PlexoAds::Instance();
    }
};

TEST_F(PlexoAdsTest, FirstFrameInitialisesWithConsentLoadsTheRewardedVideoAndHidesTheBanner) {
    // The consent flag is set while the scene is built, because the first frame already passes it
    // to the SDK. The rewarded video uses placement 0, the index of the only scene.
    start([](cb::Scene& s) { s.createObject("Ads").addComponent<PlexoAds>().userConsent = true; });
    frames(1);
    EXPECT_EQ(ads->calls(), (Calls{"init consent=true", "load-rewarded 0", "hide-banner"}));
    EXPECT_TRUE(logged("HideBanner"));
}

TEST_F(PlexoAdsTest, PlacementIndexesFollowTheActiveSceneExceptBigBannersAndMoreAppsIcons) {
    PlexoAds& facade = facadeInScene(3);
    cb::SceneObject& icon = engine.activeScene()->createObject("Icon");

    // A banner call hides the current banner before it shows the next, which is why each one
    // leaves two entries.
    facade.ShowSmartBanner();
    EXPECT_EQ(ads->calls(), (Calls{"hide-banner", "show-banner 3"}));
    ads->clearCalls();
    // The big banners keep fixed placements, 0 for the right and 1 for the left, even though scene
    // 3 is active. The left one was shown last, so 1 is the banner left showing.
    facade.ShowBigBannerTopRight();
    facade.ShowBigBannerTopLeft();
    EXPECT_EQ(ads->calls(), (Calls{"hide-banner", "show-banner 0", "hide-banner", "show-banner 1"}));
    EXPECT_EQ(ads->bannerShowing(), 1);

    ads->clearCalls();
    cb::Logger::instance().clearCapture();
    facade.SceneIndex = 7;  // neither refreshed nor overwritten by the caller's index
    facade.MoreAppsShowAdIcon(icon, 5);
    EXPECT_EQ(facade.SceneIndex, 7);
    EXPECT_TRUE(ads->iconShowing(icon));
    facade.MoreAppsHideAdIcon(icon, 5);
    EXPECT_EQ(ads->calls(), (Calls{"show-icon 5", "destroy-icon 5"}));

    ads->clearCalls();
    // These calls read the active scene again before they use the index, so the 7 set above is
    // replaced by 3.
    facade.ShowInterstitial();
    facade.ShowAdIcon(icon);
    facade.LoadRewardedVideo();
    EXPECT_EQ(facade.SceneIndex, 3);
    EXPECT_EQ(ads->calls(), (Calls{"show-interstitial 3", "show-icon 3", "load-rewarded 3"}));
    EXPECT_EQ(logTexts(), (Calls{"MoreAppsShowAdIcon", "MoreAppsHideAdIcon", "ShowInterstitial", "ShowAdIcon",
                                 "ShowRewardedVideo"}));
}

TEST_F(PlexoAdsTest, EveryGuardedOperationLogsTheSdkFailureAndReturns) {
    PlexoAds& facade = facadeInScene(2);
    cb::SceneObject& icon = engine.activeScene()->createObject("Icon");
    // The name beside each call only labels a failed check. The calls capture facade and icon by
    // reference and so must run inside this test.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"ShowSmartBanner", [&] { facade.ShowSmartBanner(); }},
        {"ShowBigBannerTopLeft", [&] { facade.ShowBigBannerTopLeft(); }},
        {"ShowBigBannerTopRight", [&] { facade.ShowBigBannerTopRight(); }},
        {"HideBanner", [&] { facade.HideBanner(); }},
        {"ShowInterstitial", [&] { facade.ShowInterstitial(); }},
        {"ShowAdIcon", [&] { facade.ShowAdIcon(icon); }},
        {"HideAdIcon", [&] { facade.HideAdIcon(icon); }},
        {"MoreAppsShowAdIcon", [&] { facade.MoreAppsShowAdIcon(icon, 4); }},
        {"MoreAppsHideAdIcon", [&] { facade.MoreAppsHideAdIcon(icon, 4); }},
        {"ShowNativeAd", [&] { facade.ShowNativeAd(icon); }},
        {"HideNativeAd", [&] { facade.HideNativeAd(); }},
        {"RateUs", [&] { facade.RateUs(); }},
        {"MoreApps", [&] { facade.MoreApps(); }},
        {"ShowRewardedVideo", [&] { facade.ShowRewardedVideo(); }},
        {"LoadRewardedVideo", [&] { facade.LoadRewardedVideo(); }},
        {"initializeAds", [&] { facade.initializeAds(); }},
    };
    // Failure is switched on only now, so that the first frame could initialise the SDK and load
    // the rewarded video that the last check relies on.
    ads->setFailing(true);
    for (auto& [name, call] : operations) {
        cb::Logger::instance().clearCapture();
        EXPECT_NO_THROW(call()) << name;
        const auto errors = errorTexts();
        // One error for each operation, even where it makes two SDK calls: the first failure ends
        // it. A banner call that cannot hide does not go on to show.
        ASSERT_EQ(errors.size(), 1u) << name;
        EXPECT_NE(errors[0].find("ad SDK failure"), std::string::npos) << name << ": " << errors[0];
    }
    // RateUs and MoreApps were among the failing calls, and neither got as far as opening its
    // link.
    EXPECT_TRUE(app->openedLinks().empty());
    // The availability query is the one left unguarded.
    EXPECT_THROW(facade.IsRewardedVideoAvailable(), cb::AdSdkError);
    ads->setFailing(false);
    EXPECT_TRUE(facade.IsRewardedVideoAvailable());  // loaded for placement 2 at initialisation
}

TEST_F(PlexoAdsTest, AnEngineWithoutTheSdkCountsAsAFailure) {
    cb::Engine bare;
    bare.addScene("Bare", [](cb::Scene& s) { s.createObject("Ads").addComponent<PlexoAds>(); });
    bare.loadScene(0);
    bare.applySceneSwitch();
    // The new engine is stepped directly, because the fixture's helpers drive the fixture's own
    // engine. The logger is shared, so the error still shows up in the fixture's capture.
    bare.frame(kDt);
    const auto errors = errorTexts();
    ASSERT_EQ(errors.size(), 1u);  // from initializeAds, caught
    EXPECT_NE(errors[0].find("AdMediationSdk"), std::string::npos) << errors[0];
}

TEST_F(PlexoAdsTest, StoreLinksOpenThroughTheApplication) {
    PlexoAds& facade = facadeInScene(1);
    facade.RateUs();
    facade.MoreApps();
    EXPECT_EQ(app->openedLinks(), (Calls{ads->settings().rateLink, ads->settings().moreGamesLink}));
    // The application's line comes first: the link is opened before the facade logs its own name.
    EXPECT_EQ(logTexts().front(), "application: opening " + ads->settings().rateLink);
    EXPECT_TRUE(logged("RateUs"));
    EXPECT_TRUE(logged("MoreApps"));
}

struct RefusedLinkTest : cbtest::EngineFixture {
    // Static, because it runs to supply the base class's argument, before this object's own part
    // exists.
    static cb::AdSettings badLinks() {
        auto s = cb::AdSettings::defaults();
        s.rateLink = "file:///etc/passwd";
        // This text contains an http address but does not begin with it, so a check that merely
        // searched for http would let it through.
        s.moreGamesLink = "-o http://example.org";
        return s;
    }
    RefusedLinkTest() : EngineFixture({}, badLinks()) {}
};

TEST_F(RefusedLinkTest, LinksOtherThanHttpAreNotOpened) {
    start([](cb::Scene& s) { s.createObject("Ads").addComponent<PlexoAds>(); });
    frames(1);
    PlexoAds::Instance()->RateUs();
    PlexoAds::Instance()->MoreApps();
    EXPECT_TRUE(app->openedLinks().empty());
    // A refused link is not reported as an error, unlike an SDK failure.
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(PlexoAdsTest, ALaterScenesOwnFacadeGivesWayToTheKeptOne) {
    engine.addScene("First", [](cb::Scene& s) {
        cb::SceneObject& o = s.createObject("Ads");
        o.addComponent<PlexoAds>();
        o.addComponent<cb::KeepAcrossLoads>();
    });
    // The handle turns false once its object is destroyed, which lets the test see the duplicate
    // go. It is filled when the builder runs, at the scene switch.
    cb::Handle<cb::SceneObject> second;
    engine.addScene("Second", [&](cb::Scene& s) {
        second = &s.createObject("Ads");
        second->addComponent<PlexoAds>();
    });
    engine.loadScene("First");
    engine.applySceneSwitch();
    frames(1);
    PlexoAds* first = PlexoAds::Instance();
    ASSERT_NE(first, nullptr);

    engine.loadScene("Second");
    // No explicit switch here: the frames themselves carry out the requested load and the removal
    // of the duplicate.
    frames(2);
    EXPECT_EQ(engine.activeSceneName(), "Second");
    EXPECT_FALSE(second) << "the duplicate's object is destroyed";
    EXPECT_EQ(PlexoAds::Instance(), first);
    // Counted over both scenes: the duplicate went away without initialising the SDK again.
    EXPECT_EQ(std::count(ads->calls().begin(), ads->calls().end(), "init consent=false"), 1);
    ads->clearCalls();
    first->ShowSmartBanner();
    // The kept facade came from scene 0, but the placement is 1, the index of the second scene.
    EXPECT_EQ(ads->calls(), (Calls{"hide-banner", "show-banner 1"})) << "placement of the scene now active";
}

// A copy shown by a click comes to life before that frame's first-frame hooks: it still gives way
// without initialising the SDK a second time.
TEST_F(PlexoAdsTest, ACopyShownByAClickGivesWayBeforeItsFirstFrame) {
    cb::Handle<cb::SceneObject> copy;
    cb::Handle<cb::SceneObject> shower;
    start([&](cb::Scene& s) {
        s.createObject("Ads").addComponent<PlexoAds>();
        copy = &s.createObject("Hidden Ads");
        copy->addComponent<PlexoAds>();
        // Hidden while the scene is built, so the copy does not start together with the first
        // facade.
        copy->setActive(false);
        shower = &s.createObject("Shower");
        shower->addComponent<cb::Button>().addHandler([&] { copy->setActive(true); });
    });
    frames(1);
    ads->clearCalls();
    cb::Logger::instance().clearCapture();
    // The click waits in the queue until the next frame, so showing the copy and removing it both
    // happen within that one frame.
    engine.queuePointer(cb::Engine::PointerKind::Click, *shower);
    frames(1);
    EXPECT_FALSE(copy) << "the copy's object is destroyed";
    EXPECT_EQ(std::count(ads->calls().begin(), ads->calls().end(), "init consent=false"), 0);
    EXPECT_FALSE(logged("Ads SDK initialised"));
}

// Without the component that keeps an object across loads, the first facade goes with its scene.
// The second then registers and initialises itself, which makes two initialisations in all.
TEST_F(PlexoAdsTest, WithTheFirstFacadeGoneTheNextSceneRegistersItsOwn) {
    engine.addScene("First", [](cb::Scene& s) { s.createObject("Ads").addComponent<PlexoAds>(); });
    engine.addScene("Second", [](cb::Scene& s) { s.createObject("Ads").addComponent<PlexoAds>(); });
    engine.loadScene(0);
    engine.applySceneSwitch();
    frames(1);
    engine.loadScene(1);
    frames(2);
    PlexoAds* now = PlexoAds::Instance();
    ASSERT_NE(now, nullptr);
    // Compared by scene and not by address, since a new facade could be placed where the old one
    // was.
    EXPECT_EQ(&now->object().scene(), engine.activeScene());
    EXPECT_EQ(std::count(ads->calls().begin(), ads->calls().end(), "init consent=false"), 2);
}

// A plain test without the fixture, because the fixture would create an engine.
TEST(PlexoAdsDetached, WithNoEngineInstanceGivesAFacadeOfNoSceneThatFailsSafely) {
    cb::Logger::instance().setEcho(false);
    cb::Logger::instance().clearCapture();
    // Drops any facade left by an earlier test, so that the next call has to make one without a
    // scene.
    PlexoAds::_instance.reset();
    ASSERT_EQ(cb::Engine::current(), nullptr);
    PlexoAds* facade = PlexoAds::Instance();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(PlexoAds::Instance(), facade);
    facade->ShowSmartBanner();
    std::size_t errors = 0;
    for (auto& l : cb::Logger::instance().lines()) errors += l.level == cb::LogLevel::Error;
    EXPECT_EQ(errors, 1u);
    // Cleared again so that later tests do not find this detached facade.
    PlexoAds::_instance.reset();
}

}  // namespace
