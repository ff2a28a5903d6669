#pragma once
// The player's settings: sound levels, music, and how the window shows. Kept in a file of their
// own in the user data folder (settings.json), apart from the progress in prefs.db, so damage to
// one never costs the other. Held as an engine service; what changes them calls save().
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/engine.hpp"

namespace cb {

// Shadows in the 3D view: none, soft blobs under the vehicles and figures, or those and the
// scenery's shadows worked out once per level. Written as "off", "blobs", "baked".
enum class ShadowMode { Off, Blobs, Baked };
const char* shadowModeName(ShadowMode mode);

struct SettingsValues {
    static constexpr int kVersion = 1;
    float masterVolume = 1.0f;   // 0..1
    float effectsVolume = 1.0f;  // 0..1
    bool music = true;
    bool fullscreen = false;
    glm::ivec2 windowSize{1280, 720};
    bool vsync = true;
    ShadowMode shadows = ShadowMode::Baked;
    bool operator==(const SettingsValues&) const = default;
};

// The window sizes the settings offer, smallest first (only those that fit the display are shown).
inline constexpr glm::ivec2 kWindowSizes[] = {{960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}};
// What settings.json may hold: a larger window than 8K costs seconds a frame, a larger file or a
// deeper nesting is no settings file this game wrote.
inline constexpr glm::ivec2 kMinWindowSize{320, 240}, kMaxWindowSize{7680, 4320};
inline constexpr std::size_t kMaxSettingsBytes = 64u << 10;
inline constexpr int kMaxSettingsDepth = 8;

// The offered sizes that fit a display with this much usable room, smallest first; when none
// does, the display's room itself. A zero display (none known) fits them all.
std::vector<glm::ivec2> windowSizesFitting(glm::ivec2 display);
// SIZE when it fits the display, else the largest offered size that does.
glm::ivec2 fitWindowSize(glm::ivec2 size, glm::ivec2 display);

// Reads DIR/settings.json. Missing: the defaults, quietly. Damaged, larger than 64 KiB, of another
// version or with a value out of range: the defaults and one warning line naming the file; the
// file is left as it is until the next save writes a good one over it.
SettingsValues loadSettings(const std::filesystem::path& dir);
// Writes through a temporary file, so a crash or a failed write keeps the old file. False (logged)
// when the folder cannot be written, or when the player made settings.json read-only (it is kept).
bool saveSettings(const std::filesystem::path& dir, const SettingsValues& values);

class Settings final : public Service {
public:
    // `dir` empty: nothing is kept (tests, tools).
    Settings(std::filesystem::path dir, SettingsValues values) : dir_(std::move(dir)), values_(values) {}

    const SettingsValues& values() const { return values_; }
    // Takes the new values, applies them (the window, the mixer) and saves them.
    void change(const SettingsValues& values);
    // What applies a change; the windowed runner sets it.
    void onChange(std::function<void(const SettingsValues&)> apply) { apply_ = std::move(apply); }
    // The display's usable room, from the windowed runner. A stored window size that does not fit
    // is brought down for this session (the file keeps it until the next change).
    void fitDisplay(glm::ivec2 display);
    glm::ivec2 display() const { return display_; }

private:
    std::filesystem::path dir_;
    SettingsValues values_;
    glm::ivec2 display_{0, 0};
    std::function<void(const SettingsValues&)> apply_;
};

}  // namespace cb
