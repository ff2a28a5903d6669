#pragma once
#include "platform/core/engine.hpp"

namespace cb::scenes {

// The build list: 0 the start-up scene, 1 "GUI", 2 "GamePlay".
void addGameScenes(Engine& engine);

void buildStartup(Scene& scene);
void buildMenu(Scene& scene);
void buildGameplay(Scene& scene);

}  // namespace cb::scenes
