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
    if (file_.is_open()) {
        file_ << '[' << levelName(level) << "] " << text << '\n';
        file_.flush();
        written_ += text.size() + 12;
        rotateIfNeeded();
    }
}

void Logger::openFile(const std::filesystem::path& dir, std::uintmax_t maxBytes) {
    std::lock_guard lock(mutex_);
    maxBytes_ = maxBytes;
    filePath_ = dir / "cellblock.log";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    rotating_ = true;
    const auto type = std::filesystem::status(filePath_, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular) {
        // Opening a FIFO for writing blocks until someone reads it; a folder cannot be a log.
        writeLocked(LogLevel::Warning,
                    fmt::format("log: {} is not a regular file; this session logs to the terminal only", filePath_.string()));
        return;
    }
    written_ = type == std::filesystem::file_type::regular ? std::filesystem::file_size(filePath_, ec) : 0;
    if (ec) written_ = 0;
    file_.open(filePath_, std::ios::app);
    if (!file_.is_open()) {
        writeLocked(LogLevel::Warning,
                    fmt::format("log: cannot open {} for writing; this session logs to the terminal only", filePath_.string()));
        return;
    }
    rotateIfNeeded();
}

void Logger::closeFile() {
    std::lock_guard lock(mutex_);
    file_.close();
}

void Logger::rotateIfNeeded() {
    if (written_ < maxBytes_ || !rotating_) return;
    // Keep one older file: the log never holds more than about twice maxBytes.
    file_.close();
    std::error_code ec;
    const auto older = std::filesystem::path(filePath_) += ".1";
    std::filesystem::rename(filePath_, older, ec);
    if (ec) {
        // Starting afresh now would throw away the only copy: keep appending, past the cap, and say so.
        rotating_ = false;
        file_.open(filePath_, std::ios::app);
        writeLocked(LogLevel::Warning, fmt::format("log: cannot move {} to {} ({}); keeping it whole and growing this session",
                                                   filePath_.string(), older.string(), ec.message()));
        return;
    }
    file_.open(filePath_, std::ios::trunc);
    written_ = 0;
}

}  // namespace cb
