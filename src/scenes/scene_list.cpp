/*
 * Registers the scene builders; keep the order, since it gives the build indices.
 */
#include "scenes/scene_list.hpp"

namespace cb::scenes {

void addGameScenes(Engine& engine) {
    engine.addScene("Startup", buildStartup);
    engine.addScene("GUI", buildMenu);
    engine.addScene("GamePlay", buildGameplay);
}

}  // namespace cb::scenes
