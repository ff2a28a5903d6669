#pragma once
// The level countdown: counts the level's time limit down while the gameplay manager's timeCheck is
// set, shows minutes and seconds, and reports the time-over once.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/ui/text.hpp"

namespace cb::game {

// "M:SS" for the seconds left; minutes unpadded, both truncated toward zero.
std::string countdownText(float secondsLeft);

class TimeController : public Component {
    CB_CLASS(TimeController)
    Handle<Text> timecounterText;
    Handle<Text> TimeUptext;  // its parent is the time-up panel
    std::vector<std::int32_t> timeToCompleteLevels;  // by level % 10: [0] is level 10
    float timeToCompleteLevel = 0.0f;                 // seconds left
    static inline bool isTimeOver = false;            // reported once
    static inline bool isGamePaused = false;          // holds the countdown; the game only clears it
    static inline Handle<TimeController> instance;
    bool checkIt = false;
    std::int32_t remainder = 0;

    void StartTime();
    void starton_failtime();
    // Waits `t` scaled seconds once started, then fails the level.
    Routine Delay(float t);

    // What a by-name call of "Delay" does: a routine is only useful once started on this component.
    void startDelay(float t) { startRoutine(Delay(t)); }

    void onFirstFrame() override;
    void onFrame() override;

private:
    // What onFrame last wrote to the display.
    bool shownValid_ = false;
    int shownMinutes_ = 0, shownSeconds_ = 0;
    std::string shownText_;
};

}  // namespace cb::game
