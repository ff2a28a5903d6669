#pragma once
// The gameplay scene's cars on their ground, the play camera that trails the jeep, and the
// minimap radar. The helicopter has a builder of its own.
#include "platform/core/scene.hpp"
#include "platform/packages/minimap_radar.hpp"

namespace cb::scenes {

struct GameplayVehicles {
    SceneObject* jeep = nullptr;           // first child: the point the radar follows
    SceneObject* truck = nullptr;
    SceneObject* submarine = nullptr;      // the hull root
    SceneObject* submarineBody = nullptr;  // the driven body with its car controller
};

GameplayVehicles buildGameplayVehicles(Scene& scene, SceneObject& world, SceneObject& mainCamera);
// The radar that the gameplay manager points at the level's vehicle.
MinimapRadar& addMinimapRadar(SceneObject& minimap);

}  // namespace cb::scenes
