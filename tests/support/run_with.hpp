#pragma once
// Runs the program's own entry point in this process, as a shell would start it with `args`.
#include <string>
#include <vector>

#include "app/run.hpp"

namespace cbtest {

inline int runWith(std::vector<std::string> args) {
    args.insert(args.begin(), "cellblock");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return cb::app::run(static_cast<int>(argv.size()), argv.data());
}

}  // namespace cbtest
