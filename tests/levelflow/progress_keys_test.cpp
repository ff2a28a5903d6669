/*
 * Checks the rules that unlock levels and modes against in-memory preferences. Each table case
 * seeds a store through with(), applies a win and then the next-level button to that same store,
 * and compares it with a whole expected map after each step. Comparing whole maps catches a key
 * that should not have been written as well as a wrong value. The remaining tests call single
 * rules on small stores.
 */
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "levelflow/progress_keys.hpp"

namespace {

using namespace cb::progress;
using Keys = std::map<std::string, int>;

// Reads back the five keys, leaving out the ones never written.
Keys stored(const cb::Prefs& p) {
    // An absent key has to stay out of the map. Without the hasInt check it would appear with
    // whatever getInt returns, and could not be told from a key that was written.
    Keys out;
    for (std::string_view k : {kCurrentLevel, kCurrentModeSelection, kLevelLock, kModeSelection, kFromGameplay})
        if (p.hasInt(k)) out[std::string(k)] = p.getInt(k);
    return out;
}

// Keys that are not listed stay absent from the new store, which the first-run and next-level
// tests rely on.
std::unique_ptr<cb::Prefs> with(const Keys& keys) {
    auto p = cb::Prefs::inMemory();
    for (auto& [k, v] : keys) p->setInt(k, v);
    return p;
}

TEST(ProgressKeys, FirstRunGivesTheFourProgressKeysOneAndLeavesTheRest) {
    // LevelLock is already 4 and must survive, while the three missing progress keys become 1. The
    // defaults fill gaps and do not reset progress.
    auto p = with({{"LevelLock", 4}});
    applyFirstRunDefaults(*p);
    EXPECT_EQ(stored(*p), (Keys{{"CurrentLevel", 1}, {"Current_ModeSelection", 1}, {"LevelLock", 4}, {"ModeSelection", 1}}));
    EXPECT_FALSE(p->hasInt(kFromGameplay));
}

// The three maps are complete states, not changes: a key left out of an expected map must also be
// absent from the store. That is why FromGameplay stands only in afterNext, as the win does not
// write it.
struct WinCase {
    const char* name;
    int levelPlayed;
    Keys before;
    Keys afterWin;
    bool levelUnlocked;  // what the win reports it did
    bool modeUnlocked;
    Keys afterNext;  // the next-level button pressed after the win
    friend void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }
};

class WinThenNext : public ::testing::TestWithParam<WinCase> {};

TEST_P(WinThenNext, UnlocksAndMovesOnAsTheRulesSay) {
    const WinCase& c = GetParam();
    auto p = with(c.before);
    const UnlockResult unlocked = applyLevelWon(*p, c.levelPlayed);
    EXPECT_EQ(stored(*p), c.afterWin);
    EXPECT_EQ(unlocked.levelUnlocked, c.levelUnlocked);
    EXPECT_EQ(unlocked.modeUnlocked, c.modeUnlocked);
    // This works on the store the win has just changed, so an unlock made there is already in
    // place. For level 5 the win raises LevelLock to 6 and ModeSelection to 2 but leaves
    // CurrentLevel at 5; this step moves it to 6 and Current_ModeSelection to 2.
    applyNextLevel(*p, c.levelPlayed);
    EXPECT_EQ(stored(*p), c.afterNext);
}

// In the base maps the level played is also the highest one unlocked. replay2 differs: level 2 is
// played with LevelLock at 7, so a win has nothing new to open.
const Keys base4{{"CurrentLevel", 4}, {"Current_ModeSelection", 1}, {"LevelLock", 4}, {"ModeSelection", 1}};
const Keys base5{{"CurrentLevel", 5}, {"Current_ModeSelection", 1}, {"LevelLock", 5}, {"ModeSelection", 1}};
const Keys base9{{"CurrentLevel", 9}, {"Current_ModeSelection", 2}, {"LevelLock", 9}, {"ModeSelection", 2}};
const Keys base10{{"CurrentLevel", 10}, {"Current_ModeSelection", 2}, {"LevelLock", 10}, {"ModeSelection", 2}};
const Keys replay2{{"CurrentLevel", 2}, {"Current_ModeSelection", 1}, {"LevelLock", 7}, {"ModeSelection", 2}};

// Level 9 expects modeUnlocked to be true although ModeSelection was already 2, so that flag does
// not mean the stored value changed. Level 10 keeps LevelLock at 10, and its next step stays on 10
// instead of going to 11. The replay moves from level 2 to 3 with LevelLock still at 7.
INSTANTIATE_TEST_SUITE_P(
    Table, WinThenNext,
    ::testing::Values(
        WinCase{"Level4StaysInMode1", 4, base4,
                {{"CurrentLevel", 4}, {"Current_ModeSelection", 1}, {"LevelLock", 5}, {"ModeSelection", 1}}, true, false,
                {{"CurrentLevel", 5}, {"Current_ModeSelection", 1}, {"LevelLock", 5}, {"ModeSelection", 1}, {"FromGameplay", 1}}},
        WinCase{"Level5OpensMode2", 5, base5,
                {{"CurrentLevel", 5}, {"Current_ModeSelection", 1}, {"LevelLock", 6}, {"ModeSelection", 2}}, true, true,
                {{"CurrentLevel", 6}, {"Current_ModeSelection", 2}, {"LevelLock", 6}, {"ModeSelection", 2}, {"FromGameplay", 1}}},
        WinCase{"Level9UnlocksTheLast", 9, base9,
                {{"CurrentLevel", 9}, {"Current_ModeSelection", 2}, {"LevelLock", 10}, {"ModeSelection", 2}}, true, true,
                {{"CurrentLevel", 10}, {"Current_ModeSelection", 2}, {"LevelLock", 10}, {"ModeSelection", 2}, {"FromGameplay", 1}}},
        WinCase{"Level10ChangesNothingAndStays", 10, base10, base10, false, false,
                {{"CurrentLevel", 10}, {"Current_ModeSelection", 2}, {"LevelLock", 10}, {"ModeSelection", 2}, {"FromGameplay", 1}}},
        WinCase{"ReplayUnlocksNothing", 2, replay2, replay2, false, false,
                {{"CurrentLevel", 3}, {"Current_ModeSelection", 1}, {"LevelLock", 7}, {"ModeSelection", 2}, {"FromGameplay", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressKeys, NextUsesTheStoredLevelToChooseTheRule) {
    // The stored level decides the rule, the level played decides the new value.
    auto p = with({{"CurrentLevel", 5}, {"Current_ModeSelection", 1}});
    EXPECT_EQ(applyNextLevel(*p, 5), NextLevelKind::AfterMode1);
    auto q = with({{"CurrentLevel", 10}});
    EXPECT_EQ(applyNextLevel(*q, 10), NextLevelKind::AfterLastLevel);
    // Only FromGameplay is added: after the last level the rule neither moves CurrentLevel nor
    // creates the mode and lock keys this store lacks.
    EXPECT_EQ(stored(*q), (Keys{{"CurrentLevel", 10}, {"FromGameplay", 1}}));
    auto r = with({{"CurrentLevel", 3}});
    EXPECT_EQ(applyNextLevel(*r, 3), NextLevelKind::Ordinary);
    EXPECT_EQ(r->getInt(kCurrentLevel), 4);
}

TEST(ProgressKeys, ButtonsAreAcceptedUpToTheUnlockMarks) {
    // The marks are inclusive: with LevelLock at 6, level 6 is accepted and level 7 is refused.
    // ModeSelection works the same way for modes.
    auto p = with({{"LevelLock", 6}, {"ModeSelection", 2}});
    EXPECT_TRUE(isLevelUnlocked(*p, 6));
    EXPECT_FALSE(isLevelUnlocked(*p, 7));
    EXPECT_TRUE(isModeUnlocked(*p, 2));
    auto fresh = with({{"ModeSelection", 1}});
    EXPECT_FALSE(isModeUnlocked(*fresh, 2));
}

}  // namespace
