#include "app/game.hpp"

#include "platform/audio/audio_output.hpp"
#include "platform/packages/minimap_radar.hpp"
#include "platform/packages/tween.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/sdk/analytics.hpp"
#include "platform/system/application.hpp"
#include "scenes/scene_list.hpp"

namespace cb::app {

void installServices(Engine& engine, ServiceOptions options) {
    // Each engine service joins here, in the order it must be built.
    // Application services and the two local SDKs (headless runs never start a browser).
    engine.addService(std::make_unique<Application>(engine, engine.config().headless ? LinkLauncher{} : LinkLauncher{spawnProgram}));
    AdSettings ads = options.adSettings ? std::move(*options.adSettings) : AdSettings::load(engine.config().dataDir / "ads.json");
    auto adSdk = std::make_unique<AdMediationSdk>(std::move(ads), &engine);
    auto analytics = std::make_unique<AnalyticsSdk>(engine.config().userDataDir);
    adSdk->setFailing(options.sdkFaults);
    analytics->setFailing(options.sdkFaults);
    engine.addService(std::move(adSdk));
    engine.addService(std::move(analytics));
    // Physics steps in the fixed step; tweens advance once per frame; the radar reads its markers.
    PhysicsWorld::install(engine);
    Tweens::install(engine);
    engine.addService(std::make_unique<RadarMarkers>());
    // Headless sound: what played is recorded; the window brings a real output.
    engine.addService<AudioOutput>(options.audio ? std::move(options.audio) : std::make_unique<AudioRecorder>());
    const auto& dir = engine.config().userDataDir;
    engine.addService(std::make_unique<Settings>(dir, options.settings ? *options.settings : loadSettings(dir)));
}

std::unique_ptr<Engine> createGame(EngineConfig config, ServiceOptions options) {
    auto engine = std::make_unique<Engine>(std::move(config));
    installServices(*engine, std::move(options));
    scenes::addGameScenes(*engine);
    return engine;
}

}  // namespace cb::app
