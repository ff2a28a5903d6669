#pragma once
// The autoplay bot: plays the game headless from the start-up screen through the menu and every
// level, only through the inputs a player has (clicks, the car's controls, the helicopter's lever
// and stick), reading the world through the by-name tables. Its run is a determinism proof.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "platform/core/engine.hpp"

namespace cb::app {

struct LevelResult {
    int level = 0;
    int mode = 0;
    std::string outcome;  // "won", "lost" or "stuck"
    double gameSeconds = 0.0;
    std::uint64_t frames = 0;
    float secondsLeft = 0.0f;  // on the countdown at the end
};

struct AutoplayReport {
    std::vector<LevelResult> levels;
    int asked = 0;  // levels the run set out to play
    double gameSeconds = 0.0;    // in the levels
    std::uint64_t runFrames = 0;  // every frame of the run, menus and loading included
    std::uint64_t hash = 0;
    std::string error;  // a replay that could not be played on: why
    int won() const;
    bool allWon() const { return asked > 0 && won() == asked; }
};

class ReplayWriter;
struct Replay;
class FrameTimeLog;

// Told as each frame the bot runs begins and ends, the bot's own turn left out: what a benchmark
// times and counts.
struct FrameProbe {
    virtual void frameBegins() = 0;
    virtual void frameEnded() = 0;

protected:
    ~FrameProbe() = default;
};

// Where the run's inputs go and come from: recorded as they are given, or given by a replay
// (the bot then only watches the run, for its rows and hash).
struct Session {
    ReplayWriter* record = nullptr;
    const Replay* replay = nullptr;
    FrameTimeLog* frameTimes = nullptr;  // each frame's wall time, the bot's own turn left out
    FrameProbe* probe = nullptr;
};

// Plays `onlyLevel` (started in "GamePlay" as --level does), or every level from the start-up
// scene. The engine must carry the game's services and scenes and have no scene loaded yet.
// Prints one row per level to `out` as it ends. With `cycles`, plays that many levels in a row
// from the start-up scene, round again after the last, and prints a line per cycle with the
// process's memory and the cycle's mean frame time.
AutoplayReport autoplay(Engine& engine, std::optional<int> onlyLevel, double frameDuration, std::ostream& out,
                        const Session& session = {}, int cycles = 0);

// "autoplay: W of N levels won, G game seconds, hash H".
std::string summaryLine(const AutoplayReport& report);

// Watches a run a player plays, live in the window or replayed: a row per level as it ends
// ("won", "lost", "left" when its scene went first, "ended" when the run stopped in it), and a
// hash over each level's end as the bot's, then over where the run stopped (its frame count,
// the scene, every body's pose and the progress keys).
class RunWatch {
public:
    RunWatch(Engine& engine, std::ostream& out);
    ~RunWatch();
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;
    // After each frame of the run (numbered from 0).
    void afterFrame(std::uint64_t frame);
    // The run stopped after `frames` frames.
    AutoplayReport finish(std::uint64_t frames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "run: W of N levels won, G game seconds, F frames, hash H".
std::string playedLine(const AutoplayReport& report);

// A player's recorded run played back headless through the same queues and hand controls.
// The engine is fresh, its prefs as the run started. A pointer line naming nothing on screen
// stops it with `error` set.
AutoplayReport replayHandRun(Engine& engine, const Replay& replay, std::ostream& out);

// `cellblock --headless --autoplay [--level N]`: a fresh user data folder unless --data-dir is
// given. Exit status 0 only when every level was won.
// With --record FILE the run's inputs are kept in FILE; with --replay FILE they come from it
// (a damaged file or one of another version: one line, exit status 2).
int runAutoplay(const Options& options, const char* argv0);

}  // namespace cb::app
