#pragma once
// Replays: every input a run receives, with the frame it came in, in a small line-based file, so
// a run (a player's bug report, the bot's) plays back exactly.
//
//   cellblock-replay 1
//   start level 8            (or "start menu": from the start-up scene)
//   0 dt 0.016666666666666666
//   31 click Start Button    (pointer events name their target object)
//   40 press 412.5 300 Joy   (x y in canvas units, then the name)
//   52 release Joy
//   41 control GameManager_KW3.jeep.CarController.steer 0.25
//   4210 end
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cb::app {

inline constexpr int kReplayVersion = 1;

struct ReplayInput {
    enum class Kind { Dt, Click, Press, Release, Control };
    std::uint64_t frame = 0;
    Kind kind = Kind::Dt;
    std::string target;  // the object's name, or the control's path
    float x = 0.0f, y = 0.0f;
    double value = 0.0;  // a frame's duration, or the control's value
};

struct Replay {
    std::optional<int> level;  // one level as --level starts it; nothing: the whole game
    std::vector<ReplayInput> inputs;  // in frame order
    std::uint64_t end = 0;  // frames the run took
};

// The controls a replay may set and the range of each: what a finger or a key could, no more.
// False for any other path.
bool replayControl(const std::string& path, double& low, double& high);

// Reads a replay strictly. Empty on success, else one line "line N: what is wrong".
std::string parseReplay(std::istream& in, Replay& out);

// Writes inputs as they come; finish() writes the end line.
class ReplayWriter {
public:
    ReplayWriter(std::ostream& out, std::optional<int> level);
    void dt(std::uint64_t frame, double seconds);
    void pointer(std::uint64_t frame, ReplayInput::Kind kind, const std::string& name, float x, float y);
    void control(std::uint64_t frame, const std::string& path, float value);
    void finish(std::uint64_t frames);

private:
    std::ostream& out_;
    double lastDt_ = -1.0;
};

}  // namespace cb::app
