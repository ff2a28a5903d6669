// The start-up scene (build index 0): the game identifier, the ads facade that every later scene
// uses, and the splash and consent screens whose pictures are files named by the identifier.
#include <string>

#include "platform/core/keep_across_loads.hpp"
#include "scenes/picture_screen.hpp"
#include "scenes/scene_list.hpp"
#include "scenes/scene_ui.hpp"
#include "services/plexo_ads.hpp"
#include "startup/ads_consent_first_controller.hpp"
#include "startup/game_id.hpp"

namespace cb::scenes {

namespace {

using game::AdsConsentFirstController;

// A full-screen picture; until its file arrives it shows this plain colour.
SceneObject& screen(Scene& s, const std::string& name, SceneObject& canvas, glm::vec4 colour) {
    SceneObject& o = uiObject(s, name, &canvas, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    o.addComponent<Image>().color = colour;
    o.addComponent<PictureScreen>();
    return o;
}

// Clear buttons over the pictures' own drawings of the tick box and the OK button.
void button(Scene& s, const std::string& name, SceneObject& parent, glm::vec2 pos, glm::vec2 size,
            AdsConsentFirstController& target, const char* op) {
    bound(scenes::button(s, name, parent, pos, {size, {1.0f, 1.0f, 1.0f, 0.0f}}, ""), target, op);
}

}  // namespace

// The title's identifier: the pictures in assets/ are named CellblockRun_<picture>.jpg.
constexpr const char* kGameIdentifier = "CellblockRun_";

void buildStartup(Scene& s) {
    s.createObject("Game Id").addComponent<game::GameId>().gameid = kGameIdentifier;

    // The facade made here lives on through every scene; later scenes' own copies give way to it.
    SceneObject& ads = s.createObject("Ads Manager");
    ads.addComponent<game::PlexoAds>();
    ads.addComponent<KeepAcrossLoads>();

    SceneObject& canvas = s.createObject("Startup Canvas");
    canvas.addComponent<Canvas>();
    auto& controller = s.createObject("Consent Controller").addComponent<AdsConsentFirstController>();

    SceneObject& splash = screen(s, "User Splash", canvas, {0.11f, 0.13f, 0.16f, 1.0f});
    splash.getComponent<PictureScreen>()->standIn = &caption(s, splash, "Cellblock Run", 96).object();
    controller.UserSplash = &splash;

    // The unticked panel starts shown, so a first run whose picture is missing still offers the
    // tick box; a returning player's first frame hides it at once.
    SceneObject& unticked = screen(s, "Consent Unticked Panel", canvas, {0.93f, 0.93f, 0.9f, 1.0f});
    button(s, "Tick Button", unticked, {-410.0f, -90.0f}, {100.0f, 100.0f}, controller, "On_tickbutton");
    controller.consentad_untickpanel = &unticked;

    SceneObject& ticked = hidden(screen(s, "Consent Ticked Panel", canvas, {0.93f, 0.93f, 0.9f, 1.0f}));
    button(s, "Untick Button", ticked, {-410.0f, -90.0f}, {100.0f, 100.0f}, controller, "On_Untickbutton");
    button(s, "Consent OK Button", ticked, {0.0f, -290.0f}, {400.0f, 140.0f}, controller, "On_consentokbutton");
    controller.consenttad_tickpanel = &ticked;
}

}  // namespace cb::scenes
