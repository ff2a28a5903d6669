// The autoplay bot: it wins at slow frame rates too, its summary line reads as documented, and the
// command line keeps --autoplay to the options it can go with (every level won: every_level_test).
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
