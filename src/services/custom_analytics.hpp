#pragma once
// The game's one door to the analytics SDK: static operations that form an event name, send it as a
// bare event and write diagnostic log lines. A failing SDK is logged and never reaches the caller.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/reflection.hpp"

namespace cb {
template <class T> T& staticClassStandIn();
}

namespace cb::game {

// Only static members. Its one stand-in entity exists so that by-name tools (the scenario
// runner) can reach the statics through the class's field and operation table.
class CustomAnalytics final : public Entity {
    CB_CLASS(CustomAnalytics)

    static inline std::int32_t ConsentValue = -1;  // cached "ConsentValue"; nothing is gated on it

    // The game reports everything through this one: the event is level followed by levelNo.
    static void logLevelStarted(std::string_view level, std::string_view levelNo);
    static void logLevelStarted(std::string_view world, std::string_view level, std::string_view levelNo);
    static void logLevelFailed(std::string_view level, std::string_view levelNo);
    static void logLevelFailed(std::string_view world, std::string_view level, std::string_view levelNo);
    static void logLevelCompleted(std::string_view level, std::string_view levelNo);
    static void logLevelCompleted(std::string_view world, std::string_view level, std::string_view levelNo);
    static void logDesignEvent(std::string_view eventName);
    static void logNotificationOpened(std::string_view level);
    // Reads "ConsentValue" while the cache is 1 or less; 2 and more stay for the rest of the run.
    static std::int32_t getConsentValue();

    // By-name forms of the statics, for the stand-in's table.
    void started2(std::string level, std::string levelNo) { logLevelStarted(level, levelNo); }
    void started3(std::string w, std::string level, std::string levelNo) { logLevelStarted(w, level, levelNo); }
    void failed2(std::string level, std::string levelNo) { logLevelFailed(level, levelNo); }
    void failed3(std::string w, std::string level, std::string levelNo) { logLevelFailed(w, level, levelNo); }
    void completed2(std::string level, std::string levelNo) { logLevelCompleted(level, levelNo); }
    void completed3(std::string w, std::string level, std::string levelNo) { logLevelCompleted(w, level, levelNo); }
    void design(std::string eventName) { logDesignEvent(eventName); }
    void notification(std::string level) { logNotificationOpened(level); }
    void consent() { getConsentValue(); }

private:
    template <class T> friend T& cb::staticClassStandIn();
    CustomAnalytics() = default;
};

}  // namespace cb::game
