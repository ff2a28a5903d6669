#pragma once
// A headless game for the command-line tools (scenarios, the bot): its own engine over a user
// data folder, the one given or else a fresh temporary one, removed afterwards, so a tool run
// never sees a player's progress.
#include <functional>

#include "app/options.hpp"
#include "platform/core/engine.hpp"

namespace cb::app {

// Runs `body` on the engine and returns its status; 2 when no temporary folder can be made,
// `storeFailStatus` when the folder's store cannot be opened (another game holds it).
// `what` names the tool in the temporary folder's name and its error line.
int runHeadlessSession(const Options& options, const char* argv0, const char* what, int storeFailStatus,
                       const std::function<int(Engine&)>& body);

}  // namespace cb::app
