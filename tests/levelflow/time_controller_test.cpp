/*
 * Checks how a level's remaining seconds become display text, then steps a countdown frame by
 * frame against a hand-built scene. The countdown tests call startLevel first, which builds the
 * scene and runs one frame so the timer picks its limit; they then switch on the manager's
 * timeCheck, or start a routine, and advance by an exact number of frames. A frame is one sixtieth
 * of a second, so the expected frame counts follow from the durations. Results are read from the
 * timer's fields, the static flags, the panels and the captured analytics events.
 */
#include "levelflow/time_controller.hpp"

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/scene_object.hpp"
#include "support/engine_fixture.hpp"

namespace {

using cb::game::GameManager_KW3;
using cb::game::TimeController;

struct DisplayCase {
    float secondsLeft;
    const char* shown;
};

class CountdownDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(CountdownDisplay, ShowsMinutesAndTwoDigitSeconds) {
    EXPECT_EQ(cb::game::countdownText(GetParam().secondsLeft), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, CountdownDisplay,
                         ::testing::Values(DisplayCase{125.4f, "2:05"}, DisplayCase{60.0f, "1:00"},
                                           DisplayCase{9.99f, "0:09"}, DisplayCase{600.0f, "10:00"},
                                           DisplayCase{9.5f, "0:09"}, DisplayCase{70.0f, "1:10"},
                                           DisplayCase{0.0f, "0:00"}, DisplayCase{-0.01f, "0:00"}),
                         [](const auto& info) {
                             // "2:05" reads as Shows2m05; the index keeps the two 0:09 cases apart.
                             std::string name = "Shows";
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter name, so the colon has to be replaced.
                             for (const char* c = info.param.shown; *c; ++c)
                                 *c == ':' ? name += "m" : name += *c;
                             return name + "_" + std::to_string(info.index);
                         });

// A countdown with a stand-in manager: the manager's object stays hidden, so only the fields the
// countdown reads and the operations it calls take part.
struct Countdown : cbtest::EngineFixture {
    // These stay null until startLevel fills them in, so a test must call it before touching any
    // of them.
    GameManager_KW3* manager = nullptr;
    TimeController* timer = nullptr;
    cb::SceneObject* failPanel = nullptr;
    cb::SceneObject* timeUpPanel = nullptr;

    // The limits need an entry at level modulo 10, because the first frame reads it; the tests
    // pass all ten.
    void startLevel(int level, std::vector<std::int32_t> limits) {
        start([&](cb::Scene& s) {
            auto& m = s.createObject("Manager");
            manager = &m.addComponent<GameManager_KW3>();
            m.setActive(false);
            failPanel = &s.createObject("Fail Panel");
            failPanel->setActive(false);
            manager->failPannel = failPanel;
            manager->successPannel = &s.createObject("Success Panel");  // Fail looks at both results
            manager->successPannel->setActive(false);
            manager->currentLevel = level;
            manager->Levels = level;
            GameManager_KW3::instance = manager;

            auto& t = s.createObject("Countdown");
            timer = &t.addComponent<TimeController>();
            timer->timeToCompleteLevels = std::move(limits);
            auto& display = s.createObject("Time Display");
            timer->timecounterText = &display.addComponent<cb::Text>();
            timeUpPanel = &s.createObject("Time Up Panel");
            timeUpPanel->setActive(false);
            timer->TimeUptext = &s.createObject("Time Up Text", timeUpPanel).addComponent<cb::Text>();
        });
        // The flags are static and so outlive a scene. Setting them after the scene is built and
        // before its first frame means that a false value later can only come from that frame.
        TimeController::isTimeOver = true;  // left over from an earlier scene
        TimeController::isGamePaused = true;
        // timeCheck is still off during this frame, so the limit is loaded but not yet counted
        // down, and tests can compare it exactly.
        frames(1);
    }
    std::string shown() const { return timer->timecounterText->text(); }
    // Counts exact name matches; the names end in the level number, as in GP_Fail3, so this also
    // checks which level was reported.
    int eventCount(const std::string& name) const {
        return static_cast<int>(std::count(analytics->events().begin(), analytics->events().end(), name));
    }
};

// Level n takes entry n modulo 10: levels 1 to 9 their own number, level 10 entry 0.
struct LimitCase {
    int level;
    int entry;
};

// Countdown already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
struct CountdownLimit : Countdown, ::testing::WithParamInterface<LimitCase> {};

TEST_P(CountdownLimit, FirstFrameTakesTheLimitByLevelModuloTenAndClearsTheFlags) {
    // Every limit is different, so the loaded time tells which entry was used: level 10 gives 10
    // modulo 10 = 0 and must load 100, while level 6 must load 16.
    const std::vector<std::int32_t> limits{100, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    startLevel(GetParam().level, limits);
    EXPECT_EQ(timer->remainder, GetParam().entry);
    EXPECT_EQ(timer->timeToCompleteLevel, static_cast<float>(limits[static_cast<std::size_t>(GetParam().entry)]));
    EXPECT_FALSE(TimeController::isTimeOver);
    EXPECT_FALSE(TimeController::isGamePaused);
    EXPECT_EQ(TimeController::instance.get(), timer);
}

INSTANTIATE_TEST_SUITE_P(Levels, CountdownLimit,
                         ::testing::Values(LimitCase{1, 1}, LimitCase{5, 5}, LimitCase{6, 6}, LimitCase{9, 9},
                                           LimitCase{10, 0}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(Countdown, StandsStillWhileTimeCheckIsOffAndDisplaysNothingNew) {
    startLevel(2, {0, 0, 90, 0, 0, 0, 0, 0, 0, 0});
    // A marker the countdown would never produce, so a write during the next 120 frames would be
    // noticed.
    timer->timecounterText->setText("shown before");
    frames(120);
    EXPECT_EQ(timer->timeToCompleteLevel, 90.0f);
    EXPECT_EQ(shown(), "shown before");
    manager->timeCheck = true;
    frames(1);
    EXPECT_EQ(shown(), "1:30");  // the value from before this frame's step
    EXPECT_LT(timer->timeToCompleteLevel, 90.0f);
}

TEST_F(Countdown, TheDisplayIsWrittenAgainWhenSomethingElseWroteOverItWithinTheSecond) {
    startLevel(1, {0, 75, 0, 0, 0, 0, 0, 0, 0, 0});
    manager->timeCheck = true;
    // The first frame shows 75 s as 1:15 and then steps; the second shows about 74.98 s, which is
    // cut down to 1:14.
    frames(2);
    EXPECT_EQ(shown(), "1:14");
    timer->timecounterText->setText("paused");
    frames(1);  // still 74.9 s: the same second
    EXPECT_EQ(shown(), "1:14");
    timer->timecounterText->setText("1:13");  // not what it showed, though the same length
    frames(1);
    EXPECT_EQ(shown(), "1:14");
}

TEST_F(Countdown, PauseKeepsTheTimeButRefreshesTheDisplay) {
    startLevel(1, {0, 75, 0, 0, 0, 0, 0, 0, 0, 0});
    manager->timeCheck = true;
    // Time scale 0 makes each step zero while frames still run, so the emptied text is filled
    // again although the time stays at 75.
    engine.setTimeScale(0);
    timer->timecounterText->setText("");
    frames(30);
    EXPECT_EQ(timer->timeToCompleteLevel, 75.0f);
    EXPECT_EQ(shown(), "1:15");
    engine.setTimeScale(1);
}

TEST_F(Countdown, TimeOverIsReportedOnceAndFailFollowsFiveSecondsLater) {
    startLevel(3, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0});
    manager->Levels = 3;
    timer->timeToCompleteLevels[3] = 0;
    // Replaces the loaded limit so the end comes soon: 30 frames take off 0.5 s, and the 31st
    // takes the remaining 0.01 s below zero.
    timer->timeToCompleteLevel = 0.51f;
    manager->timeCheck = true;
    frames(30);  // 0.01 s left
    EXPECT_FALSE(TimeController::isTimeOver);
    frames(1);
    EXPECT_TRUE(TimeController::isTimeOver);
    EXPECT_TRUE(timeUpPanel->activeSelf());
    EXPECT_EQ(timer->TimeUptext->text(), "Time's Up You Are Late ");
    EXPECT_EQ(eventCount("GP_TimesUP3"), 1);
    EXPECT_EQ(shown(), "0:00");
    // Five seconds are 300 frames from the one in which time ran out, so the panel must still be
    // hidden after 299.
    frames(299);
    EXPECT_FALSE(failPanel->activeSelf());
    frames(1);
    EXPECT_TRUE(failPanel->activeSelf());
    EXPECT_EQ(eventCount("GP_Fail3"), 1);
    // Ten more seconds show that neither report repeats. The time stays where the last step left
    // it, less than one frame below zero, so counting has stopped.
    frames(600);
    EXPECT_EQ(eventCount("GP_TimesUP3"), 1);
    EXPECT_EQ(eventCount("GP_Fail3"), 1);
    EXPECT_GE(timer->timeToCompleteLevel, -1.0f / 60.0f);
    EXPECT_LT(timer->timeToCompleteLevel, 0.0f);
    EXPECT_EQ(shown(), "0:00");
}

// "Below 0" is what ends the time: a step that lands exactly on 0 leaves one more counted frame.
TEST_F(Countdown, TimeLandingExactlyOnZeroRunsOutOnTheNextFrame) {
    startLevel(1, {0, 50, 0, 0, 0, 0, 0, 0, 0, 0});
    timer->timeToCompleteLevel = static_cast<float>(kDt);  // one frame's step takes it to 0 exactly
    manager->timeCheck = true;
    frames(1);
    ASSERT_EQ(timer->timeToCompleteLevel, 0.0f);
    EXPECT_FALSE(TimeController::isTimeOver);
    EXPECT_FALSE(timeUpPanel->activeSelf());
    EXPECT_EQ(eventCount("GP_TimesUP1"), 0);
    frames(1);
    EXPECT_TRUE(TimeController::isTimeOver);
    EXPECT_TRUE(timeUpPanel->activeSelf());
    EXPECT_EQ(eventCount("GP_TimesUP1"), 1);
    EXPECT_EQ(timer->timeToCompleteLevel, -static_cast<float>(kDt));
    EXPECT_EQ(shown(), "0:00");
    // The time must equal minus one step even after another 60 frames; a single further step would
    // change it.
    frames(60);
    EXPECT_EQ(eventCount("GP_TimesUP1"), 1);
    EXPECT_EQ(timer->timeToCompleteLevel, -static_cast<float>(kDt));
}

TEST_F(Countdown, StartOnFailTimeGivesTenSecondsAndOneMoreReport) {
    startLevel(1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // a limit of 0 runs out on the first counted frame
    manager->timeCheck = true;
    frames(1);
    ASSERT_EQ(eventCount("GP_TimesUP1"), 1);
    // Set beforehand so that the check below proves starton_failtime clears it.
    timer->checkIt = true;
    timer->starton_failtime();
    EXPECT_EQ(timer->timeToCompleteLevel, 10.0f);
    EXPECT_FALSE(timer->checkIt);
    EXPECT_FALSE(TimeController::isTimeOver);
    frames(1);
    EXPECT_EQ(shown(), "0:10");
    // With the frame above this makes 601 steps, one more than ten seconds hold, so the time is
    // below zero and the second report is due.
    frames(600);
    EXPECT_EQ(eventCount("GP_TimesUP1"), 2);
}

// Unlike starton_failtime, StartTime does not refill the time: it is still 50 after the call and
// drops on the next frame.
TEST_F(Countdown, StartTimeClearsTheFlagsAndKeepsTheTime) {
    startLevel(1, {0, 50, 0, 0, 0, 0, 0, 0, 0, 0});
    TimeController::isGamePaused = true;
    TimeController::isTimeOver = true;
    manager->timeCheck = true;
    frames(10);
    EXPECT_EQ(timer->timeToCompleteLevel, 50.0f);  // held by isGamePaused
    timer->StartTime();
    EXPECT_FALSE(TimeController::isGamePaused);
    EXPECT_FALSE(TimeController::isTimeOver);
    EXPECT_EQ(timer->timeToCompleteLevel, 50.0f);
    frames(1);
    EXPECT_LT(timer->timeToCompleteLevel, 50.0f);
}

TEST_F(Countdown, DelayFailsTheLevelAfterItsWait) {
    startLevel(1, {0, 50, 0, 0, 0, 0, 0, 0, 0, 0});
    // timeCheck stays off here, so the countdown cannot run out and the failure comes from Delay
    // alone, on the 60th frame of its one second.
    timer->startRoutine(timer->Delay(1.0f));
    frames(59);
    EXPECT_FALSE(failPanel->activeSelf());
    frames(1);
    EXPECT_TRUE(failPanel->activeSelf());
    EXPECT_EQ(eventCount("GP_Fail1"), 1);
}

}  // namespace
