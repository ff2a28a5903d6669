#pragma once
// The settings overlay the menu opens: sound levels, music, full screen, window size, vsync and
// shadows.
// It lies over the menu on a canvas of its own, so the menu's buttons and their tweens carry on
// beneath it untouched. Each change goes to the settings service, which applies and saves it.
#include <cstdint>
#include <functional>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/text.hpp"

namespace cb {
struct SettingsValues;
}  // namespace cb

namespace cb::game {

class SettingsMenu : public Component {
    CB_CLASS(SettingsMenu)
    Handle<SceneObject> panel;
    Handle<Text> masterText, effectsText, musicText, fullscreenText, sizeText, vsyncText, shadowsText;
    Handle<AudioClip> buttonSound;

    void Open();
    void Close();
    void Master(std::int32_t steps);   // tenths up (+) or down (-)
    void Effects(std::int32_t steps);
    void Music();
    void Fullscreen();
    void WindowSize();  // the next of the offered sizes, round
    void Vsync();
    void Shadows();  // the next of full, simple, off, round

    void onActivate() override;

private:
    void change(const std::function<void(SettingsValues&)>& edit);
    void refresh();
    void click();
};

}  // namespace cb::game
