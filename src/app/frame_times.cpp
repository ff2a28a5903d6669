/*
 * Collects frame times in memory and writes them out in one go. The path is tried when the log is
 * opened, before the run, and the file is filled only by finish, which opens it again.
 */
#include "app/frame_times.hpp"

#include <cstdio>
#include <fstream>

#include <fmt/format.h>

namespace cb::app {

FrameTimeLog::FrameTimeLog(std::filesystem::path file) : file_(std::move(file)) {
    times_.reserve(1 << 16);  // a whole autoplay, so growing the list never lands in a frame
}

std::unique_ptr<FrameTimeLog> FrameTimeLog::open(const std::filesystem::path& file) {
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(file, ec);
    std::ofstream out;
    if (!folder) out.open(file, std::ios::binary | std::ios::trunc);
    if (folder || !out.is_open()) {
        std::fprintf(stderr, "cellblock: --frame-times: cannot write %s\n", file.string().c_str());
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. The probe stream closes on
    // return and leaves an empty file.
    return std::unique_ptr<FrameTimeLog>(new FrameTimeLog(file));
}

bool FrameTimeLog::finish() {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    fmt::memory_buffer text;
    for (double ms : times_) fmt::format_to(std::back_inserter(text), "{:.3f}\n", ms);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the last buffered bytes, so a full disk shows in the test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cellblock: --frame-times: writing %s failed\n", file_.string().c_str());
        return false;
    }
    return true;
}

}  // namespace cb::app
