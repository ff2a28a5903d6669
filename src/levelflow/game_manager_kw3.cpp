#include "levelflow/game_manager_kw3.hpp"

#include <string>

#include "levelflow/progress_keys.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/anim/avatar.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/refs.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/render/camera.hpp"
#include "services/custom_analytics.hpp"

namespace cb::game {

CB_REGISTER(GameManager_KW3, Component) {
    t.field("missionStatements", &GameManager_KW3::missionStatements);
    t.field("level", &GameManager_KW3::level);
    t.field("Target", &GameManager_KW3::Target);
    t.field("Arrow", &GameManager_KW3::Arrow);
    t.field("positions", &GameManager_KW3::positions);
    t.field("Mission2", &GameManager_KW3::Mission2);
    t.field("envirnomentTextures_MS1", &GameManager_KW3::envirnomentTextures_MS1);
    t.field("envirnomentTextures_MS2", &GameManager_KW3::envirnomentTextures_MS2);
    t.field("prisoner", &GameManager_KW3::prisoner);
    t.field("Level1_Prison", &GameManager_KW3::Level1_Prison);
    t.field("Prison_Avatar", &GameManager_KW3::Prison_Avatar);
    t.field("prisoner_Level5", &GameManager_KW3::prisoner_Level5);
    t.field("Level5_Prison", &GameManager_KW3::Level5_Prison);
    t.field("submarinButton", &GameManager_KW3::submarinButton);
    t.field("jeep", &GameManager_KW3::jeep);
    t.field("samarin", &GameManager_KW3::samarin);
    t.field("drvCanvas", &GameManager_KW3::drvCanvas);
    t.field("truck", &GameManager_KW3::truck);
    t.field("submarinChild", &GameManager_KW3::submarinChild);
    t.field("plane", &GameManager_KW3::plane);
    t.field("planCanvas", &GameManager_KW3::planCanvas);
    t.field("gamePlayButtons", &GameManager_KW3::gamePlayButtons);
    t.field("successPoint", &GameManager_KW3::successPoint);
    t.field("mission", &GameManager_KW3::mission);
    t.field("buttonSound", &GameManager_KW3::buttonSound);
    t.field("Targets", &GameManager_KW3::Targets);
    t.field("map", &GameManager_KW3::map);
    t.field("timeCheck", &GameManager_KW3::timeCheck);
    t.field("pausePannel", &GameManager_KW3::pausePannel);
    t.field("successPannel", &GameManager_KW3::successPannel);
    t.field("failPannel", &GameManager_KW3::failPannel);
    t.field("statementPannel", &GameManager_KW3::statementPannel);
    // The pointer is static, so a getter exposes it; the null setter leaves it without a way to be
    // written through the property.
    t.property("instance", [](const GameManager_KW3&) { return GameManager_KW3::instance; }, nullptr);
    t.field("mainCamera", &GameManager_KW3::mainCamera);
    t.field("HeliCamera", &GameManager_KW3::HeliCamera);
    t.field("changeTarget", &GameManager_KW3::changeTarget);
    t.field("Levels", &GameManager_KW3::Levels);
    t.field("modeSelection", &GameManager_KW3::modeSelection);
    t.field("checkArrow", &GameManager_KW3::checkArrow);
    t.field("currentLevel", &GameManager_KW3::currentLevel);

    t.op("playButton", &GameManager_KW3::playButton);
    t.op("gameRestart", &GameManager_KW3::gameRestart);
    t.op("Pause", &GameManager_KW3::Pause);
    t.op("Resume", &GameManager_KW3::Resume);
    t.op("Restart", &GameManager_KW3::Restart);
    t.op("Home", &GameManager_KW3::Home);
    t.op("Success", &GameManager_KW3::Success);
    t.op("TimeOver", &GameManager_KW3::TimeOver);
    t.op("OnFailAfter", &GameManager_KW3::OnFailAfter);
    t.op("Fail", &GameManager_KW3::Fail);
    t.op("Next", &GameManager_KW3::Next);
    // Its first frame sets Levels, which the countdown's first frame reads.
    t.order(-10);
}

namespace {
void show(const Handle<SceneObject>& o, bool on) { o->setActive(on); }
}  // namespace

// Each event, whatever its name, goes out through the same analytics call, labelled with
// currentLevel. That copy is taken on creation, so the label still names the level being played if
// the stored one changes meanwhile.
void GameManager_KW3::report(const char* name) const {
    CustomAnalytics::logLevelStarted(name, std::to_string(currentLevel));
}

void GameManager_KW3::click() {
    need(object().getComponent<AudioSource>(), "AudioSource of the gameplay manager").playOneShot(buttonSound);
}

// ---- Creation and first frame ----

void GameManager_KW3::onCreate() {
    instance = this;
    Material& first = *entry(Mission2, 0, "Mission2");
    first.enableKeyword("_EmissionMap");
    first.enableKeyword("_DetailAlbedoMap");
    // Has to be read before the first frame, where report and setUpLevel both depend on it.
    currentLevel = engine().prefs().getInt(progress::kCurrentLevel);
}

void GameManager_KW3::onFirstFrame() {
    report("Level_Started");
    // Holds the countdown until playButton sets the flag, which it does for levels 1 and 6 only.
    timeCheck = false;
    show(statementPannel, true);
    // A mode other than 1 or 2 leaves the materials with the textures they already have.
    const std::int32_t mode = engine().prefs().getInt(progress::kCurrentModeSelection);
    if (mode == 1) {
        applyModeTextures(envirnomentTextures_MS1);
        log::info("MS1");
    } else if (mode == 2) {
        applyModeTextures(envirnomentTextures_MS2);
        log::info("MS2");
    }
    setUpLevel();
    // Success and Next pass this copy, not currentLevel, to the progress functions.
    Levels = engine().prefs().getInt(progress::kCurrentLevel);
    modeSelection = engine().prefs().getInt(progress::kCurrentModeSelection);
}

// Reads textures 0 to 6 and writes materials 0 to 7, so both lists must be at least that long.
// Because materials 1 and 2 share a texture, the texture index runs one behind the material index
// from there on.
void GameManager_KW3::applyModeTextures(const std::vector<Handle<Texture>>& textures) {
    auto tex = [&](int k) { return entry(textures, k, "mode texture"); };
    auto mat = [&](int k) -> Material& { return *entry(Mission2, k, "Mission2"); };
    mat(0).mainTexture = tex(0);
    mat(1).mainTexture = tex(1);
    mat(2).mainTexture = tex(1);  // two materials share the second texture
    mat(3).mainTexture = tex(2);
    mat(3).setTexture("_EmissionMap", tex(2));
    mat(3).setTexture("_DetailAlbedoMap", tex(2));
    // Material 4 takes texture 3, and so on up to material 7 with texture 6. The emission map gets
    // the same texture as the main one.
    for (int k = 4; k <= 7; ++k) {
        mat(k).mainTexture = tex(k - 1);
        mat(k).setTexture("_EmissionMap", tex(k - 1));
    }
}

void GameManager_KW3::radarFollows(Transform& target) { Targets->setFollowed(target); }

// Stores indices only: target picks an entry of Target and arrow one of Arrow. onFrame looks both
// up, so the lists must be long enough for the values used in setUpLevel, up to 5 and 3.
void GameManager_KW3::setArrow(std::int32_t target, std::int32_t arrow) {
    changeTarget = target;
    checkArrow = arrow;
}

// The statement index counts from 0, so level 9 passes 8. The 0.1 is the wait before each
// character, in scaled seconds, so typing stands still while the time scale is 0.
void GameManager_KW3::banner(std::size_t statement) {
    mission->StartMissionMessage(0.1f, entry(missionStatements, static_cast<long long>(statement), "missionStatements"));
}

// On the jeep's levels the submarine is scenery: its body's own controller takes no input.
void GameManager_KW3::submarineControllerOff() {
    need(submarinChild->getComponent<CarController>(), "CarController on submarinChild").setEnabled(false);
}

// Disables just the Camera component; the mainCamera object itself stays active.
void GameManager_KW3::cameraOff() { need(mainCamera->getComponent<Camera>(), "Camera on mainCamera").setEnabled(false); }

void GameManager_KW3::giveAvatar(SceneObject& figure, const Handle<Avatar>& avatar) {
    need(figure.getComponent<AnimationController>(), "AnimationController").avatar = avatar;
}

// Chooses by currentLevel what the radar follows, where the arrow points, which statement is typed
// and which objects show. Each level from 1 to 10 hides drvCanvas, and playButton brings it back
// for 1 and 6. An object that a case doesn't mention keeps the state the scene gave it, as samarin
// does in level 2.
void GameManager_KW3::setUpLevel() {
    // Looked up on demand, so levels that don't follow the jeep never require it to have a child.
    auto jeepPoint = [&]() -> Transform& { return need(jeep->child(0), "first child of the jeep").transform(); };
    switch (currentLevel) {
    case 1:
        radarFollows(jeepPoint());
        show(samarin, false);
        show(jeep, true);
        show(drvCanvas, false);
        setArrow(0, 0);
        banner(0);
        break;
    case 2:
        radarFollows(jeepPoint());
        show(jeep, true);
        show(drvCanvas, false);
        banner(1);
        setArrow(1, 0);
        break;
    case 3:
        radarFollows(submarinChild->transform());
        show(drvCanvas, false);
        banner(2);
        setArrow(2, 1);
        show(jeep, false);
        show(samarin, true);
        break;
    case 4:
    case 9:
        submarineControllerOff();
        radarFollows(jeepPoint());
        show(drvCanvas, false);
        banner(currentLevel == 4 ? 3 : 8);
        setArrow(3, 0);
        show(jeep, true);
        show(samarin, true);
        break;
    case 5:
    case 10:
        radarFollows(truck->transform());
        show(drvCanvas, false);
        banner(currentLevel == 5 ? 4 : 9);
        setArrow(4, 2);
        show(jeep, false);
        show(samarin, false);
        show(truck, true);
        // Level 10 is level 5's set-up with the prisoners changed. Level5_Prison is laid out in
        // pairs, the even entry hidden and the odd one shown: k = 3 hides entry 6 and shows entry
        // 7.
        if (currentLevel == 10) {
            for (int k = 0; k < 4; ++k) {
                giveAvatar(*entry(prisoner_Level5, k, "prisoner_Level5"), entry(Prison_Avatar, 1, "Prison_Avatar"));
                show(entry(Level5_Prison, 2 * k, "Level5_Prison"), false);
                show(entry(Level5_Prison, 2 * k + 1, "Level5_Prison"), true);
            }
        }
        break;
    case 6:
        log::info("level6");
        // Level 6 uses level 1's target and arrow but starts the jeep from a different place.
        jeep->transform().setPosition(entry(positions, 0, "positions")->position());
        radarFollows(jeepPoint());
        show(samarin, false);
        show(jeep, true);
        show(drvCanvas, false);
        setArrow(0, 0);
        banner(5);
        break;
    case 7:
        radarFollows(jeepPoint());
        show(jeep, true);
        show(drvCanvas, false);
        banner(6);
        setArrow(1, 0);
        // The single-prisoner form of the swap level 10 makes: entry 0 gives way to entry 1, and
        // the figure gets avatar 1.
        show(entry(Level1_Prison, 0, "Level1_Prison"), false);
        show(entry(Level1_Prison, 1, "Level1_Prison"), true);
        giveAvatar(*prisoner, entry(Prison_Avatar, 1, "Prison_Avatar"));
        break;
    case 8:
        radarFollows(plane->transform());
        show(drvCanvas, false);
        banner(7);
        setArrow(5, 3);
        show(jeep, false);
        show(samarin, false);
        show(gamePlayButtons, false);
        break;
    default:
        // A number outside 1 to 10 changes nothing here, and the arrow keeps the indices it
        // already has.
        break;
    }
}

// ---- Start button and every frame ----

void GameManager_KW3::playButton() {
    click();
    engine().setTimeScale(1.0);
    show(statementPannel, false);
    auto storySet = [&](int k) { show(entry(level, k, "level"), true); };
    switch (currentLevel) {
    case 1:
    case 6:
        timeCheck = true;
        show(drvCanvas, true);
        show(gamePlayButtons, true);
        // Scales the map in its plane only; z stays at 1.
        map->setLocalScale({0.7f, 0.7f, 1.0f});
        storySet(0);
        break;
    case 2:
    case 7:
        cameraOff();
        storySet(1);
        break;
    case 3:
        cameraOff();
        storySet(2);
        break;
    case 4:
        cameraOff();
        storySet(3);
        // Levels 4 and 9 share story set 3, and each adds one of its own: 6 here, 7 for level 9.
        storySet(6);
        break;
    case 5:
    case 10:
        cameraOff();
        storySet(4);
        break;
    case 8:
        cameraOff();
        storySet(5);
        break;
    case 9:
        cameraOff();
        storySet(3);
        storySet(7);
        break;
    default:
        break;
    }
}

// Both indices are looked up afresh each time, so a new target or arrow takes effect on the next
// frame without any further call.
void GameManager_KW3::onFrame() {
    // Runs at time scale 0 too: the arrow keeps facing its target behind the panels.
    Transform& arrow = entry(Arrow, checkArrow, "Arrow")->transform();
    // The up vector is the world's y axis, which keeps the arrow from rolling as it turns.
    arrow.lookAt(entry(Target, changeTarget, "Target")->position(), glm::vec3(0, 1, 0));
}

// ---- Buttons ----

// Won or failed: from here on only the result panel's own buttons act.
bool GameManager_KW3::levelEnded() const { return successPannel->activeSelf() || failPannel->activeSelf(); }

void GameManager_KW3::gameRestart() {
    if (levelEnded()) return;
    for (const Handle<SceneObject>* v : {&jeep, &truck, &submarinChild}) {
        if ((*v)->activeSelf()) {
            // Only the vehicle's own flag counts: the submarine's body may sit under a hidden hull.
            auto* car = (*v)->componentInDescendants<CarController>(/*includeInactive=*/true);
            need(car, "CarController of the active vehicle").resetInPlace();
            return;
        }
    }
}

void GameManager_KW3::Pause() {
    // Paused after the end, a resume would run the countdown on to a second result.
    if (levelEnded()) return;
    report("GP_Pause");
    click();
    show(pausePannel, true);
    engine().setTimeScale(0.0);
}

void GameManager_KW3::Resume() {
    report("GP_Resume");
    click();
    show(pausePannel, false);
    engine().setTimeScale(1.0);
}

void GameManager_KW3::Restart() {
    report("GP_Restart");
    click();
    engine().loadScene("GamePlay");
}

void GameManager_KW3::Home() {
    report("GP_Home");
    click();
    engine().loadScene("GUI");
}

void GameManager_KW3::Success() {
    if (levelEnded()) return;  // a failed level stays failed
    report("GP_Success");
    // The goal gauges fill at time scale 0 too, so a win can come while paused.
    show(pausePannel, false);
    show(successPannel, true);
    Prefs& prefs = engine().prefs();
    log::info("LevelLock " + std::to_string(prefs.getInt(progress::kLevelLock)));
    if (progress::applyLevelWon(prefs, Levels).modeUnlocked) log::info("5 complete");
    engine().setTimeScale(0.0);
}

// Reports the time-up at once but leaves the fail panel to Fail, called by name after the delay.
// The string must stay in step with the name Fail is registered under. OnFailAfter does the same
// without the event.
void GameManager_KW3::TimeOver(float time) {
    report("GP_TimesUP");
    callLater("Fail", time);
}

void GameManager_KW3::OnFailAfter(float time) { callLater("Fail", time); }

void GameManager_KW3::Fail() {
    if (levelEnded()) return;  // a won level stays won, and a level fails once
    report("GP_Fail");
    show(failPannel, true);
}

// Lifts the freeze left by Success first, so the menu doesn't start with time stopped.
void GameManager_KW3::Next() {
    engine().setTimeScale(1.0);
    report("GP_Next");
    click();
    Prefs& prefs = engine().prefs();
    log::info("CurrentLevel " + std::to_string(prefs.getInt(progress::kCurrentLevel)));
    // Has to come before the scene load, so the stored progress is up to date when the menu
    // starts.
    const progress::NextLevelKind kind = progress::applyNextLevel(prefs, Levels);
    engine().loadScene("GUI");
    if (kind == progress::NextLevelKind::AfterLastLevel) log::info("level 10");
}

}  // namespace cb::game
