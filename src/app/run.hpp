#pragma once

namespace cb::app {

// The whole program: options, data folder, log, preference store, engine, the chosen runner.
int run(int argc, char** argv);

}  // namespace cb::app
