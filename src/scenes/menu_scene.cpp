// The main menu scene "GUI" (build index 1): the menu controller with its five panels, the panel
// tweens, the rate and more-games links, the icon ad and the ad panels a player meets on the way.
#include <string>

#include "frontend/back_to_main_menu_ad.hpp"
#include "frontend/loading_ad.hpp"
#include "frontend/more_apps_ad_icon.hpp"
#include "frontend/more_games.hpp"
#include "frontend/panel_ads.hpp"
#include "frontend/privacy_policy_ad.hpp"
#include "frontend/rate_us.hpp"
#include "frontend/script_holder_kw3.hpp"
#include "frontend/settings_menu.hpp"
#include "frontend/show_smart_banner.hpp"
#include "frontend/story_panel_ads.hpp"
#include "frontend/tweening.hpp"
#include "frontend/tweening1.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/keep_across_loads.hpp"
#include "scenes/scene_list.hpp"
#include "scenes/scene_ui.hpp"
#include "services/plexo_ads.hpp"
#include "services/plexo_icon_ad.hpp"

namespace cb::scenes {

namespace {

using game::Script_Holder_KW3;

// Full-screen panels and the orange menu buttons, dark enough for their white captions.
const PanelStyle kScreen{{1920.0f, 1080.0f}, {0.08f, 0.09f, 0.12f, 1.0f}, {0.0f, 380.0f}, {1400.0f, 120.0f}, 72};
constexpr glm::vec4 kOrange{0.7f, 0.33f, 0.03f, 1.0f};
const ButtonStyle kMenuButton{{260.0f, 110.0f}, kOrange, 40};
// The corners' controls stand inside what every window from 4:3 to 21:9 shows of the canvas
// (x within 821, y within 461 of the middle); the ad SDK's banners keep to the bottom corners,
// which these leave free.
constexpr glm::vec2 kSettingsAt{-700.0f, 410.0f}, kIconAt{730.0f, 380.0f}, kBackAt{-680.0f, -395.0f};

// A menu button whose first child is its caption.
Button& button(Scene& s, const std::string& name, SceneObject& parent, glm::vec2 pos, const std::string& text) {
    // The qualified call reaches the shared builder, which takes the style as an extra argument;
    // this wrapper fixes it to kMenuButton. The settings overlay calls the shared one directly
    // when it needs other sizes.
    return scenes::button(s, name, parent, pos, kMenuButton, text);
}

// Returns the panel still visible. Callers wrap it in hidden() when it must wait for its turn.
SceneObject& panel(Scene& s, const std::string& name, SceneObject& canvas, const std::string& title) {
    return scenes::panel(s, name, canvas, title, kScreen);
}

// Mode and level buttons: caption first, lock marker second; they start locked.
SceneObject& lockedButton(Scene& s, const std::string& name, SceneObject& parent, glm::vec2 pos,
                          const std::string& text, Script_Holder_KW3& menu, const char* op, int number) {
    // The number becomes the only argument of `op`, so one operation serves a whole row of
    // buttons. It counts from 1, for missions as for levels.
    Button& b = bound(button(s, name, parent, pos, text), menu, op, {Value::ofInt(number)});
    b.setInteractable(false);
    // Made after button() has added the caption, which keeps it the second child. At (90, 30) and
    // 60 wide it covers x 60 to 120 of a button that reaches 130, so it sits in the upper right
    // corner and clears a short centred caption.
    SceneObject& lock = uiObject(s, name + " Lock", &b.object(), {90.0f, 30.0f}, {60.0f, 60.0f});
    lock.addComponent<Image>().color = {0.2f, 0.2f, 0.2f, 1.0f};
    return b.object();
}

// The settings button and its overlay, on a canvas above the menu's: the menu's own buttons and
// their tweens never know it is there, and its backdrop takes the clicks meant for it.
void buildSettingsOverlay(Scene& s) {
    SceneObject& canvas = s.createObject("Settings Canvas");
    canvas.addComponent<Canvas>().sortOrder = kAdsSortOrder + 1;  // over the ads as well
    canvas.addComponent<AudioSource>();
    auto& settings = canvas.addComponent<game::SettingsMenu>();
    settings.buttonSound = &s.createAsset<AudioClip>("Button Click", 0.1);
    const ButtonStyle small{{220.0f, 80.0f}, {0.3f, 0.32f, 0.38f, 1.0f}, 34};
    bound(scenes::button(s, "Settings Button", canvas, kSettingsAt, small, "Settings"), settings, "Open");

    // Twice the canvas, so it covers and takes the clicks of a window of any shape.
    SceneObject& overlay = hidden(uiObject(s, "Settings Panel", &canvas, {0.0f, 0.0f}, {3840.0f, 2160.0f}));
    overlay.addComponent<Image>().color = {0.0f, 0.0f, 0.0f, 1.0f};  // opaque: no caption beneath shows through
    SceneObject& box = uiObject(s, "Settings Box", &overlay, {0.0f, 0.0f}, {1100.0f, 920.0f});
    box.addComponent<Image>().color = {0.1f, 0.11f, 0.15f, 0.97f};
    label(s, "Settings Title", box, {0.0f, 410.0f}, {900.0f, 90.0f}, "Settings", 60);
    const ButtonStyle step{{110.0f, 80.0f}, kOrange, 40};
    const ButtonStyle toggle{{300.0f, 80.0f}, kOrange, 36};
    float y = 300.0f;
    auto row = [&](const std::string& name, const std::string& title) {
        label(s, "Settings " + name + " Label", box, {-200.0f, y}, {400.0f, 80.0f}, title, 38);
        const float at = y;
        y -= 95.0f;
        return at;
    };
    auto stepper = [&](const std::string& name, const std::string& title, const char* op, Handle<Text>& value) {
        const float at = row(name, title);
        bound(scenes::button(s, "Settings " + name + " Down Button", box, {110.0f, at}, step, "-"), settings, op,
              {Value::ofInt(-1)});
        value = &label(s, "Settings " + name + " Value", box, {270.0f, at}, {200.0f, 80.0f}, "", 38);
        bound(scenes::button(s, "Settings " + name + " Up Button", box, {430.0f, at}, step, "+"), settings, op,
              {Value::ofInt(1)});
    };
    auto toggler = [&](const std::string& name, const std::string& title, const char* op, Handle<Text>& value) {
        const float at = row(name, title);
        Button& b = bound(scenes::button(s, "Settings " + name + " Button", box, {270.0f, at}, toggle, ""), settings, op);
        value = &caption(s, b.object(), "", 36);
    };
    stepper("Master", "Master volume", "Master", settings.masterText);
    stepper("Effects", "Effects volume", "Effects", settings.effectsText);
    toggler("Music", "Music", "Music", settings.musicText);
    toggler("Fullscreen", "Full screen", "Fullscreen", settings.fullscreenText);
    toggler("Size", "Window size", "WindowSize", settings.sizeText);
    toggler("Vsync", "Vsync", "Vsync", settings.vsyncText);
    toggler("Shadows", "Shadows", "Shadows", settings.shadowsText);
    bound(scenes::button(s, "Settings Close Button", box, {0.0f, -395.0f}, kMenuButton, "Close"), settings, "Close");
    settings.panel = &overlay;
}

}  // namespace

void buildMenu(Scene& s) {
    // Arriving from the start-up screen the facade is already kept across loads, and this copy gives
    // way to it; loaded on its own (tools, scenarios) the menu keeps this one.
    SceneObject& ads = s.createObject("Ads Manager");
    ads.addComponent<game::PlexoAds>();
    ads.addComponent<KeepAcrossLoads>();

    SceneObject& menuObject = s.createObject("Menu Controller");
    menuObject.addComponent<AudioSource>();
    auto& menu = menuObject.addComponent<Script_Holder_KW3>();
    menu.buttonSound = &s.createAsset<AudioClip>("Button Click", 0.1);

    SceneObject& canvas = s.createObject("Menu Canvas");
    canvas.addComponent<Canvas>();

    // ---- Main menu: five buttons that drop and rise into one row ----
    // Each button waits on its slide's start line, so the first slide-in starts where later ones do.
    SceneObject& main = panel(s, "Main Menu Panel", canvas, "Cellblock Run");
    const auto mainAt = [slides = game::Tweening::slides()](std::size_t k) {
        return glm::vec2{-640.0f + 320.0f * static_cast<float>(k), slides[k].resetY};
    };
    Button& play = bound(button(s, "Play Button", main, mainAt(0), "Play"), menu, "Play");
    Button& rate = bound(button(s, "Rate Button", main, mainAt(1), "Rate"), menu, "Rate");
    rate.object().addComponent<game::RateUS>();
    Button& more = bound(button(s, "More Button", main, mainAt(2), "More"), menu, "More");
    more.object().addComponent<game::MoreGames>();
    Button& privacy = bound(button(s, "Privacy Button", main, mainAt(3), "Privacy"), menu, "PrivacyBt");
    Button& exit = bound(button(s, "Exit Button", main, mainAt(4), "Exit"), menu, "Exit");
    auto& slide = main.addComponent<game::Tweening>();
    for (Button* b : {&play, &rate, &more, &privacy, &exit}) slide.Buttons.emplace_back(&b->object());
    main.addComponent<game::BackToMainMenuAd>();
    SceneObject& icon = uiObject(s, "Icon Ad", &main, kIconAt, {160.0f, 160.0f});
    icon.addComponent<Image>();
    icon.addComponent<game::PlexoIconAd>();
    menu.MainMenu = &main;

    // ---- Privacy policy: opened by its button beside PrivacyBt's report ----
    SceneObject& policy = hidden(panel(s, "Privacy Panel", canvas, "Privacy Policy"));
    label(s, "Privacy Text", policy, {0.0f, 40.0f}, {1400.0f, 500.0f},
          "Cellblock Run keeps your progress on this device. Ads are served by our ad partner; with your "
          "consent they may be personalised.", 36);
    policy.addComponent<game::PrivacyPolicyAd>();
    privacy.addHandler([p = Handle<SceneObject>(policy)] { p->setActive(true); });
    button(s, "Privacy Close Button", policy, {0.0f, -380.0f}, "Close")
        .addHandler([p = Handle<SceneObject>(policy)] { p->setActive(false); });

    // ---- Exit confirmation, over the main menu ----
    SceneObject& exitPanel = hidden(panel(s, "Exit Panel", canvas, "Leave the game?"));
    bound(button(s, "Yes Button", exitPanel, {-200.0f, -100.0f}, "Yes"), menu, "Yes");
    bound(button(s, "No Button", exitPanel, {200.0f, -100.0f}, "No"), menu, "No");
    exitPanel.addComponent<game::StoryPanelAds>().BigBannerPostion = game::BannerPostion2::TopRight;
    menu.exitPannel = &exitPanel;

    // ---- Mode selection: two missions ----
    SceneObject& modes = hidden(panel(s, "Mode Selection Panel", canvas, "Choose a Mission"));
    auto& modeSlide = modes.addComponent<game::Tweening1>();
    for (int m = 1; m <= 2; ++m) {
        const float startY = game::Tweening1::slides()[static_cast<std::size_t>(m - 1)].resetY;
        SceneObject& b = lockedButton(s, "Mode " + std::to_string(m) + " Button", modes,
                                      {m == 1 ? -300.0f : 300.0f, startY},
                                      "Mission " + std::to_string(m), menu, "Modes", m);
        menu.modeSelection.emplace_back(&b);
        modeSlide.Buttons.emplace_back(&b);
    }
    bound(button(s, "Mode Back Button", modes, kBackAt, "Back"), menu, "modesSelectionBack");
    modes.addComponent<game::ShowSmartBanner>();
    SceneObject& moreIcon = uiObject(s, "More Apps Icon", &modes, kIconAt, {160.0f, 160.0f});
    moreIcon.addComponent<Image>();
    moreIcon.addComponent<game::MoreAppsAdIcon>().sceneIndex = 4;
    menu.modesSelection = &modes;

    // ---- Level selection: one panel per mode, five levels each ----
    for (int m = 1; m <= 2; ++m) {
        SceneObject& levels = hidden(panel(s, "Level Selection " + std::to_string(m) + " Panel", canvas,
                                           "Mission " + std::to_string(m) + ": Choose a Level"));
        for (int k = 0; k < 5; ++k) {
            const int level = (m - 1) * 5 + k + 1;
            menu.levelsContent.emplace_back(&lockedButton(s, "Level " + std::to_string(level) + " Button", levels,
                                                          {-640.0f + 320.0f * static_cast<float>(k), 0.0f},
                                                          std::to_string(level), menu, "Levels", level));
        }
        bound(button(s, "Level Back Button " + std::to_string(m), levels, kBackAt, "Back"), menu,
              "levelSelectionBack", {Value::ofInt(m - 1)});
        levels.addComponent<game::PanelAds>().BigBannerPostion = game::BannerPostion::TopLeft;
        menu.levelSelection.emplace_back(&levels);
    }

    // ---- Loading screen ----
    SceneObject& loading = hidden(panel(s, "Loading Panel", canvas, "Loading"));
    SceneObject& bar = uiObject(s, "Loading Bar", &loading, {0.0f, -200.0f}, {1200.0f, 60.0f});
    auto& fill = bar.addComponent<Image>();
    fill.fillMethod = ImageFill::Horizontal;
    fill.setFillAmount(0.0f);
    menu.filling = &fill;
    menu.loadingText = &label(s, "Loading Text", loading, {0.0f, -100.0f}, {400.0f, 80.0f}, "");
    loading.addComponent<game::LoadingAd>().BigBannerPostion = game::BannerPostion::TopLeft;
    menu.loadingPannel = &loading;

    buildSettingsOverlay(s);
}

}  // namespace cb::scenes
