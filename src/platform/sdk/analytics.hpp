#pragma once
// The local analytics SDK: bare events by name, appended as JSON lines to analytics.jsonl in the
// user data folder and kept in memory for tests and scenarios. The file rotates as the log does:
// past kMaxFileBytes it becomes analytics.jsonl.1, so the two never hold much more than twice that.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/rotating_file.hpp"

namespace cb {

// Thrown by logEvent while the failure switch is on.
class AnalyticsSdkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AnalyticsSdk : public Service {
public:
    // An empty folder keeps events in memory only.
    explicit AnalyticsSdk(std::filesystem::path userDataDir);
    ~AnalyticsSdk() override;

    // Writes {"name":...,"time":"<UTC ISO-8601>"} and flushes it. A disk that cannot take the
    // line is logged as an error; the event still counts as sent.
    void logEvent(std::string_view name);

    void setFailing(bool failing) { failing_ = failing; }
    bool failing() const { return failing_; }
    // Events refused by the failure switch, so a run can be held to one log line per failure.
    std::uint64_t refused() const { return refused_; }
    // Holds at least the last kRecordKept events, never much more, so a long run does not grow it.
    static constexpr std::size_t kRecordKept = 512;
    const std::vector<std::string>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    const std::filesystem::path& file() const { return file_; }

    static constexpr std::uintmax_t kMaxFileBytes = 2u << 20;

    // 2024-05-01T12:30:05.123Z
    static std::string utcTimestamp(std::chrono::system_clock::time_point when);

private:
    bool write(const std::string& line);

    std::filesystem::path file_;
    RotatingFile out_;
    bool failing_ = false;
    std::uint64_t refused_ = 0;
    bool reportedWriteError_ = false;
    std::vector<std::string> events_;
};

}  // namespace cb
