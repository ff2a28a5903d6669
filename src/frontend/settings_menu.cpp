/*
 * Turns presses on the settings overlay into changes of the settings service and shows the outcome
 * as captions. Each setting's handler passes a small edit to change(), which applies it to a copy
 * of the current values, hands that to the service, then clicks and redraws. The menu stores no
 * values of its own: refresh() reads them from the service again each time.
 */
#include "frontend/settings_menu.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/system/settings.hpp"

namespace cb::game {

CB_REGISTER(SettingsMenu, Component) {
    t.field("panel", &SettingsMenu::panel);
    t.field("masterText", &SettingsMenu::masterText);
    t.field("effectsText", &SettingsMenu::effectsText);
    t.field("musicText", &SettingsMenu::musicText);
    t.field("fullscreenText", &SettingsMenu::fullscreenText);
    t.field("sizeText", &SettingsMenu::sizeText);
    t.field("vsyncText", &SettingsMenu::vsyncText);
    t.field("shadowsText", &SettingsMenu::shadowsText);
    t.field("buttonSound", &SettingsMenu::buttonSound);
    t.op("Open", &SettingsMenu::Open);
    t.op("Close", &SettingsMenu::Close);
    t.op("Master", &SettingsMenu::Master);
    t.op("Effects", &SettingsMenu::Effects);
    t.op("Music", &SettingsMenu::Music);
    t.op("Fullscreen", &SettingsMenu::Fullscreen);
    t.op("WindowSize", &SettingsMenu::WindowSize);
    t.op("Vsync", &SettingsMenu::Vsync);
    t.op("Shadows", &SettingsMenu::Shadows);
}

namespace {
// Whole tenths, so ten presses down reach exactly 0.
float stepped(float v, std::int32_t steps) {
    // 0.73 one step up is round(8.3) = 8, so 0.8; 1.0 one step up is 11, clamped to 10, and stays
    // 1.0.
    return std::clamp(std::round(v * 10.0f + static_cast<float>(steps)), 0.0f, 10.0f) / 10.0f;
}
const char* onOff(bool on) { return on ? "On" : "Off"; }
// What a player reads for each mode: the file's names are the renderer's words.
const char* shadowsCaption(ShadowMode mode) {
    switch (mode) {
        case ShadowMode::Baked: return "Full";
        case ShadowMode::Blobs: return "Simple";
        case ShadowMode::Off: return "Off";
    }
    // Reached only by a value outside the named modes.
    return "Full";
}
void set(Handle<Text>& t, std::string s) {
    // A caption whose handle is empty is skipped, so a panel may leave some out.
    if (Text* x = t.get()) x->setText(std::move(s));
}
}  // namespace

void SettingsMenu::onActivate() { refresh(); }

void SettingsMenu::click() {
    // Silent unless this object has a live audio source and a clip is set.
    if (auto* a = object().getComponent<AudioSource>(); a && a->isLive() && buttonSound.get()) a->playOneShot(buttonSound);
}

void SettingsMenu::Open() {
    click();
    if (SceneObject* p = panel.get()) p->setActive(true);
    // Opening the panel need not activate this component's own object, so onActivate alone would
    // not keep the captions current.
    refresh();
}

void SettingsMenu::Close() {
    click();
    if (SceneObject* p = panel.get()) p->setActive(false);
}

// Runs the edit before returning, which is why callers may capture their locals by reference.
// Without a service it only warns: no edit, click or redraw happens.
void SettingsMenu::change(const std::function<void(SettingsValues&)>& edit) {
    Settings* s = engine().findService<Settings>();
    if (!s) {
        log::warningf("{}: this run keeps no settings", describe());
        return;
    }
    SettingsValues v = s->values();
    edit(v);
    // In a windowed run the handler added by connectSettings passes the new values on to the
    // window and the mixer.
    s->change(v);
    click();
    refresh();
}

void SettingsMenu::Master(std::int32_t steps) {
    change([&](SettingsValues& v) { v.masterVolume = stepped(v.masterVolume, steps); });
}
void SettingsMenu::Effects(std::int32_t steps) {
    change([&](SettingsValues& v) { v.effectsVolume = stepped(v.effectsVolume, steps); });
}
void SettingsMenu::Music() {
    change([](SettingsValues& v) { v.music = !v.music; });
}
void SettingsMenu::Fullscreen() {
    change([](SettingsValues& v) { v.fullscreen = !v.fullscreen; });
}
void SettingsMenu::Vsync() {
    change([](SettingsValues& v) { v.vsync = !v.vsync; });
}
void SettingsMenu::Shadows() {
    // From the dearest down, as a player on a slow machine looks for the cheaper look.
    change([](SettingsValues& v) {
        // Any value other than Baked or Blobs leads back to Baked, which closes the round.
        v.shadows = v.shadows == ShadowMode::Baked ? ShadowMode::Blobs
                    : v.shadows == ShadowMode::Blobs ? ShadowMode::Off
                                                     : ShadowMode::Baked;
    });
}
void SettingsMenu::WindowSize() {
    const Settings* s = engine().findService<Settings>();
    // Only sizes the display can show: a larger window would open partly off screen.
    const std::vector<glm::ivec2> offered = windowSizesFitting(s ? s->display() : glm::ivec2(0));
    // Needs at least one offered size, since the first is the fallback. With no service, change()
    // returns before this runs.
    change([&](SettingsValues& v) {
        // The next offered size above the current one; after the largest, the smallest.
        glm::ivec2 next = offered.front();
        // Compares widths only and relies on the list rising in width. With widths 1280, 1600 and
        // 1920, a current 1600 gives 1920; a current 1920 finds nothing wider and keeps the first,
        // 1280.
        for (const glm::ivec2& size : offered)
            if (size.x > v.windowSize.x) {
                next = size;
                break;
            }
        v.windowSize = next;
    });
}

void SettingsMenu::refresh() {
    const Settings* s = engine().findService<Settings>();
    // Without a service the captions show the defaults of SettingsValues.
    const SettingsValues v = s ? s->values() : SettingsValues{};
    set(masterText, fmt::format("{:.0f} %", v.masterVolume * 100.0f));
    set(effectsText, fmt::format("{:.0f} %", v.effectsVolume * 100.0f));
    set(musicText, onOff(v.music));
    set(fullscreenText, onOff(v.fullscreen));
    set(sizeText, fmt::format("{} x {}", v.windowSize.x, v.windowSize.y));
    set(vsyncText, onOff(v.vsync));
    set(shadowsText, shadowsCaption(v.shadows));
}

}  // namespace cb::game
