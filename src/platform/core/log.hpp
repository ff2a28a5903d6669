#pragma once
// Engine log: info, warning and error lines to stderr, a rotated log file and an in-memory capture.
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/core/rotating_file.hpp"

namespace cb {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The newest lines written since the last clear, oldest first. The slots (and their text's room)
// are kept and reused, so a line written during play allocates nothing once a slot has held one as
// long.
class LogCapture {
public:
    static constexpr std::size_t kLimit = 2048;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LogLine;
        using difference_type = std::ptrdiff_t;
        using pointer = const LogLine*;
        using reference = const LogLine&;
        iterator() = default;
        iterator(const LogCapture* c, std::size_t i) : capture_(c), index_(i) {}
        reference operator*() const { return (*capture_)[index_]; }
        pointer operator->() const { return &(*capture_)[index_]; }
        iterator& operator++() { ++index_; return *this; }
        iterator operator++(int) { iterator was = *this; ++index_; return was; }
        bool operator==(const iterator& o) const { return index_ == o.index_ && capture_ == o.capture_; }

    private:
        const LogCapture* capture_ = nullptr;
        std::size_t index_ = 0;
    };

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const LogLine& operator[](std::size_t i) const { return slots_[(first_ + i) % kLimit]; }
    const LogLine& back() const { return (*this)[count_ - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, count_}; }

    void push(LogLevel level, std::string_view text);
    void clear() { first_ = count_ = 0; }

private:
    std::vector<LogLine> slots_;  // grows to kLimit, then its slots are reused
    std::size_t first_ = 0;       // slot of the oldest line
    std::size_t count_ = 0;
};

class Logger {
public:
    static Logger& instance();  // one log per process; every engine service writes here

    void write(LogLevel level, std::string_view text);
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    // Opens DIR/cellblock.log; a file already over maxBytes is moved to cellblock.log.1 first.
    // When that move fails the log is kept and grows (one warning); anything at cellblock.log that
    // is not a regular file (a link among them) is left alone and the session logs to stderr only.
    // The lines written before the first open (the settings are read before the data folder is
    // taken) go into the file first, so none is seen on the terminal only.
    void openFile(const std::filesystem::path& dir, std::uintmax_t maxBytes = 2u << 20);
    void closeFile();
    void setEcho(bool toStderr) { echo_ = toStderr; }
    void setMinEchoLevel(LogLevel level) { minEcho_ = level; }

    // Capture for tests and scenarios: the lines written since the last clear (the newest 2048).
    const LogCapture& lines() const { return lines_; }
    void clearCapture() { lines_.clear(); }
    std::size_t errorCount() const { return errors_; }

private:
    void writeLocked(LogLevel level, std::string_view text);
    void toFile(LogLevel level, std::string_view text);

    static constexpr std::size_t kEarlyKept = 256;

    std::mutex mutex_;
    RotatingFile file_;
    bool opened_ = false;            // once a file was opened, early lines are no longer kept
    std::vector<LogLine> early_;     // the first kEarlyKept lines before that
    LogCapture lines_;
    std::size_t errors_ = 0;
    bool echo_ = true;
    LogLevel minEcho_ = LogLevel::Info;
};

namespace log {
inline void info(std::string_view text) { Logger::instance().info(text); }
inline void warning(std::string_view text) { Logger::instance().warning(text); }
inline void error(std::string_view text) { Logger::instance().error(text); }
template <class... A> void infof(fmt::format_string<A...> f, A&&... a) { info(fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void warningf(fmt::format_string<A...> f, A&&... a) { warning(fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void errorf(fmt::format_string<A...> f, A&&... a) { error(fmt::format(f, std::forward<A>(a)...)); }
}  // namespace log

}  // namespace cb
