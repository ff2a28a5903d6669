/*
 * Puts front-end components on bare objects in a small scene, runs a frame where needed, and
 * checks what a click or an activation does. The link buttons depend on an ads facade being
 * present on the first frame, so one test supplies it and another adds it too late. The results
 * are read from the opened links, the settings, the scene's objects and the error log.
 */
#include "frontend/mini_game_index.hpp"
#include "frontend/more_games.hpp"
#include "frontend/pop_up.hpp"
#include "frontend/rate_us.hpp"
#include "frontend/settings_menu.hpp"
#include "frontend/start_game.hpp"
#include "platform/core/scene.hpp"
#include "platform/system/settings.hpp"
#include "platform/ui/button.hpp"
#include "services/plexo_ads.hpp"
#include "support/engine_fixture.hpp"

namespace {

using namespace cb::game;

struct WidgetsTest : cbtest::EngineFixture {};

TEST_F(WidgetsTest, RateAndMoreButtonsOpenTheStoreLinksBesideTheirOwnHandlers) {
    int ownClicks = 0;
    cb::Handle<cb::Button> rate, more;
    start([&](cb::Scene& s) {
        s.createObject("Ads").addComponent<PlexoAds>();
        cb::SceneObject& r = s.createObject("Rate");
        rate = &r.addComponent<cb::Button>();
        // Added before the store link is hooked up, so the count shows that the component adds to
        // the button's handlers and does not replace them.
        rate->addHandler([&] { ++ownClicks; });
        r.addComponent<RateUS>();
        cb::SceneObject& m = s.createObject("More");
        more = &m.addComponent<cb::Button>();
        m.addComponent<MoreGames>();
    });
    frames(1);
    // The test never assigns these fields. Each component has found the button on its own object
    // by the end of the first frame.
    EXPECT_EQ(rate->object().getComponent<RateUS>()->RateUSButton, rate);
    EXPECT_EQ(more->object().getComponent<MoreGames>()->MoreAppsButton, more);
    rate->click();
    more->click();
    EXPECT_EQ(ownClicks, 1);
    EXPECT_EQ(app->openedLinks(), (std::vector<std::string>{ads->settings().rateLink, ads->settings().moreGamesLink}));
}

// On a 1366x768 display the size button goes round the two sizes that fit, never a larger one.
TEST_F(WidgetsTest, TheWindowSizeButtonOffersOnlySizesThatFitTheDisplay) {
    cb::Settings& settings = engine.service<cb::Settings>();
    // Set before the menu starts. The usable height of 738 still leaves room for 1280x720.
    settings.fitDisplay({1366, 738});
    cb::Handle<SettingsMenu> menu;
    start([&](cb::Scene& s) { menu = &s.createObject("Settings").addComponent<SettingsMenu>(); });
    frames(1);
    std::vector<glm::ivec2> seen;
    // Four presses make two full rounds, so the step from the larger size back to the smaller one
    // is seen as well.
    for (int k = 0; k < 4; ++k) {
        menu->WindowSize();
        seen.push_back(settings.values().windowSize);
    }
    EXPECT_EQ(seen, (std::vector<glm::ivec2>{{960, 540}, {1280, 720}, {960, 540}, {1280, 720}}));
}

TEST_F(WidgetsTest, WithoutAFacadeOnTheFirstFrameTheButtonsGetNoLink) {
    cb::Handle<cb::Button> rate;
    start([&](cb::Scene& s) {
        cb::SceneObject& r = s.createObject("Rate");
        rate = &r.addComponent<cb::Button>();
        r.addComponent<RateUS>();
    });
    frames(1);
    // Clicking is harmless here because no handler was ever attached, so there is nothing that
    // could reach for the absent facade.
    EXPECT_EQ(rate->handlerCount(), 0u);
    // A facade that turns up later is not picked up by the button.
    engine.activeScene()->createObject("Late Ads").addComponent<PlexoAds>();
    rate->click();
    EXPECT_TRUE(app->openedLinks().empty());
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(WidgetsTest, PopUpStartGameAndMiniGameIndex) {
    cb::Handle<cb::SceneObject> popupPanel;
    cb::Handle<cb::Text> popupText;
    int copies = 0;
    // Added before the test's own scene so that it takes index 0, the one MiniGameIndex is
    // expected to load at the end.
    engine.addScene("First", [](cb::Scene&) {});
    start([&](cb::Scene& s) {
        popupPanel = &s.createObject("Pop-up Panel");
        popupPanel->setActive(false);
        popupText = &s.createObject("Pop-up Text", popupPanel.get()).addComponent<cb::Text>();
        cb::SceneObject& trigger = s.createObject("Pop-up");
        // Kept inactive while its fields are filled in, since activating this object is what makes
        // the pop-up show its panel and text.
        trigger.setActive(false);
        auto& p = trigger.addComponent<PopUp>();
        p.pop_up_panel = popupPanel;
        p.pop_up_text = popupText;
        p.text_to_show = "Not enough coins";

        // The builder counts its own calls, so the check below can tell one copy of the
        // environment from none or several.
        auto& tmpl = s.createAsset<cb::ObjectTemplate>("Yard", [&](cb::Scene& in) -> cb::SceneObject& {
            ++copies;
            return in.createObject("Yard Copy");
        });
        cb::SceneObject& spot = s.createObject("Spot");
        spot.transform().setPosition({4.0f, 0.0f, -2.0f});
        spot.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
        spot.addComponent<StartGame>().Environment = &tmpl;
        s.createObject("Mini Games").addComponent<MiniGameIndex>();
    });
    cb::Scene& scene = *engine.activeScene();
    ASSERT_EQ(copies, 1);
    cb::SceneObject* copy = scene.find("Yard Copy");
    ASSERT_NE(copy, nullptr);
    // The copy takes both place and turn from the object holding StartGame. The tolerances allow
    // for rounding when angles pass through a rotation and back.
    EXPECT_NEAR(glm::distance(copy->transform().position(), glm::vec3(4.0f, 0.0f, -2.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(copy->transform().eulerAngles().y, 90.0f, 1e-3f);

    scene.find("Pop-up")->setActive(true);
    EXPECT_TRUE(popupPanel->activeSelf());
    EXPECT_EQ(popupText->text(), "Not enough coins");

    scene.find("Mini Games")->getComponent<MiniGameIndex>()->LoadScene();
    // The scene change is given a frame to take effect before the index is read.
    frames(1);
    EXPECT_EQ(engine.activeSceneIndex(), 0);
}

}  // namespace
