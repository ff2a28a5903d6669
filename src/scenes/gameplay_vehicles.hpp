#pragma once
// The gameplay scene's vehicles on their ground, the play camera that trails the jeep, and the
// minimap radar.
#include "platform/core/scene.hpp"
#include "platform/packages/minimap_radar.hpp"

namespace cb::scenes {

struct GameplayVehicles {
    SceneObject* jeep = nullptr;           // first child: the point the radar follows
    SceneObject* truck = nullptr;
    SceneObject* submarine = nullptr;      // the hull root
    SceneObject* submarineBody = nullptr;  // the driven body with its car controller
    SceneObject* plane = nullptr;
};

GameplayVehicles buildGameplayVehicles(Scene& scene, SceneObject& world, SceneObject& mainCamera);
// The radar that the gameplay manager points at the level's vehicle.
MinimapRadar& addMinimapRadar(SceneObject& minimap);

}  // namespace cb::scenes
