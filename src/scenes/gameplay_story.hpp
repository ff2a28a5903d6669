#pragma once
// The story sets of "GamePlay": the openings under the manager's `level` roots and the two closing
// sets under the jeep's `Level4_End` and the truck's `set2`, with their figures, points, doors,
// cameras and clips. Built after the vehicles and the helicopter, whose objects they hand over.
#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/scene.hpp"

namespace cb::scenes {

void buildGameplayStories(Scene& scene, game::GameManager_KW3& manager);

}  // namespace cb::scenes
