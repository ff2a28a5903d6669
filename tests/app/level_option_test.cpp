// --level N: "GamePlay" on level N, chosen as the menu chooses it, with nothing unlocked.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/run.hpp"
#include "platform/core/prefs.hpp"
#include "support/run_with.hpp"
#include "support/temp_dir.hpp"

namespace {

using cbtest::runWith;

// The cases sit on both sides of the mode border: levels 1 and 5 must store mode 1, levels 6 and
// 10 mode 2.
TEST(LevelOption, WritesTheLevelAndItsModeAndNoUnlockKey) {
    struct Case {
        int level, mode;
    } cases[] = {{1, 1}, {5, 1}, {6, 2}, {10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Each level gets an empty folder of its own, so a key written by one case can't satisfy
        // or spoil the next.
        cbtest::TempDir dir;
        EXPECT_EQ(runWith({"--headless", "--level", std::to_string(c.level), "--frames", "2", "--data-dir",
                           dir.path.string()}),
                  0);
        auto prefs = cb::Prefs::open(dir.path);
        EXPECT_EQ(prefs->getInt("CurrentLevel"), c.level);
        EXPECT_EQ(prefs->getInt("Current_ModeSelection"), c.mode);
        // Asks whether the key exists, not what it holds, since a stored 0 would count as written
        // too.
        for (const char* key : {"LevelLock", "ModeSelection", "FromGameplay"}) EXPECT_FALSE(prefs->hasInt(key)) << key;
    }
}

TEST(LevelOption, RefusesLevelsOutsideOneToTenAndOtherScenes) {
    cbtest::TempDir dir;
    for (const char* bad : {"0", "11", "-3", "two"})
        EXPECT_EQ(runWith({"--headless", "--level", bad, "--frames", "1", "--data-dir", dir.path.string()}), 2) << bad;
    // Naming a scene is refused only when it contradicts the level: GUI gives 2, while GamePlay in
    // the next check runs.
    EXPECT_EQ(runWith({"--headless", "--level", "2", "--scene", "GUI", "--data-dir", dir.path.string()}), 2);
    EXPECT_EQ(runWith({"--headless", "--level", "2", "--scene", "GamePlay", "--frames", "1", "--data-dir",
                       dir.path.string()}),
              0);
    EXPECT_EQ(runWith({"--headless", "--level", "2", "--scenario", "-"}), 2);
    // The accepted level 2 run shared this folder, so it too left no unlock key.
    EXPECT_FALSE(cb::Prefs::open(dir.path)->hasInt("LevelLock"));
}

}  // namespace
