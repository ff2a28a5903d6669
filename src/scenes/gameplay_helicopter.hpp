#pragma once
// Level 8's helicopter: its body with the "Main Rotor" and "Tail Rotor" children, its throttle
// and joystick on the manager's plane controls, the "Level6" goal volume and the helicopter
// camera; and the play camera's target on the submarine and truck levels.
#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/scene.hpp"
#include "scenes/gameplay_vehicles.hpp"

namespace cb::scenes {

// Needs the manager's planCanvas, HeliCamera and Target set; sets its plane.
SceneObject& buildGameplayHelicopter(Scene& scene, SceneObject& world, game::GameManager_KW3& manager,
                                     const GameplayVehicles& vehicles, SceneObject& mainCamera);

}  // namespace cb::scenes
