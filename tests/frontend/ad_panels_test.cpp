/*
 * Checks which ad calls the screens and panels make, and in what order, when they are activated,
 * hidden and destroyed. The fixture builds a scene with the ad facade, a shown icon ad and a
 * hidden panel, then clears the recorded calls so that only the panel's own remain. A table drives
 * the common open and close test, while separate tests cover destruction, a scene without a facade
 * and the menu's interstitial. The numbers in the calls are placements, and most of them are the
 * scene's build index.
 */
#include "frontend/ad_placement.hpp"
#include "frontend/back_to_main_menu_ad.hpp"
#include "frontend/loading_ad.hpp"
#include "frontend/more_apps_ad_icon.hpp"
#include "frontend/panel_ads.hpp"
#include "frontend/privacy_policy_ad.hpp"
#include "frontend/selection_scene_ads.hpp"
#include "frontend/show_smart_banner.hpp"
#include "frontend/story_panel_ads.hpp"
#include "platform/core/keep_across_loads.hpp"
#include "platform/core/scene.hpp"
#include "services/plexo_ads.hpp"
#include "services/plexo_icon_ad.hpp"
#include "services/plexo_native_ad.hpp"
#include "support/engine_fixture.hpp"

namespace {

using Calls = std::vector<std::string>;
using namespace cb::game;

// The screen under test is build index 2, so its placement differs from both big banners (1, 0).
struct AdPanelsTest : cbtest::EngineFixture {
    // Filled by screen. The native handle stays empty when no native ad is asked for.
    cb::Handle<cb::SceneObject> icon, native, panel;

    // These two scenes take the build indices 0 and 1, which leaves 2 for the scene that start
    // adds.
    AdPanelsTest() {
        engine.addScene("Zero", [](cb::Scene&) {});
        engine.addScene("One", [](cb::Scene&) {});
    }
    // A facade, a shown icon ad, optionally a native ad, and a hidden panel given `addPanelAd`.
    void screen(bool withNative, std::function<void(cb::SceneObject&)> addPanelAd) {
        start([&](cb::Scene& s) {
            s.createObject("Ads").addComponent<PlexoAds>();
            icon = &s.createObject("Icon");
            icon->addComponent<PlexoIconAd>();
            if (withNative) {
                native = &s.createObject("Native");
                native->addComponent<PlexoNativeAd>();
            }
            panel = &s.createObject("Panel");
            // Hidden before its ad component is added, so the component's activation code first
            // runs when a test opens the panel.
            panel->setActive(false);
            addPanelAd(*panel);
        });
        // The facade and the icon make their own calls while starting up. One frame lets them
        // finish before the record is cleared.
        frames(1);
        ads->clearCalls();
        cb::Logger::instance().clearCapture();
    }
};

// One row of the table: add puts the component under test on the hidden panel, and the two lists
// are the exact calls, in order, for opening and closing it.
struct PanelCase {
    const char* name;
    bool withNative;
    std::function<void(cb::SceneObject&)> add;
    Calls onOpen, onClose;
};

// The usual state put back on closing: the scene's own banner and its icon, both at placement 2.
// It must stay above the table, which copies it during static initialisation.
const Calls kRestored = {"hide-banner", "show-banner 2", "show-icon 2"};

// A big banner asks for placement 0 at the top right and 1 at the top left. With a native ad in
// the scene, StoryPanelAds and PanelAds leave the banner alone, though PanelAds still shows its
// interstitial, while LoadingAd shows its banner regardless. An empty closing list means that
// hiding the panel must make no call.
const std::vector<PanelCase> kPanelCases = {
    {"StoryPanelAdsTopRight", false,
     [](cb::SceneObject& p) { p.addComponent<StoryPanelAds>().BigBannerPostion = BannerPostion2::TopRight; },
     {"destroy-icon 2", "hide-banner", "show-banner 0"}, kRestored},
    {"StoryPanelAdsUnderANativeAd", true, [](cb::SceneObject& p) { p.addComponent<StoryPanelAds>(); },
     {"destroy-icon 2"}, kRestored},
    {"PanelAdsTopLeft", false, [](cb::SceneObject& p) { p.addComponent<PanelAds>(); },
     {"destroy-icon 2", "hide-banner", "show-banner 1", "show-interstitial 2"}, kRestored},
    {"PanelAdsUnderANativeAd", true,
     [](cb::SceneObject& p) { p.addComponent<PanelAds>().BigBannerPostion = BannerPostion::TopRight; },
     {"destroy-icon 2", "show-interstitial 2"}, kRestored},
    {"LoadingAdIgnoresNativeAds", true,
     [](cb::SceneObject& p) { p.addComponent<LoadingAd>().BigBannerPostion = BannerPostion::TopRight; },
     {"hide-banner", "show-banner 0", "destroy-icon 2"}, {}},
    {"SelectionSceneAds", false, [](cb::SceneObject& p) { p.addComponent<SelectionSceneAds>(); },
     {"show-interstitial 2", "hide-banner", "show-banner 2"}, {}},
    {"ShowSmartBanner", false, [](cb::SceneObject& p) { p.addComponent<ShowSmartBanner>(); },
     {"hide-banner", "show-banner 2"}, {}},
    {"PrivacyPolicyAd", false, [](cb::SceneObject& p) { p.addComponent<PrivacyPolicyAd>(); },
     {"hide-banner", "destroy-icon 2"}, kRestored},
    {"MoreAppsAdIconKeepsItsOwnIndex", false,
     [](cb::SceneObject& p) { p.addComponent<MoreAppsAdIcon>().sceneIndex = 4; }, {"show-icon 4"},
     {"destroy-icon 4"}},
};

struct PanelCaseTest : AdPanelsTest, ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelCaseTest, OpeningAndClosingThePanelAsksForItsAds) {
    screen(GetParam().withNative, GetParam().add);
    // Makes sure that there is an icon to take down, or the destroy calls would prove little.
    ASSERT_TRUE(ads->iconShowing(*icon));
    panel->setActive(true);
    EXPECT_EQ(ads->calls(), GetParam().onOpen);
    // Cleared between the two halves, so the second list holds only what closing caused.
    ads->clearCalls();
    panel->setActive(false);
    EXPECT_EQ(ads->calls(), GetParam().onClose);
    EXPECT_TRUE(icon->activeSelf()) << "the handlers run without touching the icon's object";
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(AdPanels, PanelCaseTest, ::testing::ValuesIn(kPanelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdPanelsTest, PanelAdsLogTheirDeactivationAndDestructionAndTakeTheIconDownWhenDestroyed) {
    screen(false, [](cb::SceneObject& p) { p.addComponent<StoryPanelAds>(); });
    panel->setActive(true);
    panel->setActive(false);
    EXPECT_TRUE(logged("PanelAds deactivated"));
    ads->clearCalls();
    // The panel is already hidden, so closing calls can't mix in. The frame after it lets the
    // destruction take effect before the calls are read.
    engine.destroy(*panel);
    frames(1);
    EXPECT_EQ(ads->calls(), (Calls{"destroy-icon 2"}));
    EXPECT_TRUE(logged("PanelAds destroyed"));
}

TEST_F(AdPanelsTest, LoadingAdHidesTheBannerOnlyWhenDestroyed) {
    screen(false, [](cb::SceneObject& p) { p.addComponent<LoadingAd>(); });
    panel->setActive(true);
    panel->setActive(false);
    // Placement 1 is the default top left banner, still up after hiding. Only the destruction
    // below leaves no banner showing.
    EXPECT_EQ(ads->bannerShowing(), 1) << "merely hidden, the loading screen leaves its banner up";
    engine.destroy(*panel);
    frames(1);
    EXPECT_EQ(ads->bannerShowing(), std::nullopt);
}

TEST_F(AdPanelsTest, AnIconAdWithNoFacadeAnywhereOnlyLogs) {
    // No PlexoAds is created here, so the icon has nothing to pass its request to and no call may
    // be recorded.
    start([](cb::Scene& s) { s.createObject("Icon").addComponent<PlexoIconAd>(); });
    frames(1);
    EXPECT_TRUE(logged("PlexoIconAd activated"));
    EXPECT_TRUE(ads->calls().empty());
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(AdPanelsTest, BackToMainMenuAdShowsAnInterstitialOnEveryActivationButTheFirstOfTheRun) {
    auto menu = [](cb::Scene& s) {
        cb::SceneObject& a = s.createObject("Ads");
        a.addComponent<PlexoAds>();
        // Keeps the facade alive while the scene without one of its own is loaded.
        a.addComponent<cb::KeepAcrossLoads>();
        s.createObject("Main Menu").addComponent<BackToMainMenuAd>();
    };
    engine.addScene("Menu", menu);
    engine.addScene("Elsewhere", [](cb::Scene&) {});
    engine.loadScene("Menu");
    engine.applySceneSwitch();
    // Read before any frame has run: activating the scene is enough to trigger the banner calls.
    EXPECT_EQ(ads->calls(), (Calls{"hide-banner", "show-banner 2"})) << "first activation of the run";
    frames(1);

    cb::SceneObject& mainMenu = *engine.activeScene()->find("Main Menu");
    mainMenu.setActive(false);
    ads->clearCalls();
    // Reactivated within the same scene, this is already the second activation, so the
    // interstitial comes first and the banner after it.
    mainMenu.setActive(true);
    EXPECT_EQ(ads->calls(), (Calls{"show-interstitial 2", "hide-banner", "show-banner 2"}));

    // A fresh scene's own component still knows the run has been here.
    engine.loadScene("Elsewhere");
    frames(1);
    // Cleared after leaving the menu, so the last check sees only the calls of the second visit.
    ads->clearCalls();
    engine.loadScene("Menu");
    frames(1);
    EXPECT_EQ(ads->calls(), (Calls{"show-interstitial 2", "hide-banner", "show-banner 2"}));
}

}  // namespace
