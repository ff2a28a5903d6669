#include "platform/sdk/analytics.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

namespace cb {

AnalyticsSdk::AnalyticsSdk(std::filesystem::path userDataDir) {
    if (!userDataDir.empty()) file_ = userDataDir / "analytics.jsonl";
}

AnalyticsSdk::~AnalyticsSdk() {
    if (refused_ > 0) log::infof("analytics: the failure switch refused {} events", refused_);
}

std::string AnalyticsSdk::utcTimestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    long frac = static_cast<long>(ms % 1000);
    // Division truncates toward zero, so a time before 1970 can leave a negative remainder: -1 ms
    // gives 0 s and -1, corrected here to -1 s and 999 ms.
    if (frac < 0) {
        frac += 1000;
        --secs;
    }
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
}

void AnalyticsSdk::logEvent(std::string_view name) {
    if (failing_) {
        ++refused_;
        throw AnalyticsSdkError("analytics SDK failure (switched on): " + std::string(name));
    }
    // Trims in blocks: at 1024 entries the oldest 512 go, leaving 513 after the append, so the
    // shifting cost is not paid on each event.
    if (events_.size() >= 2 * kRecordKept) events_.erase(events_.begin(), events_.begin() + kRecordKept);
    events_.emplace_back(name);
    if (file_.empty()) return;
    nlohmann::json j;
    j["name"] = std::string(name);
    j["time"] = utcTimestamp(std::chrono::system_clock::now());
    // Names come from game texts: bad UTF-8 is replaced rather than refused.
    write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

bool AnalyticsSdk::write(const std::string& line) {
    std::string why;
    if (!out_.isOpen()) why = out_.open(file_, kMaxFileBytes);
    if (why.empty()) {
        if (out_.append(line)) {
            reportedWriteError_ = false;
            // A failed move is said once; the file is kept whole and grows.
            if (std::string rotation = out_.rotateIfNeeded(); !rotation.empty()) log::warningf("analytics: {}", rotation);
            return true;
        }
        why = std::strerror(errno);
        out_.close();  // reopened on the next event, in case the disk has room again
    }
    // One line per run of failures, not one per event.
    if (!reportedWriteError_) log::errorf("analytics: cannot write {}: {}", file_.string(), why);
    reportedWriteError_ = true;
    return false;
}

}  // namespace cb
