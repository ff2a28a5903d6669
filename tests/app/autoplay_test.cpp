// The autoplay bot: every level is won through the player's inputs, with time to spare on the
// countdown, and the command line keeps --autoplay to the options it can go with.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/autoplay.hpp"
#include "app/game.hpp"
#include "app/run.hpp"
#include "scenes/level_table.hpp"
#include "support/run_with.hpp"
#include "support/temp_dir.hpp"

namespace {

using cbtest::runWith;

cb::app::AutoplayReport playLevel(int level, double frameDuration = 1.0 / 60.0) {
    cb::Logger::instance().setEcho(false);
    auto engine = cb::app::createGame({});
    std::ostringstream rows;
    return cb::app::autoplay(*engine, level, frameDuration, rows);
}

// A fair player is slower than the bot: the bot must finish with most of the countdown left.
TEST(Autoplay, WinsEveryLevelWithMostOfTheCountdownLeft) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        const auto report = playLevel(level);
        ASSERT_EQ(report.levels.size(), 1u);
        const cb::app::LevelResult& r = report.levels[0];
        EXPECT_EQ(r.outcome, "won");
        EXPECT_EQ(r.level, level);
        EXPECT_EQ(r.mode, level <= 5 ? 1 : 2);
        const float limit = static_cast<float>(cb::scenes::level(level).timeLimit);
        EXPECT_GT(r.secondsLeft, 0.6f * limit);
        EXPECT_TRUE(report.allWon());
    }
}

// At 20 frames a second the gauge takes 2.5 s to fill: a car that stops in the goal must stay
// there, not roll back out on a held pedal. The helicopter's lever steps are per fixed step.
TEST(Autoplay, WinsAtSlowFrameRatesToo) {
    for (int level : {1, 5, 8}) {
        SCOPED_TRACE(level);
        const auto report = playLevel(level, 0.05);
        ASSERT_EQ(report.levels.size(), 1u);
        EXPECT_EQ(report.levels[0].outcome, "won");
    }
}

TEST(Autoplay, SummaryLineReadsAsDocumented) {
    cb::app::AutoplayReport report;
    report.asked = 10;
    report.levels.resize(3);
    report.levels[0].outcome = "won";
    report.levels[1].outcome = "won";
    report.levels[2].outcome = "lost";
    report.gameSeconds = 61.256;
    report.hash = 0xabcull;
    EXPECT_EQ(cb::app::summaryLine(report), "autoplay: 2 of 10 levels won, 61.26 game seconds, hash 0000000000000abc");
    EXPECT_FALSE(report.allWon());
}

TEST(Autoplay, RefusesOptionsItCannotGoWith) {
    cbtest::TempDir dir;
    const std::string d = dir.path.string();
    EXPECT_EQ(runWith({"--autoplay", "--data-dir", d}), 2);  // a window is not for the bot
    EXPECT_EQ(runWith({"--headless", "--autoplay", "--scenario", "-"}), 2);
    EXPECT_EQ(runWith({"--headless", "--autoplay", "--frames", "10", "--data-dir", d}), 2);
    EXPECT_EQ(runWith({"--headless", "--autoplay", "--scene", "GUI", "--data-dir", d}), 2);
    EXPECT_EQ(runWith({"--headless", "--autoplay", "--level", "11", "--data-dir", d}), 2);
}

}  // namespace
