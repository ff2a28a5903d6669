/*
 * Turns the player's settings into JSON and back, and keeps the live copy that the engine service
 * hands out. Loading is all or nothing: the parser throws at the first value it does not accept,
 * and the loader turns that into a warning and a full set of defaults, never a mix. Saving
 * replaces the file only after a read-only check, then clears leftovers. The service applies a
 * change before saving it, while fitting to the display alters only the copy in memory.
 */
#include "platform/system/settings.hpp"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/bounded_json.hpp"
#include "platform/core/file_write.hpp"
#include "platform/core/log.hpp"

namespace cb {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFile = "settings.json";

// Throws with the reason when the text is not settings of our version.
SettingsValues parse(const std::string& text) {
    std::string error;
    const nlohmann::json j = parseBoundedJson(text, kMaxSettingsBytes, kMaxSettingsDepth, error);
    if (j.is_discarded()) throw std::runtime_error(error);
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    if (!j.contains("version")) throw std::runtime_error("no version");
    // The object and key checks above must come first: on a const json, operator[] with a missing
    // key is undefined behaviour.
    const auto& version = j["version"];
    const std::string reads = ", this game reads " + std::to_string(SettingsValues::kVersion);
    // 1.0 is no version this game writes; another kind is named, never echoed (it may be huge).
    if (!version.is_number()) throw std::runtime_error(std::string("version is ") + version.type_name() + ", not a number" + reads);
    // Read wide: a narrower read would wrap 4294967297 round to 1.
    if (!version.is_number_integer() || version.get<std::int64_t>() != SettingsValues::kVersion)
        throw std::runtime_error("version " + version.dump() + reads);
    // Starts from the defaults, so an absent key keeps its own: a file of just {"version": 1} is
    // valid and gives them all.
    SettingsValues v;
    auto number = [&](const char* key, float& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_number()) throw std::runtime_error(std::string(key) + " is not a number");
        const double d = j[key].get<double>();
        // Checked as a double, before narrowing: 1.00000001 is refused here, though as a float it
        // would round to exactly 1. The negated form also refuses NaN, which fails both
        // comparisons.
        if (!(d >= 0.0 && d <= 1.0)) throw std::runtime_error(std::string(key) + " is outside 0 to 1");
        out = static_cast<float>(d);
    };
    auto flag = [&](const char* key, bool& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_boolean()) throw std::runtime_error(std::string(key) + " is not true or false");
        out = j[key].get<bool>();
    };
    number("masterVolume", v.masterVolume);
    number("effectsVolume", v.effectsVolume);
    flag("music", v.music);
    flag("fullscreen", v.fullscreen);
    flag("vsync", v.vsync);
    if (j.contains("shadows")) {
        const auto& m = j["shadows"];
        // Compares with the names the save writes, so the two spellings cannot drift apart; a new
        // mode has to join this list as well or its own saved name is refused.
        bool known = false;
        for (ShadowMode mode : {ShadowMode::Off, ShadowMode::Blobs, ShadowMode::Baked})
            if (m.is_string() && m.get<std::string>() == shadowModeName(mode)) {
                v.shadows = mode;
                known = true;
            }
        if (!known) throw std::runtime_error("shadows is " + m.dump() + ", not \"off\", \"blobs\" or \"baked\"");
    }
    if (j.contains("windowSize")) {
        const auto& s = j["windowSize"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer())
            throw std::runtime_error("windowSize is not [width, height]");
        // Kept at 64 bits until the range check is over: 4294967936 cast straight to int would
        // wrap to 640 and pass. The limits themselves are allowed, and the size need not be one of
        // those offered.
        const auto w = s[0].get<std::int64_t>(), h = s[1].get<std::int64_t>();
        if (w < kMinWindowSize.x || h < kMinWindowSize.y || w > kMaxWindowSize.x || h > kMaxWindowSize.y)
            throw std::runtime_error("windowSize is out of range");
        v.windowSize = {static_cast<int>(w), static_cast<int>(h)};
    }
    return v;
}
}  // namespace

const char* shadowModeName(ShadowMode mode) {
    switch (mode) {
        case ShadowMode::Off: return "off";
        case ShadowMode::Blobs: return "blobs";
        case ShadowMode::Baked: return "baked";
    }
    return "baked";
}

SettingsValues loadSettings(const fs::path& dir) {
    const fs::path file = dir / kFile;
    std::error_code ec;
    // Without the empty check the path would be a bare settings.json, looked up in the working
    // directory.
    if (dir.empty() || !fs::exists(file, ec)) return {};
    if (!fs::is_regular_file(file, ec)) {
        log::warningf("settings: {} is not a file; using the default settings", file.string());
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    // One byte past the cap is enough to refuse it; a huge file is never read whole.
    std::string text(kMaxSettingsBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    try {
        // A file shorter than the buffer ends with both eof and fail set, which is the normal
        // case. Fail without eof means the file did not open.
        if (in.bad() || (!in && !in.eof())) throw std::runtime_error("cannot be read");
        return parse(text);
    } catch (const std::exception& e) {
        log::warningf("settings: {} is damaged ({}); using the default settings", file.string(), e.what());
        return {};
    }
}

bool saveSettings(const fs::path& dir, const SettingsValues& v) {
    if (dir.empty()) return true;
    // Volumes written as the short decimals a person would type, not a float's long tail.
    auto level = [](float x) { return static_cast<double>(std::lround(x * 1000.0f)) / 1000.0; };
    // Levels are rounded to thousandths: 0.7f is written as 0.7, and 0.12345 comes back as 0.123.
    const nlohmann::json j = {{"version", SettingsValues::kVersion},
                              {"masterVolume", level(v.masterVolume)},
                              {"effectsVolume", level(v.effectsVolume)},
                              {"music", v.music},
                              {"fullscreen", v.fullscreen},
                              {"windowSize", {v.windowSize.x, v.windowSize.y}},
                              {"vsync", v.vsync},
                              {"shadows", shadowModeName(v.shadows)}};
    const fs::path file = dir / kFile;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A file the player made read-only is theirs to keep, though renaming over it would work.
    struct stat st {};
    // Read-only means that no write bit is set for owner, group or others: 0444 is kept, 0644 is
    // replaced. When no file exists yet lstat fails and the save goes on.
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        log::warningf("settings: {} is read-only, so it is kept as it is; the change lasts until the game closes",
                      file.string());
        return false;
    }
    std::string error;
    if (!replaceFile(file, j.dump(2) + "\n", error)) {
        log::warningf("settings: cannot write {} ({}); the change lasts until the game closes", file.string(), error);
        return false;
    }
    // A save cut off by a crash leaves its temporary file; only the copy holding the data folder
    // saves, so any other is such a leftover.
    const std::string stem = std::string(kFile) + ".";
    // Matches the stem plus exactly six characters, so settings.json.a1B2c3 goes but
    // settings.json.bak stays.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() == stem.size() + 6 && name.starts_with(stem) && e.symlink_status(ec).type() == fs::file_type::regular)
            fs::remove(e.path(), ec);
    }
    return true;
}

std::vector<glm::ivec2> windowSizesFitting(glm::ivec2 display) {
    std::vector<glm::ivec2> out;
    for (const glm::ivec2& size : kWindowSizes)
        if (display.x <= 0 || display.y <= 0 || (size.x <= display.x && size.y <= display.y)) out.push_back(size);
    // An 800x600 display fits no offered size and yields 800x600 itself; 200x600 is raised to
    // 320x600. The list is therefore never empty, which fitWindowSize relies on when it calls
    // back().
    if (out.empty()) out.push_back(glm::max(display, kMinWindowSize));
    return out;
}

glm::ivec2 fitWindowSize(glm::ivec2 size, glm::ivec2 display) {
    if (display.x <= 0 || display.y <= 0 || (size.x <= display.x && size.y <= display.y)) return size;
    // The sizes ascend, so the last is the largest: 1920x1080 on a 1600x1000 display becomes
    // 1600x900.
    return windowSizesFitting(display).back();
}

void Settings::fitDisplay(glm::ivec2 display) {
    display_ = display;
    const glm::ivec2 fitted = fitWindowSize(values_.windowSize, display);
    if (fitted == values_.windowSize) return;
    log::infof("settings: a window of {}x{} does not fit the display ({}x{}); using {}x{}", values_.windowSize.x,
               values_.windowSize.y, display.x, display.y, fitted.x, fitted.y);
    // Set directly rather than through change(), so the apply callback does not run and nothing is
    // written.
    values_.windowSize = fitted;
}

void Settings::change(const SettingsValues& values) {
    if (values == values_) return;
    // Stored before the callback runs, so a callback that reads values() sees the new settings. A
    // failed save does not undo the change.
    values_ = values;
    if (apply_) apply_(values_);
    saveSettings(dir_, values_);
}

}  // namespace cb
