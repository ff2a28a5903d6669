#pragma once
// The window side (window, renderer, input devices, the mixer) is a module of its own beside the
// program, loaded only when a window is asked for: a headless run maps no windowing library.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/options.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/core/engine.hpp"
#include "platform/system/settings.hpp"

namespace cb::app {

class ReplayWriter;

// What else a windowed run does: with `record`, every input goes into the replay as the game
// takes it (pointer steps, the keys' state, frame durations) and the run's rows and hash line
// go to `rows` as a replay of it prints them.
struct WindowRun {
    ReplayWriter* record = nullptr;
    std::ostream* rows = nullptr;  // standard output when null
    std::function<void(long frame)> beforeFrame;  // before the frame's events are taken (tests)
};

// What the program asks of the window side, in the order of a windowed run.
class WindowSide {
public:
    virtual ~WindowSide() = default;
    // Opens the window as `shown` says; false with `error` set when there is no display.
    virtual bool openWindow(const Options& shown, std::string& error) = 0;
    // The mixer at the settings' volumes, or a silent output when no audio device opens.
    virtual std::unique_ptr<AudioOutput> openSound(const SettingsValues& settings) = 0;
    // Frames in the open window until the game quits or `--frames` are done; the exit status.
    virtual int run(Engine& engine, const Options& options, const WindowRun& run) = 0;
};

// Raised whenever WindowSide or the types it passes change, so a module from another build is
// refused rather than called wrongly.
inline constexpr int kWindowSideVersion = 3;
inline constexpr const char* kWindowModuleFile = "cellblock-window.so";
inline constexpr const char* kWindowSideEntry = "cellblock_window_side";
// The module's one exported function: a new window side, or null for another version.
using WindowSideEntry = WindowSide* (*)(int version);

// Loads the module beside the program (else from ../lib/cellblock-run/) and makes its window
// side; null with `error` naming the file and what went wrong. The module stays loaded for the
// life of the process: what it made (services, the mixer's callbacks) may live to the end.
std::unique_ptr<WindowSide> loadWindowSide(std::string& error);

}  // namespace cb::app
