#pragma once
// The gameplay scene's manager: sets the level up for the chosen level and mode, hands it to the
// player on the start button, and runs pause, resume, restart, home, success, time-over, fail, next.
#include <cstdint>
#include <string>
#include <vector>

#include "levelflow/missions.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/minimap_radar.hpp"
#include "platform/render/material.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/image.hpp"

namespace cb {
class Avatar;
}  // namespace cb

namespace cb::game {

class GameManager_KW3 : public Component {
    CB_CLASS(GameManager_KW3)
    std::vector<std::string> missionStatements;  // entry n - 1 is level n
    std::vector<Handle<SceneObject>> level;      // story sets, shown by the start button
    std::vector<Handle<Transform>> Target;       // where the guide arrow can point
    std::vector<Handle<SceneObject>> Arrow;      // guide arrows; Arrow[checkArrow] is in use
    std::vector<Handle<Transform>> positions;    // [0]: the jeep's start in level 6
    std::vector<Handle<Material>> Mission2;      // environment materials the mode retextures
    std::vector<Handle<Texture>> envirnomentTextures_MS1;
    std::vector<Handle<Texture>> envirnomentTextures_MS2;
    Handle<SceneObject> prisoner;
    std::vector<Handle<SceneObject>> Level1_Prison;
    std::vector<Handle<Avatar>> Prison_Avatar;
    std::vector<Handle<SceneObject>> prisoner_Level5;
    std::vector<Handle<SceneObject>> Level5_Prison;
    Handle<SceneObject> submarinButton;
    Handle<SceneObject> jeep;  // its first child is what the radar follows
    Handle<SceneObject> samarin;
    Handle<SceneObject> drvCanvas;
    Handle<SceneObject> truck;
    Handle<SceneObject> submarinChild;  // the submarine's body, with its car controller
    Handle<SceneObject> plane;
    Handle<SceneObject> planCanvas;
    Handle<SceneObject> gamePlayButtons;
    Handle<Image> successPoint;
    Handle<Missions> mission;
    Handle<AudioClip> buttonSound;
    Handle<MinimapRadar> Targets;  // the minimap's radar
    Handle<Transform> map;
    bool timeCheck = false;  // the countdown runs while set
    Handle<SceneObject> pausePannel;
    Handle<SceneObject> successPannel;
    Handle<SceneObject> failPannel;
    Handle<SceneObject> statementPannel;
    static inline Handle<GameManager_KW3> instance;
    Handle<SceneObject> mainCamera;
    Handle<SceneObject> HeliCamera;
    std::int32_t changeTarget = 0;
    std::int32_t Levels = 0;  // "CurrentLevel" at the end of the first frame
    std::int32_t modeSelection = 0;
    std::int32_t checkArrow = 0;
    std::int32_t currentLevel = 0;  // "CurrentLevel" on creation; reported with every event

    void playButton();
    void gameRestart();
    void Pause();
    void Resume();
    void Restart();
    void Home();
    void Success();
    void TimeOver(float time);
    void OnFailAfter(float time);
    void Fail();
    void Next();

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void report(const char* name) const;
    bool levelEnded() const;
    void click();
    void applyModeTextures(const std::vector<Handle<Texture>>& textures);
    void setUpLevel();
    void radarFollows(Transform& target);
    void setArrow(std::int32_t target, std::int32_t arrow);
    void banner(std::size_t statement);
    void submarineControllerOff();
    void cameraOff();
    void giveAvatar(SceneObject& figure, const Handle<Avatar>& avatar);
};

}  // namespace cb::game
