#pragma once
// The command line of `cellblock`.
#include <filesystem>
#include <optional>
#include <string>

namespace cb::app {

struct Options {
    bool headless = false;
    std::optional<long> frames;  // headless: stop after this many frames
    std::filesystem::path dataDir;  // user data folder; empty: the platform default
    bool dataDirGiven = false;
    std::string scene;  // start here instead of build index 0
    double dt = 1.0 / 60.0;
    std::filesystem::path scenario;  // "-" reads standard input
    std::optional<int> level;        // start "GamePlay" on this level (1 to 10)
};

// Parses argv. Returns the exit status to leave with (0 for --help/--version, 2 for bad input),
// or nothing to go on and run.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// $XDG_DATA_HOME/cellblock-run, else ~/.local/share/cellblock-run.
std::filesystem::path defaultUserDataDir();
// The installed assets/ folder: next to the program, else the source tree's.
std::filesystem::path defaultAssetsDir(const char* argv0);

}  // namespace cb::app
