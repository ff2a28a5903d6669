#pragma once
// Builds the engine the way the game runs it: services in their written order, then the scenes.
#include <memory>
#include <optional>

#include "platform/audio/audio_output.hpp"
#include "platform/core/engine.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/system/settings.hpp"

namespace cb::app {

struct ServiceOptions {
    // The ad placements; by default the data folder's ads.json. Tests give them directly.
    std::optional<AdSettings> adSettings;
    // Where sound goes; by default it is recorded (headless runs, tests).
    std::unique_ptr<AudioOutput> audio;
    // The player's settings; by default read from the user data folder.
    std::optional<SettingsValues> settings;
    // The ad and analytics SDKs refuse every call: the game must play on without them.
    bool sdkFaults = false;
};

// Every service of a run, in the order they are built (torn down in reverse). Nothing installs a
// service anywhere else, so a missing one is reported, never quietly made.
void installServices(Engine& engine, ServiceOptions options = {});

std::unique_ptr<Engine> createGame(EngineConfig config, ServiceOptions options = {});

}  // namespace cb::app
