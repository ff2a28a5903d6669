#include "app/run.hpp"

#include <cstdio>
#include <fstream>
#include <optional>

#include "app/autoplay.hpp"
#include "app/game.hpp"
#include "app/options.hpp"
#include "app/replay.hpp"
#include "app/scenario_runner.hpp"
#include "app/window_module.hpp"
#include "app/store_churn.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/system/file_request.hpp"

namespace cb::app {

namespace {

int runFrames(Engine& engine, const Options& options) {
    long n = 0;
    // Tested before the frame, so a limit of 0 runs none; without a limit only a quit request ends
    // the loop.
    while (!engine.quitRequested() && (!options.frames || n < *options.frames)) {
        engine.frame(options.dt);
        FileRequest::settleAll();  // a headless run repeats exactly
        ++n;
    }
    return 0;
}

}  // namespace

int run(int argc, char** argv) {
    Options options;
    if (auto exit = parseOptions(argc, argv, options)) return *exit;
    if (options.autoplay || !options.replay.empty()) return runAutoplay(options, argc > 0 ? argv[0] : nullptr);
    if (options.churnSettings) return runSettingsChurnOrCheck(options, argc > 0 ? argv[0] : nullptr);
    if (options.storeChurn) return runStoreChurn(options, argc > 0 ? argv[0] : nullptr);
    if (!options.storeCheck.empty()) return runStoreCheck(options, argc > 0 ? argv[0] : nullptr);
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

    // The settings only read (the data folder is not taken yet): the window opens as they say,
    // unless the command line says otherwise for this run.
    const std::filesystem::path userDataDir = options.dataDirGiven ? options.dataDir : defaultUserDataDir();
    if (userDataDir.empty()) {
        std::fprintf(stderr, "cellblock: neither HOME nor XDG_DATA_HOME is set, so there is no folder for the progress; "
                             "give one with --data-dir DIR\n");
        return 2;
    }
    const SettingsValues settings = loadSettings(userDataDir);
    Options shown = options;
    if (!options.sizeGiven) {
        shown.width = settings.windowSize.x;
        shown.height = settings.windowSize.y;
    }
    shown.fullscreen = options.fullscreen || settings.fullscreen;
    if (!options.vsyncGiven) shown.vsync = settings.vsync;

    // The window first: with no display the run stops here, before it takes the data folder.
    std::unique_ptr<WindowSide> window;
    if (!options.headless) {
        std::string error;
        window = loadWindowSide(error);
        if (!window) {
            std::fprintf(stderr, "cellblock: cannot load the window module (%s); use --headless to run without one\n", error.c_str());
            return 1;
        }
        if (!window->openWindow(shown, error)) {
            std::fprintf(stderr, "cellblock: cannot open a window (%s); use --headless to run without one\n", error.c_str());
            return 1;
        }
    }

    EngineConfig config;
    config.headless = options.headless;
    config.dataDir = defaultAssetsDir(argc > 0 ? argv[0] : nullptr);
    config.userDataDir = userDataDir;

    // The lock first: a second copy refused here has not touched the running copy's files.
    std::unique_ptr<Prefs> prefs;
    try {
        prefs = Prefs::open(config.userDataDir);
    } catch (const PrefsLockedError& e) {
        std::fprintf(stderr, "cellblock: %s\n", e.what());
        return 1;
    }
    Logger::instance().openFile(config.userDataDir);

    ServiceOptions services;
    services.settings = settings;
    services.sdkFaults = options.sdkFaults;
    if (window) services.audio = window->openSound(settings);
    auto engine = createGame(config, std::move(services));
    engine->setPrefs(std::move(prefs));
    // A recording starts from the store as it is now, before the run writes to it.
    std::ofstream recordFile;
    std::optional<ReplayWriter> writer;
    if (window && !options.record.empty()) {
        recordFile.open(options.record, std::ios::binary | std::ios::trunc);
        if (!recordFile) {
            std::fprintf(stderr, "cellblock: --record: cannot write %s\n", options.record.string().c_str());
            return 2;
        }
        writer.emplace(recordFile, options.level, true, engine->prefs(), options.record.string());
    }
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
    if (!window) return runFrames(*engine, options);
    WindowRun run;
    if (writer) run.record = &*writer;
    const int status = window->run(*engine, options, run);
    if (writer && writer->failed()) return 2;  // said at once, when it failed; the player played on
    return status;
}

}  // namespace cb::app
