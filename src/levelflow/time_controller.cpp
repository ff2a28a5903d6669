#include "levelflow/time_controller.hpp"

#include <cmath>

#include <fmt/format.h>

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/refs.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

CB_REGISTER(TimeController, Component) {
    t.field("timecounterText", &TimeController::timecounterText);
    t.field("TimeUptext", &TimeController::TimeUptext);
    t.field("timeToCompleteLevels", &TimeController::timeToCompleteLevels);
    t.field("timeToCompleteLevel", &TimeController::timeToCompleteLevel);
    t.property("isTimeOver", [](const TimeController&) { return TimeController::isTimeOver; },
               [](TimeController&, bool v) { TimeController::isTimeOver = v; });
    t.property("isGamePaused", [](const TimeController&) { return TimeController::isGamePaused; },
               [](TimeController&, bool v) { TimeController::isGamePaused = v; });
    t.property("instance", [](const TimeController&) { return TimeController::instance; }, nullptr);
    t.field("checkIt", &TimeController::checkIt);
    t.field("remainder", &TimeController::remainder);
    t.op("StartTime", &TimeController::StartTime);
    t.op("starton_failtime", &TimeController::starton_failtime);
    t.op("Delay", &TimeController::startDelay);
}

namespace {
// What the display shows: minutes unpadded, seconds; both truncated toward zero.
struct Shown {
    int minutes, seconds;
};

Shown shownFor(float secondsLeft) {
    return {static_cast<int>(std::fabs(secondsLeft) / 60.0f), static_cast<int>(secondsLeft) % 60};
}

std::string format(Shown s) {
    // Short enough for the string's inline buffer: writing it does not allocate.
    return s.seconds >= 10 ? fmt::format("{}:{}", s.minutes, s.seconds) : fmt::format("{}:0{}", s.minutes, s.seconds);
}
}  // namespace

std::string countdownText(float secondsLeft) { return format(shownFor(secondsLeft)); }

void TimeController::StartTime() {
    checkIt = false;
    isTimeOver = false;
    isGamePaused = false;
}

void TimeController::starton_failtime() {
    checkIt = false;
    timeToCompleteLevel = 10.0f;
    isTimeOver = false;
    isGamePaused = false;
}

Routine TimeController::Delay(float t) {
    co_await WaitSeconds(t);
    GameManager_KW3::instance->Fail();
}

void TimeController::onFirstFrame() {
    instance = this;
    // The gameplay manager's first frame has run already (its class order is lower), so Levels is set.
    remainder = GameManager_KW3::instance->Levels % 10;
    checkIt = false;
    timeToCompleteLevel = static_cast<float>(entry(timeToCompleteLevels, remainder, "timeToCompleteLevels"));
    isTimeOver = false;
    isGamePaused = false;
}

void TimeController::onFrame() {
    GameManager_KW3& manager = *GameManager_KW3::instance;
    if (!manager.timeCheck) return;
    const float x = timeToCompleteLevel;
    if (x >= 0.0f && !isGamePaused) timeToCompleteLevel = x - static_cast<float>(clock().scaledDelta);
    if (timeToCompleteLevel < 0.0f && !isTimeOver) {
        need(TimeUptext->object().parent(), "panel of TimeUptext").setActive(true);
        TimeUptext->setText("Time's Up You Are Late ");
        manager.TimeOver(5.0f);
        isTimeOver = true;
    }
    // The display shows the value from before this frame's step. It changes once a second: written
    // again only then, or when something else wrote over it meanwhile.
    Text& display = *timecounterText;
    const Shown now = shownFor(x);
    if (shownValid_ && now.minutes == shownMinutes_ && now.seconds == shownSeconds_ && display.text() == shownText_) return;
    shownText_ = format(now);
    display.setText(shownText_);
    shownMinutes_ = now.minutes;
    shownSeconds_ = now.seconds;
    shownValid_ = true;
}

}  // namespace cb::game
