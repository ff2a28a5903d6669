#include "platform/core/log.hpp"

#include <cstdio>
#include <system_error>

namespace cb {

namespace {
constexpr std::size_t kCaptureLimit = 200000;  // a long run must not grow the capture without bound

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

Logger& Logger::instance() {
    static Logger logger;
    return logger;
}

void Logger::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (level == LogLevel::Error) ++errors_;
    if (lines_.size() >= kCaptureLimit) lines_.pop_front();
    lines_.push_back({level, std::string(text)});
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
    written_ = std::filesystem::exists(filePath_, ec) ? std::filesystem::file_size(filePath_, ec) : 0;
    if (ec) written_ = 0;
    file_.open(filePath_, std::ios::app);
    rotateIfNeeded();
}

void Logger::closeFile() {
    std::lock_guard lock(mutex_);
    file_.close();
}

void Logger::rotateIfNeeded() {
    if (written_ < maxBytes_) return;
    // Keep one older file: the log never holds more than about twice maxBytes.
    file_.close();
    std::error_code ec;
    std::filesystem::rename(filePath_, std::filesystem::path(filePath_) += ".1", ec);
    file_.open(filePath_, std::ios::trunc);
    written_ = 0;
}

}  // namespace cb
