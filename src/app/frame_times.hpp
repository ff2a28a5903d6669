#pragma once
// --frame-times FILE: the wall time of every frame in milliseconds, one a line, for plots of a
// whole run. Kept in memory while the run goes and written at its end, so the file costs the
// frames it measures nothing.
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace cb::app {

class FrameTimeLog {
public:
    using Clock = std::chrono::steady_clock;

    // Creates the file at once, so a path that cannot be written stops the run before it starts
    // (one line on stderr, then nothing).
    static std::unique_ptr<FrameTimeLog> open(const std::filesystem::path& file);

    void add(double ms) { times_.push_back(ms); }
    const std::vector<double>& times() const { return times_; }
    // Writes every time; false, with one line on stderr, when the file could not take them.
    bool finish();

private:
    explicit FrameTimeLog(std::filesystem::path file);
    std::filesystem::path file_;
    std::vector<double> times_;
};

}  // namespace cb::app
