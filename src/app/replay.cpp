#include "app/replay.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

namespace cb::app {

namespace {

// Shortest text that reads back to the same double.
std::string exact(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string exact(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool readNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool readFrame(std::string_view s, std::uint64_t& out) {
    if (s.empty() || s.size() > 15) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits off the next space-separated word.
std::string_view word(std::string_view& rest) {
    const auto at = rest.find(' ');
    std::string_view w = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return w;
}

}  // namespace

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

std::string parseReplay(std::istream& in, Replay& out) {
    out = Replay{};
    std::string text;
    int n = 0;
    auto bad = [&](const std::string& why) { return "line " + std::to_string(n) + ": " + why; };
    bool ended = false;
    std::uint64_t last = 0;
    while (std::getline(in, text)) {
        ++n;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::string_view rest = text;
        if (n == 1) {
            if (word(rest) != "cellblock-replay") return bad("not a replay (it starts \"cellblock-replay VERSION\")");
            double v = 0;
            if (!readNumber(rest, v)) return bad("the version is not a number");
            if (v != kReplayVersion)
                return bad("a replay of version " + std::string(rest) + "; this game reads version " +
                           std::to_string(kReplayVersion));
            continue;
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
        if (ended) return bad("a line after the end");
        ReplayInput input;
        if (!readFrame(word(rest), input.frame)) return bad("a line starts with its frame number");
        if (input.frame < last) return bad("frame " + std::to_string(input.frame) + " comes after frame " + std::to_string(last));
        last = input.frame;
        const std::string_view what = word(rest);
        if (what == "end") {
            if (!rest.empty()) return bad("\"end\" takes nothing after it");
            out.end = input.frame;
            ended = true;
            continue;
        }
        if (what == "dt") {
            input.kind = ReplayInput::Kind::Dt;
            if (!readNumber(rest, input.value) || input.value < 1e-6 || input.value > 1.0)
                return bad("a frame's duration is 0.000001 to 1 seconds");
        } else if (what == "click" || what == "release") {
            input.kind = what == "click" ? ReplayInput::Kind::Click : ReplayInput::Kind::Release;
            if (rest.empty()) return bad(std::string(what) + " names the object");
            input.target = rest;
        } else if (what == "press") {
            input.kind = ReplayInput::Kind::Press;
            double x = 0, y = 0;
            if (!readNumber(word(rest), x) || !readNumber(word(rest), y) || std::abs(x) > 1e5 || std::abs(y) > 1e5)
                return bad("press takes X Y in canvas units, then the object's name");
            if (rest.empty()) return bad("press names the object");
            input.x = static_cast<float>(x);
            input.y = static_cast<float>(y);
            input.target = rest;
        } else if (what == "control") {
            input.kind = ReplayInput::Kind::Control;
            input.target = word(rest);
            double low = 0, high = 0;
            if (!replayControl(input.target, low, high)) return bad("\"" + input.target + "\" is not a control a player has");
            if (!readNumber(rest, input.value) || input.value < low || input.value > high)
                return bad(input.target + " takes a value from " + exact(low) + " to " + exact(high));
        } else {
            return bad("unknown input \"" + std::string(what) + "\"");
        }
        if (out.inputs.empty() && input.kind != ReplayInput::Kind::Dt) return bad("the first input is the frame's duration (dt)");
        out.inputs.push_back(std::move(input));
    }
    if (n == 0) return "line 1: the file is empty";
    if (n < 2) return bad("no start line");
    if (!ended) return bad("the file stops before its \"end\" line");
    if (out.inputs.empty()) return bad("no frame duration before the end");
    return {};
}

ReplayWriter::ReplayWriter(std::ostream& out, std::optional<int> level) : out_(out) {
    out_ << "cellblock-replay " << kReplayVersion << "\n";
    if (level) out_ << "start level " << *level << "\n";
    else out_ << "start menu\n";
}

void ReplayWriter::dt(std::uint64_t frame, double seconds) {
    if (seconds == lastDt_) return;  // written when it changes
    lastDt_ = seconds;
    out_ << frame << " dt " << exact(seconds) << "\n";
}

void ReplayWriter::pointer(std::uint64_t frame, ReplayInput::Kind kind, const std::string& name, float x, float y) {
    out_ << frame;
    switch (kind) {
    case ReplayInput::Kind::Click: out_ << " click "; break;
    case ReplayInput::Kind::Press: out_ << " press " << exact(x) << " " << exact(y) << " "; break;
    default: out_ << " release "; break;
    }
    out_ << name << "\n";
}

void ReplayWriter::control(std::uint64_t frame, const std::string& path, float value) {
    out_ << frame << " control " << path << " " << exact(value) << "\n";
}

void ReplayWriter::finish(std::uint64_t frames) { out_ << frames << " end\n" << std::flush; }

}  // namespace cb::app
