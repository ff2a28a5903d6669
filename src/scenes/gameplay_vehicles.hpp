#pragma once
// The gameplay scene's cars on their ground, the play camera that trails the jeep, the minimap
// radar, and the cars' goals and controls. The helicopter has a builder of its own.
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/minimap_radar.hpp"

namespace cb::scenes {

struct GameplayVehicles {
    SceneObject* jeep = nullptr;           // first child: the point the radar follows
    SceneObject* truck = nullptr;
    SceneObject* submarine = nullptr;      // the hull root
    SceneObject* submarineBody = nullptr;  // the driven body with its car controller
};

GameplayVehicles buildGameplayVehicles(Scene& scene, SceneObject& world, SceneObject& mainCamera);

// What the vehicles' own components reach in the rest of the scene.
struct VehicleSceneParts {
    SceneObject* world = nullptr;
    SceneObject* mainCamera = nullptr;        // carries the play camera and its follow camera
    SceneObject* hud = nullptr;               // the in-level canvas, for the goal gauges
    SceneObject* driveControls = nullptr;     // the pedals and steering buttons
    SceneObject* submarineButtons = nullptr;  // shown when the submarine is handed over
    SceneObject* stories = nullptr;           // parent of the closing story sets
    SceneObject* prisonSet = nullptr;         // the jeep's prison cut-scene (levels 2, 7)
    SceneObject* harbourSet = nullptr;        // the submarine's boarding story (level 3)
};

// The jeep's and truck's goal gauges and zones, the truck's checkpoint chain, the submarine's
// dive controls and boarding trigger, and the hold controls that drive the cars.
void addVehicleGameplay(Scene& scene, const GameplayVehicles& vehicles, const VehicleSceneParts& parts);
// The radar that the gameplay manager points at the level's vehicle.
MinimapRadar& addMinimapRadar(SceneObject& minimap);

}  // namespace cb::scenes
