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
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/video/input_devices.hpp"

namespace cb {
class Prefs;
}

namespace cb::app {

inline constexpr int kReplayVersion = 2;

// What one replay may hold, so that no file can take the machine's memory or hours: the file,
// one line (its newline left out), the pref lines, and the frames (24 hours at 60 a second).
// Frame numbers never go down; a run whose file says more is refused, not played.
inline constexpr std::size_t kReplayMaxBytes = 64u << 20;
inline constexpr std::size_t kReplayMaxLine = 4096;
inline constexpr std::size_t kReplayMaxPrefs = 1000;
inline constexpr std::uint64_t kReplayMaxFrames = 24ull * 3600 * 60;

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
    std::uint64_t end = 0;  // frames the run took
    double firstDt = 0.0;   // the first frame's duration
    // A file cut short (a crash, a full disk) plays up to its last whole line; this says where
    // it stopped ("line N: ..."), empty for a whole file.
    std::string cut;

    // The inputs stay text, read again as the run reaches them: a long run costs its file's
    // size in memory, no more.
    std::string text;
    std::size_t inputsFrom = 0, inputsTo = 0;  // the inputs' lines in `text`
};

// A replay's inputs in frame order, each read from its line as the run reaches its frame.
class ReplayInputs {
public:
    explicit ReplayInputs(const Replay& replay);
    // The next input when it comes at `frame`, else null. Each input is given once.
    const ReplayInput* next(std::uint64_t frame);
    // The frame of the next input; nothing after the last.
    std::optional<std::uint64_t> nextFrame() const;

private:
    void read();
    const Replay& replay_;
    std::size_t at_;
    bool have_ = false;
    ReplayInput ahead_, current_;
};

// The controls a replay may set and the range of each: what a finger or a key could, no more.
// False for any other path.
bool replayControl(const std::string& path, double& low, double& high);

// Reads a replay strictly (this version and version 1) within the limits above. Empty on
// success, else one line "line N: what is wrong".
std::string parseReplay(std::string text, Replay& out);

// Reads FILE, a regular file of at most kReplayMaxBytes (a FIFO or a device is refused
// unread, so nothing can hang or fill memory), then parses it. Empty on success, else why.
std::string readReplay(const std::filesystem::path& file, Replay& out);

// A word of a file as a refusal shows it: quoted, every byte outside printable ASCII escaped as
// \xHH, cut after 40 bytes, so the refusal stays one short line of plain text.
std::string quotedWord(std::string_view word);

// Writes inputs as they come; finish() writes the end line. The first write that fails (a full
// disk) or would pass kReplayMaxBytes is reported at once through `failed`, in one line, and
// the writer stops: the run goes on unrecorded, and the file replays up to where it stopped.
class ReplayWriter {
public:
    // `prefs`: the store as the run starts, before anything of the run wrote to it. Only the
    // prefs a replay can read back are kept (a key without spaces, a line within the limit).
    // `failed` gets the reason; by default "cellblock: --record: writing FILE failed ..." goes
    // to standard error, FILE being `name`.
    ReplayWriter(std::ostream& out, std::optional<int> level, bool byHand, const Prefs& prefs, std::string name = {},
                 std::function<void(const std::string& why)> failed = {});
    void dt(std::uint64_t frame, double seconds);
    void pointer(std::uint64_t frame, ReplayInput::Kind kind, const std::string& name, float x, float y);
    void control(std::uint64_t frame, const std::string& path, float value);
    // Written when the held state changes or a press is waiting, so a file stays small.
    void keys(std::uint64_t frame, const Controls& c);
    void finish(std::uint64_t frames);
    void flush();
    bool failed() const { return stopped_; }

private:
    void put(std::uint64_t frame, const std::string& line, bool last = false);
    void stop(const std::string& why);
    std::ostream& out_;
    std::string name_;
    std::function<void(const std::string&)> failed_;
    std::size_t written_ = 0;
    std::uint64_t frame_ = 0;  // of the last line
    bool stopped_ = false;
    double lastDt_ = -1.0;
    std::string lastKeys_;
};

// The keys line's fields for a state ("wasd=0,1 confirm=1"; empty when all at rest).
std::string keysText(const Controls& c);

}  // namespace cb::app
