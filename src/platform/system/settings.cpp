/*
 * Turns settings into JSON and back, and puts changes into effect. Loading is all or nothing:
 * parse throws on the first bad value, and loadSettings answers with a warning and the full
 * defaults. Saving writes a temporary file and renames it over the old one. A change runs in a
 * fixed order: store the values, call the apply callback, then save.
 */
#include "platform/system/settings.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"

namespace cb {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFile = "settings.json";

// Throws with the reason when the text is not settings of our version.
SettingsValues parse(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text);  // throws on broken JSON
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    if (!j.contains("version") || !j["version"].is_number_integer())
        throw std::runtime_error("no version");
    // Read wide: a narrower read would wrap 4294967297 round to 1.
    if (j["version"].get<std::int64_t>() != SettingsValues::kVersion)
        throw std::runtime_error("version " + j["version"].dump() + ", this game reads " + std::to_string(SettingsValues::kVersion));
    // Starts from the defaults, so an absent key keeps its default and only a present key with a
    // wrong type or range is an error. Unknown keys are ignored.
    SettingsValues v;
    auto number = [&](const char* key, float& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_number()) throw std::runtime_error(std::string(key) + " is not a number");
        const double d = j[key].get<double>();
        // The negated form also refuses NaN, which fails both comparisons. Testing the double
        // before narrowing matters: 1.00000001 is refused here, but would round to exactly 1 as a
        // float.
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
        bool known = false;
        // Names are matched through shadowModeName, so reading and writing share one spelling. A
        // new mode must join this list too, or a file saved with it would be rejected on loading.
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
        // Checked as 64-bit values before the cast to int: in 32 bits, 4294967616 would wrap to
        // 320 and pass.
        const auto w = s[0].get<std::int64_t>(), h = s[1].get<std::int64_t>();
        if (w < 320 || h < 240 || w > 16384 || h > 16384) throw std::runtime_error("windowSize is out of range");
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
    // Reached only by a value outside the enumerators.
    return "baked";
}

SettingsValues loadSettings(const fs::path& dir) {
    const fs::path file = dir / kFile;
    std::error_code ec;
    // With an empty dir the joined path would be a bare settings.json in the current directory, so
    // that case is ruled out before the file system is asked.
    if (dir.empty() || !fs::exists(file, ec)) return {};
    if (!fs::is_regular_file(file, ec)) {
        log::warningf("settings: {} is not a file; using the default settings", file.string());
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    try {
        // Tested inside the try, so a file that cannot be opened takes the same warning path as a
        // damaged one. An empty file gets past this test, and parse then throws on the empty text.
        if (!in) throw std::runtime_error("cannot be read");
        return parse(text.str());
    } catch (const std::exception& e) {
        log::warningf("settings: {} is damaged ({}); using the default settings", file.string(), e.what());
        return {};
    }
}

bool saveSettings(const fs::path& dir, const SettingsValues& v) {
    if (dir.empty()) return true;
    // Volumes written as the short decimals a person would type, not a float's long tail.
    auto level = [](float x) { return static_cast<double>(std::lround(x * 1000.0f)) / 1000.0; };
    const nlohmann::json j = {{"version", SettingsValues::kVersion},
                              {"masterVolume", level(v.masterVolume)},
                              {"effectsVolume", level(v.effectsVolume)},
                              {"music", v.music},
                              {"fullscreen", v.fullscreen},
                              {"windowSize", {v.windowSize.x, v.windowSize.y}},
                              {"vsync", v.vsync},
                              {"shadows", shadowModeName(v.shadows)}};
    // The temporary file sits in the same folder, so the rename normally stays on one file system
    // and can replace the old file in one step.
    const fs::path file = dir / kFile, temp = dir / (std::string(kFile) + ".tmp");
    std::error_code ec;
    // The error is not tested here: if the folder is still absent, opening the temporary file
    // fails and is reported below.
    fs::create_directories(dir, ec);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << '\n';
        // Flushed before the test, since buffered text could still fail to reach the file. The
        // enclosing block closes the stream before the rename.
        out.flush();
        if (!out) {
            log::warningf("settings: cannot write {}; the change lasts until the game closes", temp.string());
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        // The message is taken before remove, which reuses ec.
        log::warningf("settings: cannot replace {} ({}); the change lasts until the game closes", file.string(), ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Equal values return early, with no callback and no disk write. values_ is set before the
// callback runs, so values() already gives the new settings there. A failed save does not undo the
// change in memory.
void Settings::change(const SettingsValues& values) {
    if (values == values_) return;
    values_ = values;
    if (apply_) apply_(values_);
    saveSettings(dir_, values_);
}

}  // namespace cb
