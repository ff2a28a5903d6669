#pragma once
// What makes the levels' drives a drive: the prison compound's solid walls and cell blocks, the
// army roadblock before the hills, and the guards' cars patrolling the roads.
#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/scene.hpp"

namespace cb::scenes {

void buildLevelCourses(Scene& scene, SceneObject& world, game::GameManager_KW3& manager);

}  // namespace cb::scenes
