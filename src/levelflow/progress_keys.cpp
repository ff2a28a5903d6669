/*
 * Keeps the player's progress as integers in the preference store and holds no state of its own. A
 * win raises the unlock marks, while the next-level button and the menu move only the current
 * selection. applyNextLevel does not consult the unlock marks.
 */
#include "levelflow/progress_keys.hpp"

namespace cb::progress {

void applyFirstRunDefaults(Prefs& prefs) {
    for (std::string_view key : {kLevelLock, kCurrentLevel, kModeSelection, kCurrentModeSelection})
        if (prefs.getInt(key) == 0) prefs.setInt(key, 1);
}

bool isModeUnlocked(const Prefs& prefs, std::int32_t mode) { return mode <= prefs.getInt(kModeSelection); }

bool isLevelUnlocked(const Prefs& prefs, std::int32_t level) { return level <= prefs.getInt(kLevelLock); }

UnlockResult applyLevelWon(Prefs& prefs, std::int32_t levelPlayed) {
    UnlockResult r;
    const std::int32_t lock = prefs.getInt(kLevelLock);
    // Replaying an older level changes nothing, and at lock 10 there is no further level to open.
    if (levelPlayed != lock || lock > kLevelCount - 1) return r;
    prefs.setInt(kLevelLock, lock + 1);
    r.levelUnlocked = true;
    // Winning level 5 raises the mark to 6 and opens mode 2; later unlocks write the same 2 and
    // set modeUnlocked again.
    if (prefs.getInt(kLevelLock) > kLastLevelOfMode1) {
        prefs.setInt(kModeSelection, 2);
        r.modeUnlocked = true;
    }
    return r;
}

NextLevelKind applyNextLevel(Prefs& prefs, std::int32_t levelPlayed) {
    prefs.setInt(kFromGameplay, 1);
    const std::int32_t stored = prefs.getInt(kCurrentLevel);
    if (stored == kLastLevelOfMode1) {
        prefs.setInt(kCurrentModeSelection, 2);
        prefs.setInt(kCurrentLevel, levelPlayed + 1);
        return NextLevelKind::AfterMode1;
    }
    if (stored == kLevelCount) return NextLevelKind::AfterLastLevel;
    prefs.setInt(kCurrentLevel, levelPlayed + 1);
    return NextLevelKind::Ordinary;
}

void chooseLevel(Prefs& prefs, std::int32_t level) {
    prefs.setInt(kCurrentModeSelection, level <= kLastLevelOfMode1 ? 1 : 2);
    prefs.setInt(kCurrentLevel, level);
}

}  // namespace cb::progress
