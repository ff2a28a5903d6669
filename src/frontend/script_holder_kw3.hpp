#pragma once
// The main menu's controller: main menu, exit confirmation, mode and level selection with locks,
// and the loading screen that brings in "GamePlay" behind a bar filling at 0.1 per second.
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace cb::game {

class Script_Holder_KW3 : public Component {
    CB_CLASS(Script_Holder_KW3)
    std::vector<Handle<SceneObject>> modeSelection;   // mode buttons: entry 0 is mode 1
    std::vector<Handle<SceneObject>> levelSelection;  // one level panel per mode
    std::vector<Handle<SceneObject>> levelsContent;   // level buttons: entry 0 is level 1
    Handle<SceneObject> modesSelection;
    Handle<SceneObject> exitPannel;
    Handle<SceneObject> MainMenu;
    Handle<SceneObject> loadingPannel;
    Handle<Image> filling;
    Handle<Text> loadingText;
    bool pressed = false;      // a level was chosen: later level presses are ignored
    bool modePressed = false;  // a mode was chosen: ignored until the level panel's back button
    Handle<AudioClip> buttonSound;

    void Play();
    void Rate();
    void More();
    void Exit();
    void Yes();
    void No();
    void PrivacyBt();
    void Modes(std::int32_t n);
    void modesSelectionBack();
    void levelSelectionBack(std::int32_t n);
    void Levels(std::int32_t n);
    // The loading routine that Levels starts; nothing else starts it.
    Routine LoadScene();

    void onCreate() override;
    void onFirstFrame() override;

private:
    void click();
};

}  // namespace cb::game
