#pragma once
// Builds the engine the way the game runs it: services in their written order, then the scenes.
#include <memory>

#include "platform/core/engine.hpp"

namespace cb::app {

// The services every run needs, in the order they are built (torn down in reverse).
void installServices(Engine& engine);

std::unique_ptr<Engine> createGame(EngineConfig config);

}  // namespace cb::app
