// --frame-times FILE: one millisecond value a line for every frame of the run, written at its end;
// a file that cannot be written is a failed run, never a quiet one.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/autoplay.hpp"
#include "app/frame_times.hpp"
#include "app/game.hpp"
#include "app/run.hpp"
#include "support/run_with.hpp"
#include "support/temp_dir.hpp"

namespace {

using cbtest::runWith;

TEST(FrameTimes, OneValueForEveryFrameOfTheBotsRun) {
    cb::Logger::instance().setEcho(false);
    cbtest::TempDir dir;
    const auto file = dir.path / "times.txt";
    auto log = cb::app::FrameTimeLog::open(file);
    ASSERT_TRUE(log);
    auto engine = cb::app::createGame({});
    std::ostringstream rows;
    cb::app::Session session;
    // The session gets only a bare pointer: log keeps ownership, so it must stay alive until
    // autoplay returns.
    session.frameTimes = log.get();
    const auto report = cb::app::autoplay(*engine, 1, 1.0 / 60.0, rows, session);
    // The file is read back only after finish() succeeds, since the values are written at the end
    // of the run.
    ASSERT_TRUE(log->finish());
    std::ifstream in(file);
    std::string line;
    std::uint64_t lines = 0;
    double sum = 0.0;
    while (std::getline(in, line)) {
        std::size_t used = 0;
        const double ms = std::stod(line, &used);
        // stod stops at the first character it cannot use, so "16.7 ms" would give used 4 against
        // a size of 7 and fail; a line with no number at all makes it throw.
        ASSERT_EQ(used, line.size()) << line;
        ASSERT_GE(ms, 0.0);
        sum += ms;
        ++lines;
    }
    EXPECT_EQ(lines, report.runFrames);
    // Zero passes the check on each line, so this catches a log holding nothing but zeros.
    EXPECT_GT(sum, 0.0);
}

TEST(FrameTimes, RefusedWhereNoFramesAreTimedOrTheFileCannotBeWritten) {
    cbtest::TempDir dir;
    const std::string file = (dir.path / "times.txt").string();
    const std::vector<std::vector<std::string>> refused = {
        {"--headless", "--frames", "2", "--frame-times", file},  // a plain headless run times nothing
        {"--headless", "--scenario", "-", "--frame-times", file},
        {"--headless", "--autoplay", "--frame-times", ""},
        {"--headless", "--autoplay", "--level", "1", "--frame-times", dir.path.string()},  // a folder
        {"--headless", "--autoplay", "--level", "1", "--frame-times", (dir.path / "no" / "such").string()},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(runWith(args), 2);
    }
    // The first two rows name this writable path, so a refusal must not leave a file behind there
    // either.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(FrameTimes, AFileThatCannotBeWrittenIsRefusedAtOnceOrAtTheFinish) {
    cbtest::TempDir dir;
    EXPECT_FALSE(cb::app::FrameTimeLog::open(dir.path));
    EXPECT_FALSE(cb::app::FrameTimeLog::open(dir.path / "no" / "such"));
    const auto sub = dir.path / "sub";
    std::filesystem::create_directory(sub);
    auto log = cb::app::FrameTimeLog::open(sub / "times.txt");
    ASSERT_TRUE(log);
    log->add(16.7);
    // On POSIX a handle opened earlier could still be written after its folder is gone, so
    // finish() has to notice that nothing remains at the path.
    std::filesystem::remove_all(sub);
    EXPECT_FALSE(log->finish());
}

}  // namespace
