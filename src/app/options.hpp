#pragma once
// The command line of `cellblock`.
#include <filesystem>
#include <optional>
#include <string>

namespace cb::app {

struct Options {
    bool headless = false;
    std::optional<long> frames;  // stop after this many frames
    std::filesystem::path dataDir;  // user data folder; empty: the platform default
    bool dataDirGiven = false;
    std::string scene;  // start here instead of build index 0
    double dt = 1.0 / 60.0;
    std::filesystem::path scenario;  // "-" reads standard input
    std::optional<int> level;        // start "GamePlay" on this level (1 to 10)
    bool autoplay = false;           // the bot plays (every level, or --level N)
    std::filesystem::path record;    // keep the run's inputs in this replay file
    std::filesystem::path replay;    // play a recorded run back, headless
    std::filesystem::path frameTimes;  // each frame's time in ms, one a line (autoplay, replay, window)
    std::optional<int> cycles;       // with autoplay: play this many levels, going round again
    bool sdkFaults = false;          // the ad and analytics SDKs fail every call
    // The kill test's two halves (headless, on --data-dir): write and acknowledge; check.
    std::optional<long> storeChurn;
    std::filesystem::path storeCheck;
    bool churnSettings = false;  // the same for settings.json
    // The window (ignored headless).
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    // Given on the command line: these win over the saved settings for this run (not saved).
    bool sizeGiven = false, vsyncGiven = false;
    std::filesystem::path screenshot;  // with frames: the last frame as a PNG
};

// Parses argv. Returns the exit status to leave with (0 for --help/--version, 2 for bad input),
// or nothing to go on and run.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// $XDG_DATA_HOME/cellblock-run, else ~/.local/share/cellblock-run; empty when neither is set.
std::filesystem::path defaultUserDataDir();
// The installed assets/ folder: next to the program, else the source tree's.
std::filesystem::path defaultAssetsDir(const char* argv0);

}  // namespace cb::app
