#pragma once
// The windowed runner: frames paced by the display, drawn by the renderer, timed.
#include <memory>
#include <string>

#include "app/options.hpp"
#include "platform/core/engine.hpp"
#include "platform/video/window.hpp"

namespace cb::app {

// Null with `error` set when there is no display to open a window on.
std::unique_ptr<Window> openGameWindow(const Options& options, std::string& error);

// Runs frames until the game quits or `--frames` are done; with `--frames` prints
// "window: N frames, mean M ms, p99 P ms". Returns the exit status.
int runWindowed(Engine& engine, const Options& options, Window& window);

// Mean and 99th percentile of frame times in milliseconds.
struct FrameTimes {
    double mean = 0.0, p99 = 0.0;
};
FrameTimes summarize(std::vector<double> ms);

}  // namespace cb::app
