#pragma once
// The scenario runner: drives the game from a script of commands and expectations
// (docs/scenarios.md describes the language).
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "platform/core/engine.hpp"

namespace cb::app {

class ScenarioRunner {
public:
    // `engine` should carry the game's services and scenes; output goes to `out`.
    ScenarioRunner(Engine& engine, std::ostream& out, double frameDuration = 1.0 / 60.0);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Runs the whole script and prints "N passed, N failed". Returns the exit status:
    // 0 all passed, 1 an expectation failed, 2 a malformed line (the script stops there).
    int run(std::istream& script);

    int passed() const;
    int failed() const;

    // Every command with its arguments, as docs/scenarios.md lists them: "frames N", "clear-log".
    static std::vector<std::string> commandForms();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// `cellblock --headless --scenario FILE`: a fresh user data folder unless --data-dir is given, the
// game's engine and scenes plus the runner's own test scene, then the script. Returns the exit status.
int runScenario(const Options& options, const char* argv0);

}  // namespace cb::app
