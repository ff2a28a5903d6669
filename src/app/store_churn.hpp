#pragma once
// Tools for the kill test of the preference store: the game writing keys as fast as it can, and a
// check of a store left behind by a killed game against what that game had acknowledged.
#include <cstdint>
#include <string>

#include "app/options.hpp"

namespace cb::app {

// The churn's keys and values, shared by both tools: write number `seq` goes to one of a few int
// and text keys, with a value that names the write (texts of up to a few kB, so rows overflow
// their pages and the log checkpoints often).
std::string churnKey(std::int64_t seq);
bool churnKeyIsText(std::int64_t seq);
std::string churnText(std::int64_t seq);

// `cellblock --headless --data-dir DIR --store-churn N`: opens the store as the game does, then
// makes N writes, numbered on from the highest already stored, and prints "saved KEY SEQ" (flushed)
// for each once the store has committed it. Exit 1 when the store cannot be opened or a write fails.
int runStoreChurn(const Options& options, const char* argv0);

// `cellblock --headless --data-dir DIR --store-check ACKS`: opens the store as the game would
// start on it and holds it to the acknowledgements in ACKS (a churn's output; a last line cut off
// by the kill is no acknowledgement). Prints what is wrong, then "store-check: L lost, D damaged";
// exit 0 only when both are 0.
int runStoreCheck(const Options& options, const char* argv0);

// The same two for the settings file, with --churn-settings. The churn saves settings whose values
// name the save and prints "saved settings SEQ" once each save returned; the check reads the file
// as the game starts on it and holds it to be whole, unwarned, and the last acknowledged save or
// the one in flight at the kill. Prints "settings-check: L lost, D damaged".
int runSettingsChurnOrCheck(const Options& options, const char* argv0);

}  // namespace cb::app
