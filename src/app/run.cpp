#include "app/run.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/game.hpp"
#include "app/options.hpp"
#include "app/scenario_runner.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/system/file_request.hpp"

namespace cb::app {

namespace {

int runFrames(Engine& engine, const Options& options) {
    const bool paced = !options.headless;  // no window yet: keep real time so play feels right
    long n = 0;
    auto next = std::chrono::steady_clock::now();
    while (!engine.quitRequested() && (!options.frames || n < *options.frames)) {
        engine.frame(options.dt);
        if (options.headless) FileRequest::settleAll();  // a headless run repeats exactly
        ++n;
        if (paced) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(options.dt));
            std::this_thread::sleep_until(next);
        }
    }
    return 0;
}

}  // namespace

int run(int argc, char** argv) {
    Options options;
    if (auto exit = parseOptions(argc, argv, options)) return *exit;
    // Scenario mode: the runner sets up its own data folder and engine.
    if (!options.scenario.empty()) {
        if (options.level) {
            std::fprintf(stderr, "cellblock: --level cannot go with --scenario (a script sets its own prefs)\n");
            return 2;
        }
        return runScenario(options, argc > 0 ? argv[0] : nullptr);
    }
    if (options.level && !options.scene.empty() && options.scene != "GamePlay") {
        std::fprintf(stderr, "cellblock: --level starts \"GamePlay\", not \"%s\"\n", options.scene.c_str());
        return 2;
    }

    EngineConfig config;
    config.headless = options.headless;
    config.dataDir = defaultAssetsDir(argc > 0 ? argv[0] : nullptr);
    config.userDataDir = options.dataDirGiven ? options.dataDir : defaultUserDataDir();

    Logger::instance().openFile(config.userDataDir);
    std::unique_ptr<Prefs> prefs;
    try {
        prefs = Prefs::open(config.userDataDir);
    } catch (const PrefsLockedError& e) {
        std::fprintf(stderr, "cellblock: %s\n", e.what());
        return 1;
    }
    if (!options.headless) log::warning("no window yet: running headless in real time");

    auto engine = createGame(config);
    engine->setPrefs(std::move(prefs));
    if (options.level) {
        progress::chooseLevel(engine->prefs(), *options.level);
        engine->loadScene("GamePlay");
    } else if (!options.scene.empty()) {
        if (engine->sceneIndex(options.scene) < 0) {
            std::fprintf(stderr, "cellblock: no scene named \"%s\"\n", options.scene.c_str());
            return 2;
        }
        engine->loadScene(options.scene);
    } else {
        engine->loadScene(0);
    }
    engine->applySceneSwitch();
    return runFrames(*engine, options);
}

}  // namespace cb::app
