#pragma once
// Replays: every input a run receives, with the frame it came in, in a small line-based file, so
// a run (a player's bug report, the bot's) plays back exactly.
//
//   cellblock-replay 2
//   start level 8            (or "start menu": from the start-up scene)
//   played by hand           (or "by bot": who gave the inputs; version 1 files are the bot's)
//   pref int LevelLock 5     (the stored prefs the run started from; texts escape \ and
//   pref text GameId abc      control bytes as \\ and \xHH)
//   0 dt 0.016666666666666666
//   31 click Start Button    (pointer events name their target object)
//   40 press 412.5 300 Joy   (x y in canvas units, then the name)
//   40 move 430 300 Joy      (a held pointer moved: a stick drags, a slider slides)
//   52 release Joy
//   41 control GameManager_KW3.jeep.CarController.steer 0.25
//   44 keys wasd=0,1 confirm=1   (the keys' and pads' state; what is left out is at rest)
//   4210 end
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/video/input_devices.hpp"

namespace cb {
class Prefs;
}

namespace cb::app {

inline constexpr int kReplayVersion = 2;

struct ReplayInput {
    enum class Kind { Dt, Click, Press, Release, Control, Move, Keys };
    std::uint64_t frame = 0;
    Kind kind = Kind::Dt;
    std::string target;  // the object's name, or the control's path
    float x = 0.0f, y = 0.0f;
    double value = 0.0;  // a frame's duration, or the control's value
    Controls keys;       // Keys: the state the hand controls took that frame
};

struct Replay {
    int version = kReplayVersion;
    std::optional<int> level;  // one level as --level starts it; nothing: the whole game
    bool byHand = false;       // a player's run (else the bot's)
    std::vector<std::pair<std::string, std::int32_t>> intPrefs;
    std::vector<std::pair<std::string, std::string>> textPrefs;
    std::vector<ReplayInput> inputs;  // in frame order
    std::uint64_t end = 0;  // frames the run took
};

// The controls a replay may set and the range of each: what a finger or a key could, no more.
// False for any other path.
bool replayControl(const std::string& path, double& low, double& high);

// Reads a replay strictly (this version and version 1). Empty on success, else one line
// "line N: what is wrong".
std::string parseReplay(std::istream& in, Replay& out);

// Writes inputs as they come; finish() writes the end line.
class ReplayWriter {
public:
    // `prefs`: the store as the run starts, before anything of the run wrote to it.
    ReplayWriter(std::ostream& out, std::optional<int> level, bool byHand, const Prefs& prefs);
    void dt(std::uint64_t frame, double seconds);
    void pointer(std::uint64_t frame, ReplayInput::Kind kind, const std::string& name, float x, float y);
    void control(std::uint64_t frame, const std::string& path, float value);
    // Written when the held state changes or a press is waiting, so a file stays small.
    void keys(std::uint64_t frame, const Controls& c);
    void finish(std::uint64_t frames);
    void flush();

private:
    std::ostream& out_;
    double lastDt_ = -1.0;
    std::string lastKeys_;
};

// The keys line's fields for a state ("wasd=0,1 confirm=1"; empty when all at rest).
std::string keysText(const Controls& c);

}  // namespace cb::app
