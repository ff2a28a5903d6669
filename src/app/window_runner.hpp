#pragma once
// The windowed runner: frames paced by the display, drawn by the renderer, timed.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/hand_controls.hpp"
#include "app/options.hpp"
#include "app/window_module.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/core/engine.hpp"
#include "platform/system/settings.hpp"
#include "platform/video/input_devices.hpp"
#include "platform/video/window.hpp"

namespace cb {
class Renderer;
}  // namespace cb

namespace cb::app {

// Null with `error` set when there is no display to open a window on.
std::unique_ptr<Window> openGameWindow(const Options& options, std::string& error);

// Runs frames until the game quits or `--frames` are done; with `--frames` prints
// "window: N frames, mean M ms, p99 P ms". Returns the exit status.
int runWindowed(Engine& engine, const Options& options, Window& window, const WindowRun& run = {});

// The mixer with the game's sounds at the settings' volumes; with no audio device, one info line
// and a silent output.
std::unique_ptr<AudioOutput> openSound(const SettingsValues& settings);

// One frame's window events: the renderer takes the pointer and its own keys, the devices the
// keys, pads and focus, and the hand controls put them onto the game's controls.
// With `record`, the keys' state goes into it as the hand controls take it, at `frame`.
void pumpEvents(Engine& engine, Renderer& renderer, InputDevices& devices, HandControls& hand,
                ReplayWriter* record = nullptr, std::uint64_t frame = 0);

// Settings changed while playing: the window and the mixer follow.
void applySettings(Engine& engine, Window& window, const SettingsValues& settings);
// Makes every later change of the engine's settings apply to this window and the mixer.
void connectSettings(Engine& engine, Window& window);

// Mean and 99th percentile of frame times in milliseconds.
struct FrameTimes {
    double mean = 0.0, p99 = 0.0;
};
FrameTimes summarize(std::vector<double> ms);

}  // namespace cb::app
