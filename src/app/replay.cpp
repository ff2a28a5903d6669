/*
 * Turns a run's inputs into lines of text and back, so the same inputs can be fed to a later run
 * at the same frames. ReplayWriter appends header lines, stored prefs and inputs to a stream, all
 * through put(), which keeps the size limit and stops at the first failure. Reading goes from
 * readReplay, which loads the bytes, to parseReplay, which checks each line and keeps the text
 * with the range its inputs fill. ReplayInputs then walks that range and parses each line again
 * with parseInput, the same function that checked it. Writer and reader must agree on line order:
 * version, start, who played, prefs, inputs, end.
 */
#include "app/replay.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "platform/core/prefs.hpp"

namespace cb::app {

namespace {

// Shortest text that reads back to the same double.
std::string exact(double v) {
    // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
    // the result's error code needs no check.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string exact(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The whole text must be the number: "1.5x" stops at the x and is refused. from_chars also accepts
// "inf" and "nan", which the last test turns away, so range checks by callers never meet a NaN.
bool readNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool readFrame(std::string_view s, std::uint64_t& out) {
    // Fifteen digits stay far below what 64 bits hold, so a huge number is refused here and cannot
    // overflow. A minus sign fails too, since from_chars takes none for an unsigned type.
    if (s.empty() || s.size() > 15) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits off the next space-separated word.
std::string_view word(std::string_view& rest) {
    // One space is one separator: two in a row give an empty word, which the callers then refuse
    // as a bad field or number. After the last word `rest` is empty.
    const auto at = rest.find(' ');
    std::string_view w = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return w;
}

// Texts of prefs on one line: backslash and control bytes escaped.
std::string escaped(std::string_view t) {
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable. A newline becomes the four
    // characters \x0a, which keeps the pref on its one line. The loop variable is unsigned so that
    // such high bytes do not compare as below 0x20.
    std::string out;
    for (unsigned char c : t) {
        if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out;
}

// The inverse of escaped(). It returns false at the first malformed escape, and `out` then holds
// only the part before it.
bool unescaped(std::string_view t, std::string& out) {
    out.clear();
    for (std::size_t k = 0; k < t.size(); ++k) {
        if (t[k] != '\\') {
            out += t[k];
            continue;
        }
        if (k + 1 < t.size() && t[k + 1] == '\\') {
            out += '\\';
            ++k;
            continue;
        }
        unsigned v = 0;
        // An escape needs three more characters after the backslash: for \x0a at k = 0 the size
        // must be at least 4. This test comes first, so the reads below stay inside the text.
        if (k + 3 >= t.size() || t[k + 1] != 'x') return false;
        auto r = std::from_chars(t.data() + k + 2, t.data() + k + 4, v, 16);
        // from_chars stops quietly after one good digit, so \x0g is caught only by checking that
        // both digits were used.
        if (r.ec != std::errc() || r.ptr != t.data() + k + 4) return false;
        out += static_cast<char>(v);
        // Skips x and the two digits; the loop's own step passes the backslash.
        k += 3;
    }
    return true;
}

// A space would split the key when the line is read by words, and a control byte could break the
// line. The writer and the parser both use this test, so a key that is written is also accepted
// back.
bool prefKey(std::string_view k) {
    if (k.empty() || k.size() > 200) return false;
    for (unsigned char c : k)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

// The keys line's fields. Each takes one or two numbers within its range.
struct KeyField {
    const char* name;
    int count;  // numbers: 1 or 2
    double low, high;
    bool whole;  // only whole numbers
};
// A field's position here is the index k used by fieldOf and setField, so adding or moving an
// entry means changing both switches too. The last entry is the one their default cases handle.
// Lines may name the fields in any order; keysText writes them in this one.
constexpr KeyField kKeyFields[] = {
    {"wasd", 2, -1, 1, true},      {"arrows", 2, -1, 1, true},  {"stick", 2, -1, 1, false},
    {"throttle", 1, 0, 1, false},  {"brakeTrigger", 1, 0, 1, false}, {"brake", 1, 0, 1, true},
    {"confirm", 1, 0, 1000, true}, {"back", 1, 0, 1000, true},  {"pause", 1, 0, 1000, true},
    {"rise", 1, 0, 1000, true},    {"dive", 1, 0, 1000, true},  {"focused", 1, 0, 1, true},
    {"focusLost", 1, 0, 1000, true},
};

// The numbers of field k of a state, and where to put them back.
std::pair<float, float> fieldOf(const Controls& c, int k) {
    // A field with one number gets 0 as its second, so keysText can compare whole pairs whatever
    // the field's count.
    switch (k) {
    case 0: return {c.wasd.x, c.wasd.y};
    case 1: return {c.arrows.x, c.arrows.y};
    case 2: return {c.stick.x, c.stick.y};
    case 3: return {c.throttle, 0};
    case 4: return {c.brakeTrigger, 0};
    case 5: return {c.brake ? 1.0f : 0.0f, 0};
    case 6: return {static_cast<float>(c.confirm), 0};
    case 7: return {static_cast<float>(c.back), 0};
    case 8: return {static_cast<float>(c.pause), 0};
    case 9: return {static_cast<float>(c.rise), 0};
    case 10: return {static_cast<float>(c.dive), 0};
    case 11: return {c.focused ? 1.0f : 0.0f, 0};
    default: return {static_cast<float>(c.focusLost), 0};
    }
}

// The values must already have passed the table's range and whole-number tests, so the casts to
// int drop nothing.
void setField(Controls& c, int k, float a, float b) {
    switch (k) {
    case 0: c.wasd = {a, b}; break;
    case 1: c.arrows = {a, b}; break;
    case 2: c.stick = {a, b}; break;
    case 3: c.throttle = a; break;
    case 4: c.brakeTrigger = a; break;
    case 5: c.brake = a != 0.0f; break;
    case 6: c.confirm = static_cast<int>(a); break;
    case 7: c.back = static_cast<int>(a); break;
    case 8: c.pause = static_cast<int>(a); break;
    case 9: c.rise = static_cast<int>(a); break;
    case 10: c.dive = static_cast<int>(a); break;
    case 11: c.focused = a != 0.0f; break;
    default: c.focusLost = static_cast<int>(a); break;
    }
}

std::string parseKeys(std::string_view rest, Controls& c) {
    // Starts from the state at rest, because a keys line gives the full state and not a change: a
    // bare "keys" lets go of everything.
    c = Controls{};
    bool seen[std::size(kKeyFields)] = {};
    while (!rest.empty()) {
        const std::string_view w = word(rest);
        const auto eq = w.find('=');
        const std::string_view name = w.substr(0, eq);
        // A plain search of the table; k equal to the table's size means no such name.
        int k = 0;
        while (k < static_cast<int>(std::size(kKeyFields)) && name != kKeyFields[k].name) ++k;
        if (eq == std::string_view::npos || k == static_cast<int>(std::size(kKeyFields)))
            return "keys takes NAME=VALUE fields (wasd, arrows, stick, throttle, brakeTrigger, brake, confirm, back, "
                   "pause, rise, dive, focused, focusLost), not " + quotedWord(w);
        const KeyField& f = kKeyFields[k];
        // A repeated field is refused, since otherwise the later value would silently replace the
        // earlier one.
        if (seen[k]) return "keys names " + std::string(name) + " twice";
        seen[k] = true;
        std::string_view values = w.substr(eq + 1);
        double v[2] = {0, 0};
        // For "wasd=0,1" the first pass takes "0" and leaves "1", and the second takes all that is
        // left. Since the last number must use up its text, "0,1,1" fails, and so does a comma in
        // a field of one number.
        for (int n = 0; n < f.count; ++n) {
            const auto comma = values.find(',');
            const std::string_view one = n + 1 < f.count ? values.substr(0, comma) : values;
            if ((n + 1 < f.count && comma == std::string_view::npos) || !readNumber(one, v[n]) || v[n] < f.low ||
                v[n] > f.high || (f.whole && v[n] != std::floor(v[n])))
                return std::string(f.name) + " takes " + (f.count == 2 ? "two numbers X,Y" : "a number") + " from " +
                       exact(f.low) + " to " + exact(f.high) + (f.whole ? ", whole" : "");
            if (n + 1 < f.count) values = values.substr(comma + 1);
        }
        setField(c, k, static_cast<float>(v[0]), static_cast<float>(v[1]));
    }
    return {};
}

}  // namespace

std::string keysText(const Controls& c) {
    // The state parseKeys starts from as well, so a field left out here reads back as the same
    // value.
    const Controls rest;
    std::string out;
    for (int k = 0; k < static_cast<int>(std::size(kKeyFields)); ++k) {
        const auto [a, b] = fieldOf(c, k);
        // Both numbers must be at rest for the field to be dropped: a stick at 0.5,0 is written
        // with both, as "stick=0.5,0".
        if (std::pair{a, b} == fieldOf(rest, k)) continue;
        if (!out.empty()) out += ' ';
        out += std::string(kKeyFields[k].name) + "=" + exact(a);
        if (kKeyFields[k].count == 2) out += "," + exact(b);
    }
    return out;
}

// Paths must match in full, and the outputs are left untouched when it returns false. A car's
// steer runs from -1 to 1, its throttle and brake from 0 to 1.
bool replayControl(const std::string& path, double& low, double& high) {
    for (const char* car : {"GameManager_KW3.jeep", "GameManager_KW3.truck", "GameManager_KW3.submarinChild"}) {
        const std::string base = std::string(car) + ".CarController.";
        if (path == base + "steer") {
            low = -1.0;
            high = 1.0;
            return true;
        }
        if (path == base + "throttle" || path == base + "brake") {
            low = 0.0;
            high = 1.0;
            return true;
        }
    }
    if (path == "HelicopterController.upSlider.value") {
        low = 0.0;
        high = 1.0;
        return true;
    }
    return false;
}

namespace {

// One input line (or the end line): its frame, what it gives, and the rest, checked as the
// reader checks it. Empty when good, else why.
std::string parseInput(std::string_view rest, const Replay& r, ReplayInput& input, bool& isEnd) {
    // Clears what an earlier line left, since ReplayInputs parses into the same object again and
    // again.
    input = ReplayInput{};
    isEnd = false;
    // For "40 press 412.5 300 Joy", word() takes 40, then "press", then the two numbers, and what
    // is left, "Joy", is the target.
    if (!readFrame(word(rest), input.frame)) return "a line starts with its frame number";
    if (input.frame > kReplayMaxFrames)
        return "frame " + std::to_string(input.frame) + " is past the longest run a replay holds (" +
               std::to_string(kReplayMaxFrames) + " frames, 24 hours at 60 a second)";
    const std::string_view what = word(rest);
    if (what == "end") {
        // The end line's number is a frame count and comes back in input.frame; input.kind means
        // nothing when isEnd is set.
        isEnd = true;
        return rest.empty() ? std::string() : "\"end\" takes nothing after it";
    }
    if (what == "dt") {
        input.kind = ReplayInput::Kind::Dt;
        if (!readNumber(rest, input.value) || input.value < 1e-6 || input.value > 1.0)
            return "a frame's duration is 0.000001 to 1 seconds";
    } else if (what == "click" || what == "release") {
        input.kind = what == "click" ? ReplayInput::Kind::Click : ReplayInput::Kind::Release;
        if (rest.empty()) return std::string(what) + " names the object";
        // The name is the rest of the line and not one word, so "Start Button" keeps its space.
        // That is why names come last.
        input.target = rest;
    } else if (what == "press" || (what == "move" && r.version >= 2)) {
        // In a version 1 file "move" does not reach this branch and is refused as an unknown
        // input, as "keys" is.
        input.kind = what == "press" ? ReplayInput::Kind::Press : ReplayInput::Kind::Move;
        double x = 0, y = 0;
        if (!readNumber(word(rest), x) || !readNumber(word(rest), y) || std::abs(x) > 1e5 || std::abs(y) > 1e5)
            return std::string(what) + " takes X Y in canvas units, then the object's name";
        if (rest.empty()) return std::string(what) + " names the object";
        input.x = static_cast<float>(x);
        input.y = static_cast<float>(y);
        input.target = rest;
    } else if (what == "control") {
        input.kind = ReplayInput::Kind::Control;
        // A path holds no spaces, so it is one word, and the value must be all that follows it.
        input.target = word(rest);
        double low = 0, high = 0;
        if (!replayControl(input.target, low, high)) return quotedWord(input.target) + " is not a control a player has";
        if (!readNumber(rest, input.value) || input.value < low || input.value > high)
            return input.target + " takes a value from " + exact(low) + " to " + exact(high);
    } else if (what == "keys" && r.version >= 2) {
        input.kind = ReplayInput::Kind::Keys;
        if (auto why = parseKeys(rest, input.keys); !why.empty()) return why;
    } else {
        return "unknown input " + quotedWord(what);
    }
    // The bot has no keys and drags nothing: such lines belong to a player's run.
    if (!r.byHand && (input.kind == ReplayInput::Kind::Keys || input.kind == ReplayInput::Kind::Move))
        return std::string(what) + " lines come only in a run played by hand";
    return {};
}

// The line at `at` in `text` (up to `to`), its newline and a carriage return left out; `at`
// moves past it. `whole`: it ended in a newline.
std::string_view nextLine(const std::string& text, std::size_t& at, std::size_t to, bool& whole) {
    // The search may find a newline beyond `to`; such a line counts as not whole and stops at
    // `to`. The returned view points into `text`, so it lasts only as long as the text is
    // unchanged.
    const std::size_t nl = text.find('\n', at);
    whole = nl != std::string::npos && nl < to;
    const std::size_t stop = whole ? nl : to;
    std::string_view line(text.data() + at, stop - at);
    at = whole ? nl + 1 : to;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

std::string quotedWord(std::string_view w) {
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (unsigned char c : w.substr(0, kShown)) {
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    // The count is of the whole word: one of 50 bytes shows its first 40, then "... (50 bytes)".
    if (w.size() > kShown) out += "... (" + std::to_string(w.size()) + " bytes)";
    return out;
}

std::string parseReplay(std::string text, Replay& out) {
    out = Replay{};
    // The text moves to its final place before any line is read, because the views below point
    // into it. The input range is kept as offsets, which stay right when the Replay is moved or
    // copied.
    out.text = std::move(text);
    const std::string& t = out.text;
    int n = 0;
    // Takes n by reference, so a message names the line being read, or after the loop the last
    // one.
    auto bad = [&](const std::string& why) { return "line " + std::to_string(n) + ": " + why; };
    bool ended = false, anyInput = false;
    std::size_t prefs = 0;
    std::uint64_t last = 0;
    std::size_t at = 0;
    int cutLine = 0;  // the line cut as it was written, if any
    while (at < t.size()) {
        const std::size_t lineStart = at;
        bool whole = false;
        const std::string_view line = nextLine(t, at, t.size(), whole);
        ++n;
        if (line.size() > kReplayMaxLine)
            return bad("a line of " + std::to_string(line.size()) + " bytes; a replay's lines hold at most " +
                       std::to_string(kReplayMaxLine));
        std::string_view rest = line;
        if (n == 1) {
            if (word(rest) != "cellblock-replay") return bad("not a replay (it starts \"cellblock-replay VERSION\")");
            // Written as the writer writes it: "2.0" or "02" is another version, not this one.
            if (rest == "1" || rest == std::to_string(kReplayVersion)) {
                out.version = rest == "1" ? 1 : kReplayVersion;
                continue;
            }
            // The value only picks the message: a number of another version, or no number at all.
            double v = 0;
            if (!readNumber(rest, v)) return bad("the version is not a number");
            return bad("a replay of version " + (rest.size() <= 20 ? std::string(rest) : quotedWord(rest)) +
                       "; this game reads versions 1 to " +
                       std::to_string(kReplayVersion));
        }
        if (n == 2) {
            if (word(rest) != "start") return bad("the second line says where the run starts: \"start menu\" or \"start level N\"");
            const std::string_view where = word(rest);
            if (where == "menu" && rest.empty()) continue;
            double level = 0;
            if (where != "level" || !readNumber(rest, level) || level != std::floor(level) || level < 1 || level > 10)
                return bad("the start is \"start menu\" or \"start level N\" with N from 1 to 10");
            out.level = static_cast<int>(level);
            continue;
        }
        if (n == 3 && out.version >= 2) {
            if (rest == "played by hand") out.byHand = true;
            else if (rest != "played by bot") return bad("the third line says who played: \"played by hand\" or \"played by bot\"");
            continue;
        }
        // A last line without its newline was cut as it was written (a crash): the file plays
        // up to the line before. Only "N end" is whole without one.
        if (!whole && !ended) {
            // A cut line can still look good: "control ... 0.25" cut to "0.2" parses with the
            // wrong value. So a last line without its newline is dropped even when it parses,
            // unless it is the end line.
            ReplayInput probe;
            bool isEnd = false;
            if (!parseInput(rest, out, probe, isEnd).empty() || !isEnd) {
                out.inputsTo = lineStart;
                cutLine = n;
                break;
            }
        }
        if (rest.starts_with("pref ") && out.version >= 2) {
            word(rest);
            const std::string_view type = word(rest), key = word(rest);
            if (anyInput) return bad("the prefs come before the first input");
            // Counts before comparing, so the limit itself is still accepted and one more is
            // refused.
            if (++prefs > kReplayMaxPrefs) return bad("more than " + std::to_string(kReplayMaxPrefs) + " pref lines");
            if (!prefKey(key)) return bad("pref takes int or text, a key without spaces, then the value");
            if (type == "int") {
                double v = 0;
                // The range is tested before the cast, as converting a double that does not fit an
                // int32 is undefined. Both limits are exact as doubles.
                if (!readNumber(rest, v) || v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
                    return bad("pref int " + quotedWord(key) + " takes a whole number of 32 bits");
                out.intPrefs.emplace_back(std::string(key), static_cast<std::int32_t>(v));
            } else if (type == "text") {
                std::string value;
                // The value is everything after the key's space, so it may hold spaces or be
                // empty.
                if (!unescaped(rest, value)) return bad("pref text " + quotedWord(key) + ": a \\ not followed by \\ or xHH");
                out.textPrefs.emplace_back(std::string(key), std::move(value));
            } else {
                return bad("pref takes int or text, a key without spaces, then the value");
            }
            continue;
        }
        if (ended) return bad("a line after the end");
        ReplayInput input;
        bool isEnd = false;
        if (auto why = parseInput(rest, out, input, isEnd); !why.empty()) return bad(why);
        // Equal frames are fine, as one frame can bring several inputs; only going back is
        // refused.
        if (input.frame < last) return bad("frame " + std::to_string(input.frame) + " comes after frame " + std::to_string(last));
        last = input.frame;
        if (isEnd) {
            out.end = input.frame;
            // Leaves the end line out of the range, so ReplayInputs meets inputs only.
            out.inputsTo = lineStart;
            ended = true;
            continue;
        }
        if (!anyInput) {
            // Without a duration first, the run's first frame would have no length to play. The
            // line also stays in the range, so ReplayInputs hands it out like the others.
            if (input.kind != ReplayInput::Kind::Dt) return bad("the first input is the frame's duration (dt)");
            out.firstDt = input.value;
            out.inputsFrom = lineStart;
            anyInput = true;
        }
        // Moves past each accepted line, so on a cut file the range ends after the last whole
        // input.
        out.inputsTo = at;
    }
    if (n == 0) return "line 1: the file is empty";
    if (n < 2) return bad("no start line");
    if (n < 3 && out.version >= 2) return bad("no line saying who played");
    const int stopped = cutLine ? cutLine : n + 1;  // where the end line should have been
    if (!anyInput && ended) return bad("no frame duration before the end");
    if (!anyInput) return "line " + std::to_string(stopped) + ": the file stops before its first input (a frame's duration)";
    // Not an error: the function still returns empty, and only `cut` tells the caller. Frames
    // count from 0, so a last input in frame 41 gives 42 frames.
    if (!ended) {
        // Cut short: every frame it has a line for is played.
        out.end = last + 1;
        out.cut = "line " + std::to_string(stopped) +
                  ": the file stops before its \"end\" line (cut short, as by a crash): playing the " +
                  std::to_string(out.end) + " frames it holds";
    }
    return {};
}

std::string readReplay(const std::filesystem::path& file, Replay& out) {
    // Non-blocking and checked once open, so a FIFO or a device (/dev/zero) is never read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? "no such file" : std::string("cannot be read: ") + std::strerror(errno);
    struct stat st {};
    // Failures from here on are gathered in `why` instead of returned, so they all pass the close
    // below.
    std::string why;
    if (::fstat(fd, &st) != 0) why = std::string("cannot be read: ") + std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) why = "is a folder, not a replay";
    else if (!S_ISREG(st.st_mode)) why = "not a regular file (a replay is read from a file, never a FIFO or a device)";
    else if (static_cast<std::uintmax_t>(st.st_size) > kReplayMaxBytes)
        why = "larger than " + std::to_string(kReplayMaxBytes) + " bytes (" + std::to_string(st.st_size) + "); not read";
    std::string text;
    if (why.empty()) {
        // A byte more than it holds, so its end is seen without growing the text (a copy).
        text.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t got = 0;
        // One byte past the limit says the file grew past it while being read.
        for (;;) {
            // A full buffer must grow before the next read, since a read of zero bytes returns 0
            // and would look like the end of the file. Growth stops at one byte past the limit,
            // enough to tell a file of exactly the limit from a longer one.
            if (got == text.size()) {
                if (text.size() > kReplayMaxBytes) break;
                text.resize(std::min(text.size() + (64u << 10), kReplayMaxBytes + 1));
            }
            const ssize_t r = ::read(fd, text.data() + got, text.size() - got);
            // A signal cut the call off before any byte came; the same read is tried again.
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                why = std::string("cannot be read: ") + std::strerror(errno);
                break;
            }
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        // Drops the unused tail, whose zero bytes would otherwise be parsed as a last line without
        // a newline.
        text.resize(got);
        if (why.empty() && got > kReplayMaxBytes) why = "larger than " + std::to_string(kReplayMaxBytes) + " bytes; not read";
    }
    ::close(fd);
    if (!why.empty()) return why;
    // `out` is touched only from here: when the file cannot be read it keeps what it had.
    return parseReplay(std::move(text), out);
}

// Keeps a reference, so the Replay must outlive this object and its text must not change. The
// first input is read at once, so next() and nextFrame() have it ready.
ReplayInputs::ReplayInputs(const Replay& replay) : replay_(replay), at_(replay.inputsFrom) { read(); }

void ReplayInputs::read() {
    have_ = false;
    if (at_ >= replay_.inputsTo) return;
    bool whole = false, isEnd = false;
    // `whole` is ignored: parseReplay has already set the range's end on a line boundary.
    const std::string_view line = nextLine(replay_.text, at_, replay_.inputsTo, whole);
    // The reader took every line in this range already.
    have_ = parseInput(line, replay_, ahead_, isEnd).empty() && !isEnd;
}

const ReplayInput* ReplayInputs::next(std::uint64_t frame) {
    // Call this for every frame in turn, and again for the same frame until it gives null. With a
    // press and a move both at 40, two calls return them and the third returns null. An input
    // whose frame is passed over stays ahead and holds back all after it.
    if (!have_ || ahead_.frame != frame) return nullptr;
    // The input moves to current_ before read() fills ahead_ with the next one. The returned
    // pointer is to current_, so it is good only until the next call that gives an input.
    std::swap(current_, ahead_);
    read();
    return &current_;
}

std::optional<std::uint64_t> ReplayInputs::nextFrame() const {
    if (!have_) return std::nullopt;
    return ahead_.frame;
}

ReplayWriter::ReplayWriter(std::ostream& out, std::optional<int> level, bool byHand, const Prefs& prefs, std::string name,
                           std::function<void(const std::string&)> failed)
    : out_(out), name_(std::move(name)), failed_(std::move(failed)) {
    // These three lines must stay first and in this order, as parseReplay knows them by their line
    // number.
    put(0, "cellblock-replay " + std::to_string(kReplayVersion) + "\n");
    put(0, level ? "start level " + std::to_string(*level) + "\n" : std::string("start menu\n"));
    put(0, byHand ? "played by hand\n" : "played by bot\n");
    // A player's own store (progress, consent) shapes the run as much as the inputs do. What a
    // replay could not read back (a key with a space, a text past a line) is left out.
    std::size_t kept = 0;
    // The extra 1 is for the newline, which `line` includes and the reader's limit does not. The
    // length is taken after escaping, where a control byte counts as four.
    auto keep = [&](const std::string& key, const std::string& line) {
        if (!prefKey(key) || line.size() > kReplayMaxLine + 1 || kept == kReplayMaxPrefs) return;
        ++kept;
        put(0, line);
    };
    // Whole numbers go first, so when there are too many prefs the texts are the ones dropped.
    for (const auto& [key, value] : prefs.ints()) keep(key, "pref int " + key + " " + std::to_string(value) + "\n");
    for (const auto& [key, value] : prefs.texts()) keep(key, "pref text " + key + " " + escaped(value) + "\n");
}

// Each line goes through here, so the size count and the stopped state cover them all. The 32
// bytes held back are enough for any end line: 20 digits and " end" with its newline make 25.
// `last` lets that line use them.
void ReplayWriter::put(std::uint64_t frame, const std::string& line, bool last) {
    if (stopped_) return;
    // Set before the size test, so that stop() names the frame whose line did not fit.
    frame_ = frame;
    // Room is kept for the end line, so a file at the limit is still whole.
    if (written_ + line.size() + (last ? 0 : 32) > kReplayMaxBytes)
        return stop("it reached " + std::to_string(kReplayMaxBytes) + " bytes, the most a replay holds");
    // Cleared so that an old error is not reported as this one's cause. A stream can also fail
    // without setting errno, hence the general text as a fallback.
    errno = 0;
    out_ << line;
    written_ += line.size();
    if (!out_) stop(errno ? std::strerror(errno) : "a write failed");
}

void ReplayWriter::stop(const std::string& why) {
    // Set before the callback runs, so a call back into the writer from there does nothing. As
    // put() and flush() return early once it is set, the report comes once.
    stopped_ = true;
    const std::string line = "writing " + name_ + " failed at frame " + std::to_string(frame_) + " (" + why +
                             "); the run goes on unrecorded";
    if (failed_) failed_(line);
    else std::fprintf(stderr, "cellblock: --record: %s\n", line.c_str());
}

void ReplayWriter::dt(std::uint64_t frame, double seconds) {
    // lastDt_ starts at -1, which no real duration equals, so the first call writes its line. Call
    // this before the first frame's other inputs, because the parser wants a duration first. A
    // steady run then has a single dt line.
    if (seconds == lastDt_) return;  // written when it changes
    lastDt_ = seconds;
    put(frame, std::to_string(frame) + " dt " + exact(seconds) + "\n");
}

void ReplayWriter::pointer(std::uint64_t frame, ReplayInput::Kind kind, const std::string& name, float x, float y) {
    std::string line = std::to_string(frame);
    // Only a press and a move carry a position; for the other kinds x and y are ignored.
    switch (kind) {
    case ReplayInput::Kind::Click: line += " click "; break;
    case ReplayInput::Kind::Press: line += " press " + exact(x) + " " + exact(y) + " "; break;
    case ReplayInput::Kind::Move: line += " move " + exact(x) + " " + exact(y) + " "; break;
    default: line += " release "; break;
    }
    put(frame, line + name + "\n");
}

void ReplayWriter::control(std::uint64_t frame, const std::string& path, float value) {
    // The path and value should be ones replayControl accepts, since the parser refuses the whole
    // file over any other.
    put(frame, std::to_string(frame) + " control " + path + " " + exact(value) + "\n");
}

void ReplayWriter::keys(std::uint64_t frame, const Controls& c) {
    std::string text = keysText(c);
    // These are counts of presses and not held states, so the same text in two frames means two
    // presses and both are written. With confirm=1 in frame 44 only, 44 gets "keys confirm=1", 45
    // gets a bare "keys", and 46 gets nothing.
    const bool pressed = c.confirm || c.back || c.pause || c.rise || c.dive || c.focusLost;
    if (text == lastKeys_ && !pressed) return;
    put(frame, std::to_string(frame) + " keys" + (text.empty() ? "" : " ") + text + "\n");
    lastKeys_ = std::move(text);
}

void ReplayWriter::flush() {
    if (stopped_) return;
    errno = 0;
    // The stream may buffer its text, so a full disk can show up first here; the frame reported is
    // then that of the last line put.
    out_.flush();
    if (!out_) stop(errno ? std::strerror(errno) : "a write failed");
}

void ReplayWriter::finish(std::uint64_t frames) {
    // `frames` is a count: after frames 0 to 4209 the line is "4210 end". If the writer has
    // stopped, neither call does anything, and the file reads back as one cut short.
    put(frames, std::to_string(frames) + " end\n", true);
    flush();
}

}  // namespace cb::app
