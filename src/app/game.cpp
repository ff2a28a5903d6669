#include "app/game.hpp"

#include "scenes/scene_list.hpp"

namespace cb::app {

void installServices([[maybe_unused]] Engine& engine) {
    // Each engine service joins here, in the order it must be built.
}

std::unique_ptr<Engine> createGame(EngineConfig config) {
    auto engine = std::make_unique<Engine>(std::move(config));
    installServices(*engine);
    scenes::addGameScenes(*engine);
    return engine;
}

}  // namespace cb::app
