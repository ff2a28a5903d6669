/*
 * Runs the game in a window from opening it to the exit status. Each pass of the loop takes the
 * waiting events, runs one engine frame with the duration measured on the pass before, swaps the
 * window and measures again. The renderer and the input devices become engine services, and the
 * mixer is looked up through the engine where it is needed, so a silent run takes the same path.
 * While recording, one frame number ties together the pointer steps, key state, duration and
 * watched row of a pass.
 */
#include "app/window_runner.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <vector>

#include <SDL.h>

#include "app/frame_times.hpp"
#include "app/autoplay.hpp"
#include "app/replay.hpp"
#include "app/sounds.hpp"
#include "platform/audio/mixer_output.hpp"
#include "platform/core/log.hpp"
#include "platform/system/file_request.hpp"
#include "platform/video/renderer.hpp"

namespace cb::app {

std::unique_ptr<Window> openGameWindow(const Options& options, std::string& error) {
    WindowSettings s;
    s.width = options.width;
    s.height = options.height;
    s.fullscreen = options.fullscreen;
    s.vsync = options.vsync;
    s.fitDisplay = !options.sizeGiven;  // --size is taken as it is
    return Window::open(s, error);
}

std::unique_ptr<AudioOutput> openSound(const SettingsValues& settings) {
    std::string error;
    std::unique_ptr<MixerOutput> mixer = MixerOutput::open(makeSounds(), error);
    if (!mixer) {
        log::infof("sound: no audio device ({}); the game runs silent", error);
        return std::make_unique<SilentOutput>();
    }
    mixer->setVolumes({settings.masterVolume, settings.effectsVolume, settings.music});
    return mixer;
}

void pumpEvents(Engine& engine, Renderer& renderer, InputDevices& devices, HandControls& hand, ReplayWriter* record,
                std::uint64_t frame) {
    SDL_Event ev;
    // Empties the queue before the controls are read, so the frame acts on the state after its
    // last event.
    while (SDL_PollEvent(&ev)) {
        renderer.handleEvent(ev);
        devices.handleEvent(ev);
    }
    // Must see the same device state as the apply below; an event handled between the two would
    // make the replay differ from the run.
    if (record) record->keys(frame, devices.controls());
    hand.apply(engine, devices.controls());
    // The menu has its music; the levels have their engines.
    if (auto* mixer = dynamic_cast<MixerOutput*>(engine.findService<AudioOutput>()))
        mixer->setMusic("Menu Music", engine.activeSceneName() == "GUI");
}

void applySettings(Engine& engine, Window& window, const SettingsValues& v) {
    WindowSettings w;
    w.width = v.windowSize.x;
    w.height = v.windowSize.y;
    w.fullscreen = v.fullscreen;
    w.vsync = v.vsync;
    window.apply(w);
    // The cast gives null for a missing service and for the silent output alike, and the volumes
    // are then skipped.
    if (auto* mixer = dynamic_cast<MixerOutput*>(engine.findService<AudioOutput>()))
        mixer->setVolumes({v.masterVolume, v.effectsVolume, v.music});
}

void connectSettings(Engine& engine, Window& window) {
    if (Settings* settings = engine.findService<Settings>()) {
        settings->fitDisplay(window.displaySize());
        // Holds both by reference, so the engine and the window must outlive any settings change
        // that can still call this.
        settings->onChange([&engine, &window](const SettingsValues& v) { applySettings(engine, window, v); });
    }
}

// Takes its own copy because it sorts; the caller's times stay in frame order. An empty list gives
// zeros instead of dividing by zero.
FrameTimes summarize(std::vector<double> ms) {
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    FrameTimes t;
    t.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    // Nearest rank: the smallest time that at least 99 % of frames do not exceed.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(ms.size())));
    // For 150 frames the rank is ceil(148.5) = 149, so index 148; for 10 frames it is 10, the
    // slowest one. The clamp keeps the index inside the list whatever the rounding does.
    t.p99 = ms[std::clamp<std::size_t>(rank, 1, ms.size()) - 1];
    return t;
}

// Returns 1 when the renderer cannot be made or the screenshot fails, and 2 when the frame time
// log cannot be opened or finished; a log failure at the end replaces an earlier 1.
int runWindowed(Engine& engine, const Options& options, Window& window, const WindowRun& run) {
    std::unique_ptr<Renderer> made;
    try {
        made = std::make_unique<Renderer>(engine, window);
    } catch (const std::exception& e) {  // a driver that cannot build our shaders
        std::fprintf(stderr, "cellblock: cannot draw in the window (%s); use --headless to run without one\n", e.what());
        return 1;
    }
    Renderer& renderer = engine.addService(std::move(made));
    InputDevices& devices = engine.addService(std::make_unique<InputDevices>());
    HandControls hand;
    connectSettings(engine, window);
    std::unique_ptr<FrameTimeLog> frameTimes;
    if (!options.frameTimes.empty() && !(frameTimes = FrameTimeLog::open(options.frameTimes))) return 2;
    ReplayWriter* record = run.record;
    std::optional<RunWatch> watch;
    long n = 0;
    if (record) {
        watch.emplace(engine, run.rows ? *run.rows : std::cout);
        // The tap reads n by reference, so a pointer step gets the number of the frame being
        // played. The kinds are indexed by the step's numeric value and must stay in the order of
        // PointerStep.
        renderer.setPointerTap([record, &n](PointerStep step, SceneObject& target, const PointerEvent& e) {
            static constexpr ReplayInput::Kind kinds[] = {ReplayInput::Kind::Press, ReplayInput::Kind::Move,
                                                          ReplayInput::Kind::Release, ReplayInput::Kind::Click};
            record->pointer(static_cast<std::uint64_t>(n), kinds[static_cast<int>(step)], target.name(), e.x, e.y);
        });
    }
    std::vector<double> times;
    // The cap of 1,048,576 entries limits what a huge frame count claims up front; the list still
    // grows past it.
    if (options.frames) times.reserve(static_cast<std::size_t>(std::min(*options.frames, 1L << 20)));
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double dt = 1.0 / 60.0;  // the first frame has nothing to measure
    int status = 0;
    while (!engine.quitRequested() && (!options.frames || n < *options.frames)) {
        if (run.beforeFrame) run.beforeFrame(n);
        const auto frame = static_cast<std::uint64_t>(n);
        pumpEvents(engine, renderer, devices, hand, record, frame);
        if (record) record->dt(frame, dt);
        engine.frame(dt);  // renders at its step 7
        if (record) {
            // Background reads land at a frame's end, as headless, so the replay sees them then.
            FileRequest::settleAll();
            watch->afterFrame(frame);
            record->flush();  // a run that dies keeps what it recorded
        }
        ++n;
        // n already counts the finished frame: with 3 frames asked for, this holds after frame 2.
        // A game that quits sooner saves no screenshot.
        if (options.frames && n == *options.frames && !options.screenshot.empty()) {
            std::string error;
            if (!renderer.saveScreenshot(options.screenshot, error)) {
                std::fprintf(stderr, "cellblock: cannot save the screenshot %s: %s\n", options.screenshot.c_str(), error.c_str());
                status = 1;
            }
        }
        window.swap();
        // Measured from swap to swap, so a wait for the display counts and no time is lost between
        // frames.
        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        if (options.frames) times.push_back(seconds * 1000.0);
        if (frameTimes) frameTimes->add(seconds * 1000.0);
        // After a half-second stall the log gets 500 ms but the next frame runs with 0.1 s.
        dt = std::clamp(seconds, 1e-4, 0.1);  // a stall must not fling the physics
    }
    if (options.frames) {
        const FrameTimes t = summarize(times);
        std::printf("window: %ld frames, mean %.2f ms, p99 %.2f ms\n", n, t.mean, t.p99);
        std::fflush(stdout);
    }
    if (record) {
        // The renderer lives on in the engine while n and the writer's use end here, so the tap
        // must go before returning.
        renderer.setPointerTap({});
        record->finish(static_cast<std::uint64_t>(n));
        std::ostream& rows = run.rows ? *run.rows : std::cout;
        rows << playedLine(watch->finish(static_cast<std::uint64_t>(n))) << "\n" << std::flush;
    }
    if (frameTimes && !frameTimes->finish()) status = 2;
    return status;
}

}  // namespace cb::app
