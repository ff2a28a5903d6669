/*
 * Runs a tool's body on a headless engine over a data folder, holding the folder's store open
 * first. The body's return value becomes the result only if the store opened; otherwise the
 * caller's own status stands.
 */
#include "app/headless_session.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"

namespace cb::app {

int runHeadlessSession(const Options& options, const char* argv0, const char* what, int storeFailStatus,
                       const std::function<int(Engine&)>& body) {
    std::filesystem::path userDir = options.dataDir;
    bool temporary = false;
    if (!options.dataDirGiven) {
        // mkdtemp writes its choice over the six X's in place, so pattern itself becomes the
        // folder's path.
        std::string pattern = (std::filesystem::temp_directory_path() / ("cellblock-" + std::string(what) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cellblock: cannot make a data folder for the %s\n", what);
            return 2;
        }
        userDir = pattern;
        temporary = true;
    }
    int status = storeFailStatus;
    {
        // This inner block destroys the engine, and the store it owns, before the log closes and
        // before a temporary folder is removed below.
        Logger::instance().setMinEchoLevel(LogLevel::Warning);
        EngineConfig config;
        config.headless = true;
        config.dataDir = defaultAssetsDir(argv0);
        config.userDataDir = userDir;
        std::unique_ptr<Prefs> prefs;
        try {
            prefs = Prefs::open(userDir);
        } catch (const PrefsLockedError& e) {
            std::fprintf(stderr, "cellblock: %s\n", e.what());
        }
        if (prefs) Logger::instance().openFile(userDir);  // once the folder is ours: the lock comes first
        if (prefs) {
            ServiceOptions services;
            services.sdkFaults = options.sdkFaults;
            auto engine = createGame(config, std::move(services));
            engine->setPrefs(std::move(prefs));
            status = body(*engine);
        }
        Logger::instance().closeFile();
    }
    if (temporary) {
        // The error code overload keeps a failed removal from throwing, so the body's status still
        // gets back.
        std::error_code ec;
        std::filesystem::remove_all(userDir, ec);
    }
    return status;
}

}  // namespace cb::app
