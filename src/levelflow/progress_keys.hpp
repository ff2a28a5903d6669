#pragma once
// The player's progress in the preference store: five integer keys and the rules that move them.
// Everything that reads or writes progress (gameplay manager, menu, vehicles, story) goes through here.
#include <cstdint>
#include <string_view>

#include "platform/core/prefs.hpp"

namespace cb::progress {

inline constexpr std::string_view kCurrentLevel = "CurrentLevel";                  // 1..10, level chosen last
inline constexpr std::string_view kCurrentModeSelection = "Current_ModeSelection";  // 1 or 2, mode chosen last
inline constexpr std::string_view kLevelLock = "LevelLock";                        // 1..10, highest unlocked level
inline constexpr std::string_view kModeSelection = "ModeSelection";                // 1 or 2, highest unlocked mode
inline constexpr std::string_view kFromGameplay = "FromGameplay";                  // 1 while the menu is entered by "next"

inline constexpr std::int32_t kLevelCount = 10;
inline constexpr std::int32_t kLastLevelOfMode1 = 5;

// The menu's first run: each of the four progress keys that reads 0 becomes 1, in a fixed order.
void applyFirstRunDefaults(Prefs& prefs);

// A mode button n is accepted only up to the highest unlocked mode; a level button likewise.
bool isModeUnlocked(const Prefs& prefs, std::int32_t mode);
bool isLevelUnlocked(const Prefs& prefs, std::int32_t level);

// What winning level `levelPlayed` did to the unlock marks.
struct UnlockResult {
    bool levelUnlocked = false;  // "LevelLock" went up by one
    bool modeUnlocked = false;   // "LevelLock" passed 5, so "ModeSelection" was written with 2
};
// Winning the level read from "CurrentLevel" at the start of the level: unlocks the next one when it
// was the highest unlocked (and not the last); passing level 5 opens mode 2.
UnlockResult applyLevelWon(Prefs& prefs, std::int32_t levelPlayed);

// What the next-level button did, so the caller can log and load in its own order.
enum class NextLevelKind { AfterMode1, AfterLastLevel, Ordinary };
// The next-level button: "FromGameplay" = 1, then by the stored "CurrentLevel": 5 moves to mode 2 and
// level 6, 10 stays, anything else moves to levelPlayed + 1.
NextLevelKind applyNextLevel(Prefs& prefs, std::int32_t levelPlayed);

// Choosing a level as the menu does, by its mode's panel: "Current_ModeSelection" (1 for levels 1
// to 5, 2 after), then "CurrentLevel". Unlocks nothing.
void chooseLevel(Prefs& prefs, std::int32_t level);

}  // namespace cb::progress
