/*
 * Runs the analytics calls against the fixture's recording SDK and compares the events sent and
 * the log lines written. The event list and the logger's capture are shared state that keeps
 * growing, so the table test empties both before each call. Further tests make the SDK fail or
 * leave it out, and expect a logged error instead of an exception. The last one follows the
 * consent value through a series of preference changes whose order matters.
 */
#include "services/custom_analytics.hpp"

#include <functional>

#include "platform/core/prefs.hpp"
#include "support/engine_fixture.hpp"

namespace {

using cb::game::CustomAnalytics;

struct Analytics : cbtest::EngineFixture {};

// One row of the table: the call to make, the single event it must send, and its log lines in the
// order they are written.
struct TextCase {
    const char* name;
    std::function<void()> call;
    std::string event;
    std::vector<std::string> lines;
};

TEST_F(Analytics, EveryOperationSendsItsEventAndWritesItsLines) {
    // The two-argument start joins name and number directly, so Select_Level and 10 give
    // Select_Level10. The other level events put underscores between the parts and turn spaces
    // into underscores: Level One and 3 give level_failed_Level_One_3. A world is not part of the
    // event; the failed call only logs it, with its space kept.
    const std::vector<TextCase> cases = {
        {"started: a menu press with no number", [] { CustomAnalytics::logLevelStarted("Play", ""); }, "Play",
         {"level  Play", "Analytics: level_startedPlay_", "Analytics: logLevelStarted:Play:"}},
        {"started: level select", [] { CustomAnalytics::logLevelStarted("Select_Level", "10"); }, "Select_Level10",
         {"level  Select_Level", "Analytics: level_startedSelect_Level_10", "Analytics: logLevelStarted:Select_Level:10"}},
        {"started: no name", [] { CustomAnalytics::logLevelStarted("", "7"); }, "7",
         {"level  ", "Analytics: level_started_7", "Analytics: logLevelStarted::7"}},
        {"started with a world", [] { CustomAnalytics::logLevelStarted("w", "Level One", "3"); }, "level_started_Level_One_3",
         {"Analytics: level_startedLevel_One_3"}},
        {"failed", [] { CustomAnalytics::logLevelFailed("Level One", "3"); }, "level_failed_Level_One_3",
         {"Analytics: level_failed_Level_One_3"}},
        {"failed with a world", [] { CustomAnalytics::logLevelFailed("big world", "Level One", "3"); },
         "level_failed_Level_One_3", {"Analytics: level_failed_Level_One_3", "Analytics: logLevelFailed:big world:Level_One:3"}},
        {"completed", [] { CustomAnalytics::logLevelCompleted("a b", "2"); }, "level_completed_a_b_2",
         {"Analytics: level_completed_a_b_2"}},
        {"completed with a world", [] { CustomAnalytics::logLevelCompleted("w", "a b", "2"); }, "level_completed_a_b_2",
         {"Analytics: level_completed_a_b_2"}},
        {"design event", [] { CustomAnalytics::logDesignEvent("a b c"); }, "a_b_c", {"Analytics: a_b_c"}},
        {"notification", [] { CustomAnalytics::logNotificationOpened("Notification_Opened"); }, "Open_Notification_Opened",
         {"level  Notification_Opened", "Analytics: Open_Notification_Opened"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        analytics->clearEvents();
        cb::Logger::instance().clearCapture();
        c.call();
        EXPECT_EQ(analytics->events(), std::vector<std::string>{c.event});
        // Whole lists are compared, so an extra, missing or reordered line fails the case.
        EXPECT_EQ(logTexts(), c.lines);
    }
}

TEST_F(Analytics, AFailingSdkIsLoggedAndTheCallerGoesOn) {
    analytics->setFailing(true);
    CustomAnalytics::logLevelStarted("GP_Pause", "4");
    const auto lines = logTexts();
    ASSERT_EQ(lines.size(), 2u);  // the first line goes out before the event is sent
    EXPECT_EQ(lines[0], "level  GP_Pause");
    // A search limited to position 0 returns 0 only when the line begins with this prefix.
    EXPECT_EQ(lines[1].rfind("Analytics: Error in Analytics: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("AnalyticsSdkError"), std::string::npos) << lines[1];
    EXPECT_TRUE(analytics->events().empty());
    analytics->setFailing(false);
    // The list then holds this event alone, which shows that the failed one was not kept back and
    // sent later.
    CustomAnalytics::logDesignEvent("after");
    EXPECT_EQ(analytics->events(), std::vector<std::string>{"after"});
}

TEST_F(Analytics, NoSdkServiceIsAFailureToo) {
    cb::Engine bare;  // the current engine now, with no analytics service
    CustomAnalytics::logDesignEvent("x");
    ASSERT_FALSE(logTexts().empty());
    EXPECT_EQ(logTexts().back().rfind("Analytics: Error in Analytics: ", 0), 0u);
}

TEST_F(Analytics, ConsentValueOfTwoOrMoreIsReadOnce) {
    // A fresh in-memory store makes sure the key is missing for the first read.
    engine.setPrefs(cb::Prefs::inMemory());
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 0);  // missing key
    engine.prefs().setInt("ConsentValue", 1);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 1);
    engine.prefs().setInt("ConsentValue", 0);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 0);  // 0 and 1 are read again every time
    engine.prefs().setInt("ConsentValue", 2);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 2);
    engine.prefs().setInt("ConsentValue", 0);
    // The preference is 0 again, yet the 2 read before is still returned. The lower values
    // therefore have to be checked before a 2 is ever read.
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 2);
}

}  // namespace
