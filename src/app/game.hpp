#pragma once
// Builds the engine the way the game runs it: services in their written order, then the scenes.
#include <memory>
#include <optional>

#include "platform/core/engine.hpp"
#include "platform/sdk/ad_mediation.hpp"

namespace cb::app {

struct ServiceOptions {
    // The ad placements; by default the data folder's ads.json. Tests give them directly.
    std::optional<AdSettings> adSettings;
};

// Every service of a run, in the order they are built (torn down in reverse). Nothing installs a
// service anywhere else, so a missing one is reported, never quietly made.
void installServices(Engine& engine, ServiceOptions options = {});

std::unique_ptr<Engine> createGame(EngineConfig config);

}  // namespace cb::app
