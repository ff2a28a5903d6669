#include "services/custom_analytics.hpp"

#include <exception>
#include <typeinfo>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/sdk/analytics.hpp"
#include "platform/system/static_class.hpp"

namespace cb::game {

CB_REGISTER(CustomAnalytics, Entity) {
    // The getter and setter ignore the instance and work on the static value, so a by-name write
    // changes what getConsentValue() starts from.
    t.property("ConsentValue", [](const CustomAnalytics&) { return CustomAnalytics::ConsentValue; },
               [](CustomAnalytics&, std::int32_t v) { CustomAnalytics::ConsentValue = v; });
    // Each level operation is registered twice under one name; the two forms differ in their
    // number of arguments, with or without a world.
    t.op("logLevelStarted", &CustomAnalytics::started2);
    t.op("logLevelStarted", &CustomAnalytics::started3);
    t.op("logLevelFailed", &CustomAnalytics::failed2);
    t.op("logLevelFailed", &CustomAnalytics::failed3);
    t.op("logLevelCompleted", &CustomAnalytics::completed2);
    t.op("logLevelCompleted", &CustomAnalytics::completed3);
    t.op("logDesignEvent", &CustomAnalytics::design);
    t.op("logNotificationOpened", &CustomAnalytics::notification);
    t.op("getConsentValue", &CustomAnalytics::consent);
}

[[maybe_unused]] static auto& g_standIn = staticClassStandIn<CustomAnalytics>();

namespace {

std::string underscored(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == ' ') c = '_';
    return out;
}

// Throws when no engine is running. Its caller send() is used only inside guarded(), so this ends
// as a log line.
Engine& engineNow() {
    Engine* e = Engine::current();
    if (!e) throw MissingReference("missing reference: no running engine");
    return *e;
}

// Runs one operation; any failure of the SDK or of forming the texts becomes one log line.
template <class F> void guarded(F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        // Logs the exception's real type as well as its text, since what() alone may not tell the
        // kind of failure.
        log::error(std::string("Analytics: Error in Analytics: ") + demangle(typeid(e).name()) + ": " + e.what());
    } catch (...) {
        log::error("Analytics: Error in Analytics: unknown failure");
    }
}

void send(const std::string& event) { engineNow().service<AnalyticsSdk>().logEvent(event); }

}  // namespace

// Joins the two texts with no separator and keeps spaces: "Yard 1" and "4" are sent as "Yard 14".
// The other level events have a prefix and underscores.
void CustomAnalytics::logLevelStarted(std::string_view level, std::string_view levelNo) {
    guarded([&] {
        const std::string lv(level), no(levelNo);
        log::info("level  " + lv);
        send(lv + no);
        log::info("Analytics: level_started" + lv + "_" + no);
        log::info("Analytics: logLevelStarted:" + lv + ":" + no);
    });
}

// The world is not used. "Yard One" and "4" are sent as "level_started_Yard_One_4".
void CustomAnalytics::logLevelStarted(std::string_view, std::string_view level, std::string_view levelNo) {
    guarded([&] {
        const std::string lv = underscored(level), no(levelNo);
        send("level_started_" + lv + "_" + no);
        // No underscore after "level_started" here, unlike the event.
        log::info("Analytics: level_started" + lv + "_" + no);
    });
}

void CustomAnalytics::logLevelFailed(std::string_view level, std::string_view levelNo) {
    guarded([&] {
        const std::string event = "level_failed_" + underscored(level) + "_" + std::string(levelNo);
        send(event);
        log::info("Analytics: " + event);
    });
}

// Sends the same event as the form without a world; the world appears only in the second log line.
void CustomAnalytics::logLevelFailed(std::string_view world, std::string_view level, std::string_view levelNo) {
    guarded([&] {
        const std::string lv = underscored(level), no(levelNo);
        const std::string event = "level_failed_" + lv + "_" + no;
        send(event);
        log::info("Analytics: " + event);
        log::info("Analytics: logLevelFailed:" + std::string(world) + ":" + lv + ":" + no);
    });
}

void CustomAnalytics::logLevelCompleted(std::string_view level, std::string_view levelNo) {
    guarded([&] {
        const std::string event = "level_completed_" + underscored(level) + "_" + std::string(levelNo);
        send(event);
        log::info("Analytics: " + event);
    });
}

// Drops the world and needs no guard of its own, because the two-argument form has one.
void CustomAnalytics::logLevelCompleted(std::string_view, std::string_view level, std::string_view levelNo) {
    logLevelCompleted(level, levelNo);
}

void CustomAnalytics::logDesignEvent(std::string_view eventName) {
    guarded([&] {
        const std::string event = underscored(eventName);
        send(event);
        log::info("Analytics: " + event);
    });
}

// Unlike design events, the name keeps its spaces: "Level 2" is sent as "Open_Level 2".
void CustomAnalytics::logNotificationOpened(std::string_view level) {
    guarded([&] {
        const std::string lv(level);
        log::info("level  " + lv);
        send("Open_" + lv);
        log::info("Analytics: Open_" + lv);
    });
}

// Does not go through engineNow(), so a call with no engine returns the cached value, -1 at first,
// and does not throw.
std::int32_t CustomAnalytics::getConsentValue() {
    Engine* e = Engine::current();
    if (ConsentValue <= 1 && e) ConsentValue = e->prefs().getInt("ConsentValue");
    return ConsentValue;
}

}  // namespace cb::game
