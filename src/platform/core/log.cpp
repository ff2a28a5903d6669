#include "platform/core/log.hpp"

#include <cstdio>
#include <system_error>

namespace cb {

namespace {
const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

// A long run must not grow the capture without bound: the newest lines are enough for any test or
// scenario, and a soak of hundreds of levels stays within a few hundred kB.
void LogCapture::push(LogLevel level, std::string_view text) {
    if (slots_.capacity() < kLimit) slots_.reserve(kLimit);
    std::size_t at = first_;
    if (count_ < kLimit) {
        at = (first_ + count_) % kLimit;
        ++count_;
    } else {
        first_ = (first_ + 1) % kLimit;
    }
    if (at == slots_.size()) {
        slots_.push_back({level, std::string(text)});
    } else {
        slots_[at].level = level;
        slots_[at].text.assign(text);
    }
}

Logger& Logger::instance() {
    static Logger logger;
    return logger;
}

void Logger::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    writeLocked(level, text);
}

void Logger::writeLocked(LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) ++errors_;
    lines_.push(level, text);
    if (echo_ && level >= minEcho_) {
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
    }
    if (!opened_ && early_.size() < kEarlyKept) early_.push_back({level, std::string(text)});
    if (file_.isOpen()) toFile(level, text);
}

void Logger::toFile(LogLevel level, std::string_view text) {
    file_.append(fmt::format("[{}] {}\n", levelName(level), text));
    if (std::string why = file_.rotateIfNeeded(); !why.empty()) {
        lines_.push(LogLevel::Warning, "log: " + why);
        if (echo_) std::fprintf(stderr, "[warning] log: %s\n", why.c_str());
        if (file_.isOpen()) file_.append(fmt::format("[warning] log: {}\n", why));
    }
}

void Logger::openFile(const std::filesystem::path& dir, std::uintmax_t maxBytes) {
    std::lock_guard lock(mutex_);
    const std::filesystem::path path = dir / "cellblock.log";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string why = file_.open(path, maxBytes);
    if (why.empty()) why = file_.rotateIfNeeded();
    if (file_.isOpen() && !opened_)
        for (const LogLine& l : early_) toFile(l.level, l.text);
    opened_ = true;
    early_.clear();
    early_.shrink_to_fit();
    if (!file_.isOpen()) {
        // Opening a FIFO for writing blocks until someone reads it; a folder cannot be a log, and a
        // link would lead the log into another file.
        const bool notFile = why == "not a regular file";
        writeLocked(LogLevel::Warning,
                    notFile ? fmt::format("log: {} is not a regular file; this session logs to the terminal only", path.string())
                            : fmt::format("log: cannot open {} for writing ({}); this session logs to the terminal only",
                                          path.string(), why));
    } else if (!why.empty()) {
        writeLocked(LogLevel::Warning, "log: " + why);
    }
}

void Logger::closeFile() {
    std::lock_guard lock(mutex_);
    file_.close();
}

}  // namespace cb
