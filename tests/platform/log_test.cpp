/*
 * Drives the process-wide logger against a temporary folder and checks both places a line ends up:
 * the log file and the capture in memory. The tests cover the text and level of lines, the
 * capture's limit, rotation by size, and a folder or link standing where a log file should go.
 * Since the logger outlives each test, the fixture clears its capture beforehand and closes its
 * file afterwards. Files are read back after closeFile, so the results do not depend on when lines
 * are flushed.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/log.hpp"

namespace {

namespace fs = std::filesystem;

// The process id and test name in the path keep tests running at the same time out of each other's
// folders.
struct LogFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("cb-log-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    LogFile() {
        fs::remove_all(dir);
        cb::Logger::instance().setEcho(false);
        cb::Logger::instance().clearCapture();
    }
    // Also runs when an ASSERT ends a test early, so the shared logger does not keep a file open
    // in a deleted folder.
    ~LogFile() override {
        cb::Logger::instance().closeFile();
        fs::remove_all(dir);
    }
};

TEST_F(LogFile, LinesReachTheFileAndTheCaptureWithTheirLevel) {
    auto& log = cb::Logger::instance();
    log.openFile(dir);
    // The count belongs to the shared logger and may include errors from earlier tests, so the
    // difference is checked.
    const std::size_t errorsBefore = log.errorCount();
    cb::log::info("hello");
    cb::log::errorf("broken {}", 7);
    log.closeFile();
    std::ifstream in(dir / "cellblock.log");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("[info] hello\n"), std::string::npos);
    EXPECT_NE(all.find("[error] broken 7\n"), std::string::npos);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].level, cb::LogLevel::Error);
    EXPECT_EQ(log.lines()[1].text, "broken 7");
    EXPECT_EQ(log.errorCount(), errorsBefore + 1);
}

TEST_F(LogFile, CaptureKeepsTheNewestLinesInOrderAcrossItsWrapAndAClear) {
    auto& log = cb::Logger::instance();
    const std::size_t limit = cb::LogCapture::kLimit;
    for (std::size_t k = 0; k < limit + 5; ++k) cb::log::infof("line {}", k);
    ASSERT_EQ(log.lines().size(), limit);
    EXPECT_EQ(log.lines()[0].text, "line 5");
    EXPECT_EQ(log.lines().back().text, fmt::format("line {}", limit + 4));
    std::size_t k = 5, inOrder = 0;
    // Counts matches across the whole capture, so a wrong order gives one failure instead of one
    // per line.
    for (const cb::LogLine& l : log.lines()) inOrder += l.text == fmt::format("line {}", k++);
    EXPECT_EQ(inOrder, limit);
    log.clearCapture();
    EXPECT_TRUE(log.lines().empty());
    // After a wrap the oldest line need not sit at the start of the storage; a clear must reset
    // that as well, or index 0 would not find this line.
    cb::log::warning("after");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "after");
    EXPECT_EQ(log.lines().back().level, cb::LogLevel::Warning);
}

TEST_F(LogFile, RotationKeepsTheFileBounded) {
    auto& log = cb::Logger::instance();
    log.openFile(dir, 4096);
    const std::string line(100, 'x');
    for (int k = 0; k < 500; ++k) cb::log::info(line);  // about 56 KiB written in all
    log.closeFile();
    ASSERT_TRUE(fs::exists(dir / "cellblock.log.1"));
    // The 200 bytes allow for one line that crosses the limit before the file is rotated.
    EXPECT_LE(fs::file_size(dir / "cellblock.log"), 4096u + 200u);
    EXPECT_LE(fs::file_size(dir / "cellblock.log.1"), 4096u + 200u);
    // Reopening a full file rotates it first.
    log.openFile(dir, 10);
    log.closeFile();
    // The old content went to the older file and nothing was logged since, so the new file is
    // empty.
    EXPECT_EQ(fs::file_size(dir / "cellblock.log"), 0u);
}

TEST_F(LogFile, RotationThatCannotMoveTheFileKeepsEveryLineAndSaysSoOnce) {
    auto& log = cb::Logger::instance();
    fs::create_directories(dir / "cellblock.log.1");  // the older file's name is taken by a folder
    log.openFile(dir, 4096);
    // The text alone comes to 7890 bytes, well past 4096, so rotation is due long before the last
    // line.
    for (int k = 0; k < 500; ++k) cb::log::infof("line {}", k);
    log.closeFile();
    std::ifstream in(dir / "cellblock.log");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("[info] line 0\n"), std::string::npos);
    EXPECT_NE(all.find("[info] line 499\n"), std::string::npos);
    int warnings = 0;
    for (const auto& l : log.lines())
        if (l.level == cb::LogLevel::Warning) {
            ++warnings;
            EXPECT_NE(l.text.find("cellblock.log.1"), std::string::npos) << l.text;
        }
    // The file stays over its limit after the failed move, yet the lines that follow must not
    // repeat the warning.
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(fs::is_directory(dir / "cellblock.log.1"));
}

// A link at the log's name would lead every line into another file: it is left alone.
TEST_F(LogFile, ALinkInTheLogsPlaceIsNeverWrittenThrough) {
    auto& log = cb::Logger::instance();
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the link is made.
    std::ofstream(dir / "victim") << "victim\n";
    fs::create_symlink(dir / "victim", dir / "cellblock.log");
    log.openFile(dir);
    cb::log::info("a line");
    log.closeFile();
    std::ifstream in(dir / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim\n");
    ASSERT_FALSE(log.lines().empty());
    // The refusal comes from openFile, ahead of the logged line, so it is the first one captured.
    EXPECT_NE(log.lines()[0].text.find("is not a regular file"), std::string::npos) << log.lines()[0].text;
}

}  // namespace
