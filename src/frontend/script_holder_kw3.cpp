/*
 * Runs the main menu by switching panels on and off: main menu, modes, the chosen mode's levels,
 * then the loading screen and the gameplay scene. The chosen mode and level are stored in the
 * prefs before the next panel appears. Two flags stop repeated presses: going back from a level
 * panel re-arms the mode buttons, while a chosen level stays final once its loading routine has
 * started.
 */
#include "frontend/script_holder_kw3.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "levelflow/progress_keys.hpp"
#include "platform/core/refs.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/system/application.hpp"
#include "platform/ui/button.hpp"
#include "services/custom_analytics.hpp"

namespace cb::game {

CB_REGISTER(Script_Holder_KW3, Component) {
    t.field("modeSelection", &Script_Holder_KW3::modeSelection);
    t.field("levelSelection", &Script_Holder_KW3::levelSelection);
    t.field("levelsContent", &Script_Holder_KW3::levelsContent);
    t.field("modesSelection", &Script_Holder_KW3::modesSelection);
    t.field("exitPannel", &Script_Holder_KW3::exitPannel);
    t.field("MainMenu", &Script_Holder_KW3::MainMenu);
    t.field("loadingPannel", &Script_Holder_KW3::loadingPannel);
    t.field("filling", &Script_Holder_KW3::filling);
    t.field("loadingText", &Script_Holder_KW3::loadingText);
    t.field("pressed", &Script_Holder_KW3::pressed);
    t.field("modePressed", &Script_Holder_KW3::modePressed);
    t.field("buttonSound", &Script_Holder_KW3::buttonSound);
    t.op("Play", &Script_Holder_KW3::Play);
    t.op("Rate", &Script_Holder_KW3::Rate);
    t.op("More", &Script_Holder_KW3::More);
    t.op("Exit", &Script_Holder_KW3::Exit);
    t.op("Yes", &Script_Holder_KW3::Yes);
    t.op("No", &Script_Holder_KW3::No);
    t.op("PrivacyBt", &Script_Holder_KW3::PrivacyBt);
    t.op("Modes", &Script_Holder_KW3::Modes);
    t.op("modesSelectionBack", &Script_Holder_KW3::modesSelectionBack);
    t.op("levelSelectionBack", &Script_Holder_KW3::levelSelectionBack);
    t.op("Levels", &Script_Holder_KW3::Levels);
}

namespace {
constexpr const char* kGameplayScene = "GamePlay";
// Filling an empty bar takes 1 / 0.1 = 10 seconds of scaled time.
constexpr float kBarPerSecond = 0.1f;
constexpr float kActivateAt = 0.9f;

void report(const char* name, std::string number = {}) { CustomAnalytics::logLevelStarted(name, number); }

// Unlocking: the button takes presses and its lock marker (second child) goes.
void unlock(SceneObject& buttonObject) {
    need(buttonObject.getComponent<Button>(), "Button of a menu entry").setInteractable(true);
    need(buttonObject.child(1), "lock marker (second child) of a menu entry").setActive(false);
}
}  // namespace

void Script_Holder_KW3::click() {
    need(object().getComponent<AudioSource>(), "AudioSource of the menu controller").playOneShot(buttonSound);
}

// A return from gameplay opens the mode selection instead of the main menu. Writing 0 uses the
// flag up, so the next creation starts on the main menu again.
void Script_Holder_KW3::onCreate() {
    Prefs& prefs = engine().prefs();
    if (prefs.getInt(progress::kFromGameplay) == 1) {
        modesSelection->setActive(true);
        MainMenu->setActive(false);
        prefs.setInt(progress::kFromGameplay, 0);
    }
}

void Script_Holder_KW3::onFirstFrame() {
    Prefs& prefs = engine().prefs();
    // Must come before the loops below, which read the unlock state from the same prefs.
    progress::applyFirstRunDefaults(prefs);
    // The loading bar advances by scaled time, so a time scale left at 0 would keep it from ever
    // filling.
    engine().setTimeScale(1.0);
    pressed = false;
    modePressed = false;
    // Entry i is level (mode) i + 1; the buttons open by the same rule that accepts their presses.
    for (std::size_t i = 0; i < levelsContent.size(); ++i)
        if (progress::isLevelUnlocked(prefs, static_cast<std::int32_t>(i) + 1)) unlock(*levelsContent[i]);
    for (std::size_t i = 0; i < modeSelection.size(); ++i)
        if (progress::isModeUnlocked(prefs, static_cast<std::int32_t>(i) + 1)) unlock(*modeSelection[i]);
}

void Script_Holder_KW3::Play() {
    report("Play");
    click();
    modesSelection->setActive(true);
    MainMenu->setActive(false);
}

// Opens nothing itself: it reports the press and plays the sound.
void Script_Holder_KW3::Rate() {
    report("Rate");
    click();
}

void Script_Holder_KW3::More() {
    report("More");
    click();
}

void Script_Holder_KW3::Exit() {
    report("Exit");
    click();
    exitPannel->setActive(true);
}

void Script_Holder_KW3::Yes() {
    report("Exit_Yes");
    click();
    engine().service<Application>().quit();
}

void Script_Holder_KW3::No() {
    report("Exit_No");
    click();
    exitPannel->setActive(false);
}

// Reports only; unlike the other button operations it plays no sound.
void Script_Holder_KW3::PrivacyBt() { report("Privacy"); }

// n counts from 1, so mode 3 opens levelSelection[2]. A press on a locked mode returns before the
// flag is set, leaving the other modes available.
void Script_Holder_KW3::Modes(std::int32_t n) {
    Prefs& prefs = engine().prefs();
    if (modePressed || !progress::isModeUnlocked(prefs, n)) return;
    modePressed = true;
    click();
    prefs.setInt(progress::kCurrentModeSelection, n);
    log::info("Mode" + std::to_string(prefs.getInt(progress::kCurrentModeSelection)));
    report("Mission", std::to_string(n));
    entry(levelSelection, n - 1, "levelSelection")->setActive(true);
    modesSelection->setActive(false);
}

// modePressed needs no reset here: Modes hides this panel when it sets the flag, and
// levelSelectionBack clears it before the panel is used again.
void Script_Holder_KW3::modesSelectionBack() {
    report("Mission_Back");
    click();
    modesSelection->setActive(false);
    MainMenu->setActive(true);
}

// Here n is the panel's index from 0, unlike in Modes: mode 3's panel is closed with 2. Clearing
// modePressed lets the player choose a mode again.
void Script_Holder_KW3::levelSelectionBack(std::int32_t n) {
    report("Level_Back");
    click();
    entry(levelSelection, n, "levelSelection")->setActive(false);
    modesSelection->setActive(true);
    modePressed = false;
}

// n counts from 1. The flag is set before the routine starts and isn't cleared on this path, so a
// second press can't start a second load.
void Script_Holder_KW3::Levels(std::int32_t n) {
    Prefs& prefs = engine().prefs();
    if (pressed || !progress::isLevelUnlocked(prefs, n)) return;
    pressed = true;
    click();
    prefs.setInt(progress::kCurrentLevel, n);
    report("Select_Level", std::to_string(n));
    loadingPannel->setActive(true);
    startRoutine(LoadScene());
}

Routine Script_Holder_KW3::LoadScene() {
    // Gives the loading panel, switched on just before, a frame to appear before the load begins.
    co_await NextFrame();
    const std::shared_ptr<SceneLoad> load = engine().loadSceneInBackground(kGameplayScene);
    if (!load) co_return;  // not in the build list: the engine has logged it
    // Set before the routine next yields, so the new scene can't take over while the bar is still
    // filling.
    load->allowActivation = false;
    log::info(fmt::format("Pro :{}", load->progress()));
    // No percentage is -1, so the first pass writes the text even at 0 %.
    long shown = -1;
    while (!load->isDone()) {
        Image& bar = *filling;
        // A 0.02 s frame adds 0.002, so the number rises by one about every five frames.
        bar.setFillAmount(bar.fillAmount() + static_cast<float>(clock().scaledDelta) * kBarPerSecond);
        // Whole percent, halves away from zero; the text changes only when the number does.
        const long percent = std::lround(static_cast<double>(bar.fillAmount()) * 100.0);
        if (percent != shown) {
            loadingText->setText(fmt::format("<size=35>{}%</size>", percent));
            shown = percent;
        }
        // Both conditions must hold: a quick load waits for the bar, and a full bar waits for a
        // slow load. The exact comparison needs the fill amount to stop at 1 rather than run past
        // it. The loop continues after permission is given, until the load reports it is done.
        if (load->progress() >= kActivateAt && bar.fillAmount() == 1.0f) load->allowActivation = true;
        co_await NextFrame();
    }
}

}  // namespace cb::game
