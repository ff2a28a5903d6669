#pragma once
// What makes the levels' drives a drive: the prison compound's solid walls and cell blocks, the
// army checkpoint's lane before the hills, the harbour nets' gap, the ramps on the long straights,
// the gang's hideout at the hills, the guards' cars on patrol, and the barriers at the map's edges
// (with a way back for any body that still falls below the world).
#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/scene.hpp"

namespace cb::scenes {

void buildLevelCourses(Scene& scene, SceneObject& world, game::GameManager_KW3& manager);

}  // namespace cb::scenes
