// The "GamePlay" scene: the level flow's manager, countdown and banner, the four vehicles on the
// ground, the story-set roots, guide arrows and their targets, the minimap and every panel.
#include <array>
#include <string>

#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/missions.hpp"
#include "levelflow/time_controller.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/anim/avatar.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/material.hpp"
#include "platform/render/texture.hpp"
#include "scenes/gameplay_courses.hpp"
#include "scenes/gameplay_helicopter.hpp"
#include "scenes/gameplay_story.hpp"
#include "scenes/gameplay_vehicles.hpp"
#include "scenes/level_table.hpp"
#include "scenes/models/gameplay_dressing.hpp"
#include "scenes/scene_list.hpp"
#include "scenes/scene_ui.hpp"

namespace cb::scenes {

namespace {

using game::GameManager_KW3;
using game::Missions;
using game::TimeController;

// The new object belongs to the scene; callers keep the returned reference or wrap it in hidden().
SceneObject& child(Scene& s, const std::string& name, SceneObject& parent) { return s.createObject(name, &parent); }

// Pop-up panels over the level, opaque so nothing behind shows through among their texts, and
// their dark buttons.
const PanelStyle kPopup{{900.0f, 600.0f}, {0.02f, 0.02f, 0.03f, 1.0f}, {0.0f, 220.0f}, {860.0f, 80.0f}, 56};
// The HUD's Pause and Reset buttons take only the colour from this style and set their own
// narrower sizes.
const ButtonStyle kPanelButton{{260.0f, 90.0f}, {0.15f, 0.15f, 0.2f, 0.9f}, 36};

// The operation is passed as text, so renaming one on the manager means changing the matching
// strings in the calls below as well.
Button& button(Scene& s, const std::string& name, SceneObject& parent, glm::vec2 pos, const std::string& text,
               Component& target, const char* op) {
    // The qualified name picks the shared helper declared directly in cb::scenes, not this wrapper
    // of the same name.
    return bound(scenes::button(s, name, parent, pos, kPanelButton, text), target, op);
}

SceneObject& panel(Scene& s, const std::string& name, SceneObject& canvas, const std::string& title) {
    return scenes::panel(s, name, canvas, title, kPopup);
}

Texture& texture(Scene& s, const std::string& name, glm::vec4 a, glm::vec4 b, int cell) {
    Texture& t = s.createAsset<Texture>(name);
    t.checker(32, 32, cell, a, b);
    return t;
}

}  // namespace

// The order of the steps matters. Helpers read what earlier steps stored in the manager: the
// helicopter needs the cameras, vehicles, guide targets and plane controls, and the vehicle parts
// need the story sets. The courses come near the end because they walk over the bodies made so
// far.
void buildGameplay(Scene& s) {
    // ---- Manager, countdown, banner ----
    SceneObject& managerObject = s.createObject("Game Manager");
    managerObject.addComponent<AudioSource>();
    auto& manager = managerObject.addComponent<GameManager_KW3>();
    auto& countdown = s.createObject("Level Countdown").addComponent<TimeController>();
    countdown.timeToCompleteLevels = timeLimitsByLevel();
    auto& banner = s.createObject("Mission Banner").addComponent<Missions>();
    banner.audioSource = &banner.object().addComponent<AudioSource>();
    banner.clip = &s.createAsset<AudioClip>("Typewriter Click", 0.05);

    // Levels count from 1 and the list from 0, so level 1's statement lands at index 0 and level
    // 10's at index 9.
    for (int n = 1; n <= 10; ++n) manager.missionStatements.emplace_back(level(n).statement);
    manager.mission = &banner;
    manager.buttonSound = &s.createAsset<AudioClip>("Button Click", 0.1);

    // ---- Cameras ----
    SceneObject& mainCamera = s.createObject("Main Camera");
    mainCamera.addComponent<Camera>();
    mainCamera.transform().setPosition({0.0f, 6.0f, -12.0f});
    manager.mainCamera = &mainCamera;
    SceneObject& heliCamera = hidden(s.createObject("Helicopter Camera"));
    heliCamera.addComponent<Camera>();
    // Only a provisional place: buildGameplayHelicopter moves this camera behind the level 8 start
    // and turns it towards the aircraft.
    heliCamera.transform().setPosition({0.0f, 40.0f, -20.0f});
    manager.HeliCamera = &heliCamera;

    // ---- World: ground, environment materials and the two modes' textures ----
    SceneObject& world = s.createObject("World");
    // The order here becomes the index in Mission2. The texture lists have no entry for the road,
    // so the positions part from index 2 on: Watchtowers is material 3, while Towers is texture 2.
    const std::array<const char*, 8> materialNames = {"Prison Walls",  "Yard Ground",  "Road Asphalt", "Watchtowers",
                                                      "Harbour Water", "Army Barracks", "Fences",       "Sky Dome"};
    for (const char* name : materialNames) {
        Material& m = s.createAsset<Material>(name);
        manager.Mission2.emplace_back(&m);
        child(s, std::string(name) + " Scenery", world);
    }
    const std::array<const char*, 7> textureNames = {"Walls", "Ground", "Towers", "Water", "Barracks", "Fences", "Sky"};
    for (int k = 0; k < 7; ++k) {
        // Runs from 0 to 6/7 and never reaches 1, which gives each surface its own tint. For the
        // last one, f is about 0.857, so the day colours get a green of 0.7 - 0.257 = 0.443 and a
        // blue of 0.35 + 0.257 = 0.607.
        const float f = static_cast<float>(k) / 7.0f;
        manager.envirnomentTextures_MS1.emplace_back(&texture(s, std::string("Day ") + textureNames[k],
                                                              {0.75f, 0.7f - 0.3f * f, 0.5f, 1.0f},
                                                              {0.55f, 0.5f, 0.35f + 0.3f * f, 1.0f}, 4 + k));
        // Pushed in the same pass as the day texture, so one index means the same surface in both
        // lists.
        manager.envirnomentTextures_MS2.emplace_back(&texture(s, std::string("Night ") + textureNames[k],
                                                              {0.1f, 0.12f + 0.2f * f, 0.25f, 1.0f},
                                                              {0.02f, 0.05f, 0.12f + 0.2f * f, 1.0f}, 4 + k));
    }

    // ---- Vehicles ----
    GameplayVehicles vehicles = buildGameplayVehicles(s, world, mainCamera);
    // buildLevelCourses compares each body with the manager's jeep and truck to decide which ones
    // return to a level's start. Without these two handles they would be treated like any other
    // body.
    manager.jeep = vehicles.jeep;
    manager.truck = vehicles.truck;
    manager.samarin = vehicles.submarine;
    // Kept apart from samarin because the body is the object whose CarController the play camera
    // is given on the submarine level.
    manager.submarinChild = vehicles.submarineBody;
    SceneObject& jeepStart = child(s, "Jeep Start Level 6", world);
    jeepStart.transform().setPosition(level(6).start);
    manager.positions.emplace_back(&jeepStart.transform());

    // ---- Story sets: filled by buildGameplayStories; the start button shows one or two ----
    SceneObject& stories = s.createObject("Story Sets");
    // The order of the names fixes each set's index, and the code below relies on it: 1 is the
    // prison set, 2 the harbour set and 4 the truck set. Reordering the names would put the
    // figures and cells into other sets without any error.
    for (const char* name : kStorySetNames) manager.level.emplace_back(&hidden(child(s, name, stories)));

    // Prison sets and prisoner figures that levels 7 and 10 swap.
    auto figure = [&](const std::string& name, SceneObject& parent) -> SceneObject& {
        SceneObject& o = child(s, name, parent);
        o.addComponent<AnimationController>().setEnabled(false);  // the story switches it on
        // The return type has to be spelled out as a reference; left to deduction, the lambda
        // would return a SceneObject by value instead of the scene's own object.
        return o;
    };
    SceneObject& cellSet = *manager.level[1];
    manager.Level1_Prison.emplace_back(&child(s, "Prison Block Old Wing", cellSet));
    // The visible wing is pushed first and the hidden one second, so index 0 is what shows at the
    // start.
    manager.Level1_Prison.emplace_back(&hidden(child(s, "Prison Block New Wing", cellSet)));
    manager.prisoner = &figure("Prisoner", cellSet);
    SceneObject& truckSet = *manager.level[4];
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 1);
        // Day and night cells alternate in one flat list: cell k has its day version at 2k and its
        // night version at 2k + 1, so the fourth cell (k = 3) sits at 6 and 7.
        manager.Level5_Prison.emplace_back(&child(s, "Truck Prison Cell " + n + " Day", truckSet));
        manager.Level5_Prison.emplace_back(&hidden(child(s, "Truck Prison Cell " + n + " Night", truckSet)));
        manager.prisoner_Level5.emplace_back(&figure("Truck Prisoner " + n, truckSet));
    }
    manager.Prison_Avatar.emplace_back(&s.createAsset<Avatar>("Prisoner Avatar Orange"));
    manager.Prison_Avatar.emplace_back(&s.createAsset<Avatar>("Prisoner Avatar Striped"));

    // ---- Guide arrows and what they point at ----
    SceneObject& guide = s.createObject("Guide");
    for (const GuideTarget& target : kGuideTargets) {
        SceneObject& t = child(s, target.name, guide);
        t.transform().setPosition(target.place);
        t.addComponent<RadarMarker>().icon = "goal";
        // The targets keep the order of kGuideTargets, and the list must be filled before
        // buildGameplayHelicopter runs.
        manager.Target.emplace_back(&t.transform());
    }
    const std::array<const char*, 4> arrowNames = {"Guide Arrow Jeep", "Guide Arrow Submarine", "Guide Arrow Truck",
                                                   "Guide Arrow Helicopter"};
    // The index stands for the vehicle, in the order of the names: 0 jeep, 1 submarine, 2 truck, 3
    // helicopter.
    for (int k = 0; k < 4; ++k) manager.Arrow.emplace_back(&child(s, arrowNames[k], guide));

    // ---- In-level UI ----
    SceneObject& hud = s.createObject("HUD Canvas");
    hud.addComponent<Canvas>();
    // Every control stands inside what each window from 4:3 to 21:9 shows of the canvas (x within
    // 821, y within 461 of the middle), and none on another.
    SceneObject& drive = uiObject(s, "Driving Controls", &hud, {0.0f, -370.0f}, {1800.0f, 200.0f});
    const std::array<std::pair<const char*, float>, 4> pedals = {
        {{"Steer Left Button", -740.0f}, {"Steer Right Button", -550.0f}, {"Brake Button", 550.0f}, {"Throttle Button", 740.0f}}};
    // The outer pedals reach 740 + 80 = 820 from the middle, one unit inside the limit of 821, and
    // their lower edge is at -370 - 80 = -450, inside 461. Wider or lower pedals would be cut off
    // in some windows.
    for (const auto& [name, x] : pedals) uiObject(s, name, &drive, {x, 0.0f}, {160.0f, 160.0f}).addComponent<Image>();
    manager.drvCanvas = &drive;
    // It covers the same area as the driving controls, so it starts hidden. The throttle lever
    // placed in it reaches down to -370 + 100 - 180 = -450.
    SceneObject& planeControls = hidden(uiObject(s, "Helicopter Controls", &hud, {0.0f, -370.0f}, {1800.0f, 200.0f}));
    manager.planCanvas = &planeControls;
    manager.submarinButton =
        &hidden(uiObject(s, "Submarine Dive Buttons", &hud, {730.0f, -120.0f}, {200.0f, 300.0f}));  // over the throttle
    SceneObject& levelButtons = uiObject(s, "Gameplay Buttons", &hud, {0.0f, 410.0f}, {1800.0f, 120.0f});
    // The right edge is at 740 + 75 = 815 and the top at 410 + 45 = 455, both just inside the
    // limits. The reset button ends at 500 + 110 = 610, clear of this one's left edge at 665.
    bound(scenes::button(s, "Pause Button", levelButtons, {740.0f, 0.0f}, {{150.0f, 90.0f}, kPanelButton.colour, 36}, "II"),
          manager, "Pause");
    bound(scenes::button(s, "Reset Vehicle Button", levelButtons, {500.0f, 0.0f}, {{220.0f, 90.0f}, kPanelButton.colour, 36},
                         "Reset"),
          manager, "gameRestart");
    manager.gamePlayButtons = &levelButtons;
    SceneObject& gauge = uiObject(s, "Helicopter Goal Gauge", &hud, {0.0f, 380.0f}, {600.0f, 40.0f});
    auto& gaugeImage = gauge.addComponent<Image>();
    gaugeImage.fillMethod = ImageFill::Horizontal;
    gaugeImage.setFillAmount(0.0f);
    manager.successPoint = &gaugeImage;
    // Also reads the CarControllers of the truck and the submarine body, so the vehicles must
    // exist by now.
    buildGameplayHelicopter(s, world, manager, vehicles, mainCamera);

    // On a dark plate of its own: the sky behind may be as light as the digits.
    countdown.timecounterText = &label(s, "Time Display", hud, {-700.0f, 410.0f}, {240.0f, 90.0f}, "", 48);
    countdown.timecounterText->object().addComponent<Image>().color = {0.02f, 0.02f, 0.03f, 0.7f};
    // A dark backdrop of its own too.
    SceneObject& timeUpPanel = hidden(uiObject(s, "Time Up Panel", &hud, {0.0f, 120.0f}, {900.0f, 160.0f}));
    timeUpPanel.addComponent<Image>().color = {0.02f, 0.02f, 0.03f, 0.85f};
    countdown.TimeUptext = &label(s, "Time Up Text", timeUpPanel, {0.0f, 0.0f}, {880.0f, 140.0f}, "", 60);

    VehicleSceneParts parts;
    parts.world = &world;
    parts.mainCamera = &mainCamera;
    parts.hud = &hud;
    parts.driveControls = &drive;
    parts.submarineButtons = manager.submarinButton.get();
    parts.stories = &stories;
    // The same object as cellSet above, so whatever is added through parts joins the prison wings
    // and the prisoner.
    parts.prisonSet = manager.level[1].get();
    parts.harbourSet = manager.level[2].get();
    addVehicleGameplay(s, vehicles, parts);
    buildGameplayStories(s, manager);

    // It fills the gap between its neighbours: its top at 195 + 150 = 345 stays under the pause
    // button's lower edge at 365, and its bottom at 45 stays above the dive buttons' top at 30.
    SceneObject& minimap = uiObject(s, "Minimap", &hud, {670.0f, 195.0f}, {300.0f, 300.0f});  // under the pause button
    minimap.addComponent<Image>().color = {0.1f, 0.2f, 0.1f, 0.8f};
    manager.map = &minimap.transform();
    // Not to be confused with Target: that is the list of guide transforms, this is the radar that
    // addMinimapRadar returns.
    manager.Targets = &addMinimapRadar(minimap);

    // ---- Panels ----
    SceneObject& panels = s.createObject("Panels Canvas");
    // The HUD canvas sets no order of its own; this value is what places the pop-ups over its
    // controls.
    panels.addComponent<Canvas>().sortOrder = 1;
    SceneObject& statement = hidden(panel(s, "Mission Statement Panel", panels, "Mission"));
    SceneObject& statementText = uiObject(s, "Mission Statement Text", &statement, {0.0f, 20.0f}, {820.0f, 300.0f});
    statementText.addComponent<Text>().fontSize = 40;
    // The text starts empty. The banner is given the component itself, fetched again because the
    // line above used addComponent's result only to set the font size.
    banner.missionTextMesh = statementText.getComponent<Text>();
    // Its top edge at -220 + 45 = -175 leaves 15 units below the key help, which ends at -120 - 40
    // = -160.
    button(s, "Start Button", statement, {0.0f, -220.0f}, "Start", manager, "playButton");
    // The keys, told once where every level begins.
    label(s, "Briefing Keys", statement, {0.0f, -120.0f}, {860.0f, 80.0f},
          "Drive: arrows or WASD, Space brakes. Esc pauses, Enter confirms.\n"
          "Helicopter: W/S throttle, arrows fly. Submarine: R up, F down.\n"
          "Gamepad: left stick, triggers, A confirms, B back, Start pauses.",
          24);
    manager.statementPannel = &statement;

    SceneObject& pause = hidden(panel(s, "Pause Panel", panels, "Paused"));
    button(s, "Resume Button", pause, {0.0f, 60.0f}, "Resume", manager, "Resume");
    // Restart and Home recur on three panels with the same operations; the panel's name in front
    // keeps the object names distinct.
    button(s, "Pause Restart Button", pause, {-300.0f, -140.0f}, "Restart", manager, "Restart");
    button(s, "Pause Home Button", pause, {300.0f, -140.0f}, "Home", manager, "Home");
    manager.pausePannel = &pause;

    SceneObject& success = hidden(panel(s, "Success Panel", panels, "Mission Complete"));
    button(s, "Next Button", success, {0.0f, 60.0f}, "Next", manager, "Next");
    button(s, "Success Restart Button", success, {-300.0f, -140.0f}, "Restart", manager, "Restart");
    button(s, "Success Home Button", success, {300.0f, -140.0f}, "Home", manager, "Home");
    manager.successPannel = &success;

    SceneObject& fail = hidden(panel(s, "Fail Panel", panels, "Mission Failed"));
    button(s, "Fail Restart Button", fail, {-300.0f, -140.0f}, "Restart", manager, "Restart");
    button(s, "Fail Home Button", fail, {300.0f, -140.0f}, "Home", manager, "Home");
    manager.failPannel = &fail;

    // Gives FallRecovery to every object that has a RigidBody at this moment. A body created after
    // this call would get no way back when it falls out of the world, so new vehicles or props
    // with bodies belong above it.
    buildLevelCourses(s, world, manager);
    // Receives only the scene, so it has to find what it dresses there and not through the manager
    // or the local references.
    models::dressGameplay(s);
}

}  // namespace cb::scenes
