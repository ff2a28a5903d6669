// The window's command line, its frame-time summary and its rich-text runs (no GL needed), and the
// real program opening its window as the saved settings say (offscreen).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.hpp"
#include "app/window_runner.hpp"
#include "platform/video/ui_renderer.hpp"
#include "support/temp_dir.hpp"

// Checks option parsing, frame-time statistics and rich-text splitting by direct calls, and
// start-up behaviour by spawning the real program named in CELLBLOCK_TEST_HELPER. The direct tests
// go through small tables of input and expected result. The spawning tests build an argument list
// and an environment, send stderr to a file in a temporary folder, wait for the child, then judge
// its exit status, its messages and the files it left. Without the helper variable they are
// skipped, so a plain run of the test binary still passes.
extern char** environ;

namespace windowoptions {

// Turns the optional exit status into one int: -1 means parsing asks for no exit and the run goes
// on, any other value is the status to exit with. The parsed values land in `out`.
int parse(std::vector<std::string> args, cb::app::Options& out) {
    // The program name goes in before any pointer is taken, because inserting moves the strings
    // and would leave earlier data() pointers dangling.
    args.insert(args.begin(), "cellblock");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // Captured and thrown away, so usage and error text from the deliberately bad command lines
    // does not clutter the test log.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto exit = cb::app::parseOptions(static_cast<int>(argv.size()), argv.data(), out);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return exit.value_or(-1);
}

TEST(WindowOptions, SizeVsyncFullscreenAndScreenshot) {
    cb::app::Options o;
    // A screenshot is accepted here because --frames gives a count above zero; the table of bad
    // values below holds the same option without one.
    ASSERT_EQ(parse({"--size", "800x600", "--vsync", "off", "--fullscreen", "--frames", "3", "--screenshot", "a.png"}, o), -1);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_FALSE(o.vsync);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.screenshot, "a.png");
    cb::app::Options r;
    ASSERT_EQ(parse({"--record", "run.replay", "--level", "3"}, r), -1) << "a windowed run records";
    EXPECT_EQ(r.record, "run.replay");
    // An empty command line pins the defaults: 1280 by 720 with vsync on.
    cb::app::Options d;
    ASSERT_EQ(parse({}, d), -1);
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 720);
    EXPECT_TRUE(d.vsync);
}

TEST(WindowOptions, BadValuesExitWithStatusTwo) {
    // Four kinds of refusal: sizes that are malformed or out of range, a screenshot without a
    // positive frame count, window options combined with --headless, and --record with an empty
    // name or beside --scene or --replay.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "800"},          {"--size", "800x"},           {"--size", "10x10"},
        {"--size", "800x600x2"},    {"--size", "-800x600"},       {"--size", "99999x600"},
        {"--vsync", "maybe"},       {"--screenshot", "a.png"},    {"--screenshot", "a.png", "--frames", "0"},
        {"--headless", "--size", "800x600"}, {"--headless", "--screenshot", "a.png", "--frames", "2"},
        {"--headless", "--fullscreen"}, {"--headless", "--record", "a.replay"}, {"--record", ""},
        {"--record", "a.replay", "--scene", "GUI"}, {"--record", "a.replay", "--replay", "b.replay"}};
    for (const auto& args : bad) {
        cb::app::Options o;
        // The joined arguments only label a failure, since the loop would not otherwise tell which
        // row broke.
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(parse(args, o), 2) << joined;
    }
}

// Runs the helper where no window can open and expects exit status 1, a single "cellblock:" line
// that mentions --headless, and no preferences database.
TEST(WindowOptions, NoDisplayIsOneLineNamingHeadlessAndStatusOne) {
    const char* helper = std::getenv("CELLBLOCK_TEST_HELPER");
    if (!helper) GTEST_SKIP() << "CELLBLOCK_TEST_HELPER is not set (run through ctest)";
    cbtest::TempDir dir("cb-nodisplay");
    // A clean environment: no display of any kind, no driver asked for.
    std::vector<std::string> env = {"HOME=" + dir.path.string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    // posix_spawn finds the end of both the environment and the argument list by a null pointer.
    envp.push_back(nullptr);
    std::string data = "--data-dir=" + (dir.path / "data").string();
    std::vector<char*> argv = {const_cast<char*>(helper), data.data(), const_cast<char*>("--frames"), const_cast<char*>("1"), nullptr};
    const std::string errFile = (dir.path / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 goes to a file rather than a pipe, so the child can write any amount while the
    // parent just waits.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, helper, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The wait comes before the file is read, so the text is complete.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    std::string lines;
    // Only lines starting with "cellblock:" are kept, so chatter from libraries does not upset the
    // count of one.
    for (std::string line; std::getline(text, line);)
        if (line.rfind("cellblock:", 0) == 0) lines += line + "\n";
    EXPECT_NE(lines.find("--headless"), std::string::npos) << text.str();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "data" / "prefs.db")) << "stopped before taking the data folder";
}

TEST(FrameTimes, MeanAndNearestRankP99) {
    // No samples give a mean of 0 rather than a division by zero.
    EXPECT_EQ(cb::app::summarize({}).mean, 0.0);
    std::vector<double> ms(100, 10.0);
    ms[42] = 50.0;  // one slow frame in a hundred is the 99th percentile's edge, not beyond it
    // Mean: (99 * 10 + 50) / 100 = 10.4. Nearest rank for p99 of 100 samples is the 99th in
    // ascending order, still a 10; the lone 50 is the 100th.
    auto t = cb::app::summarize(ms);
    EXPECT_DOUBLE_EQ(t.mean, 10.4);
    EXPECT_DOUBLE_EQ(t.p99, 10.0);
    // With two slow frames the order is 98 tens, 50, 60, so the 99th is now 50.
    ms[7] = 60.0;
    EXPECT_DOUBLE_EQ(cb::app::summarize(ms).p99, 50.0);
    EXPECT_DOUBLE_EQ(cb::app::summarize({7.0}).p99, 7.0);
}

TEST(RichText, SizeAndColourTagsSplitRunsAndUnknownTagsStay) {
    const glm::vec4 white(1.0f);
    struct Case {
        const char* text;
        std::vector<std::pair<std::u32string, float>> runs;
    };
    // Sizes nest: in the third row y is drawn at 80, and closing its tag returns to 20, not to the
    // base of 40.
    const Case cases[] = {
        {"plain", {{U"plain", 40}}},
        {"a<size=60>big</size>b", {{U"a", 40}, {U"big", 60}, {U"b", 40}}},
        {"<size=20>x<size=80>y</size>z</size>", {{U"x", 20}, {U"y", 80}, {U"z", 20}}},
        {"</size>a", {{U"a", 40}}},                       // a stray close keeps the base size
        {"<size=abc>a", {{U"<size=abc>a", 40}}},          // a bad tag is text
        {"<size=0>a", {{U"<size=0>a", 40}}},
        {"1 < 2 <b>bold</b>", {{U"1 < 2 ", 40}, {U"bold", 40}}},  // tags end runs, style tags change nothing
        {"<size=12>a", {{U"a", 12}}},
        {"<size=12x>a", {{U"<size=12x>a", 40}}},
        {"<unknown>x", {{U"<unknown>x", 40}}},
        {"caf\xc3\xa9", {{U"caf\u00e9", 40}}},
        {"bad\xff", {{U"bad\uFFFD", 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto runs = cb::parseRichText(c.text, 40.0f, white);
        // Must stop the test on a mismatch, as the loop below indexes the expected runs by the
        // actual count.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            EXPECT_TRUE(runs[k].text == c.runs[k].first) << k;
            EXPECT_FLOAT_EQ(runs[k].size, c.runs[k].second) << k;
        }
    }
    // Six hex digits give an opaque colour, and the closing tag brings back the base colour passed
    // in.
    const auto coloured = cb::parseRichText("a<color=#ff0000>r</color>a", 40.0f, white);
    ASSERT_EQ(coloured.size(), 3u);
    EXPECT_EQ(coloured[1].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(coloured[2].color, white);
}

}  // namespace windowoptions

namespace windowoptions {

// The real program on SDL's offscreen driver: `extra` after the usual options; returns the exit
// status and fills what it wrote to stderr.
int runGame(const std::filesystem::path& data, std::vector<std::string> extra, std::string& err) {
    // Callers must check that the variable is set first: a null here would go straight into a
    // std::string below.
    const char* helper = std::getenv("CELLBLOCK_TEST_HELPER");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("ASAN_OPTIONS=")) env.emplace_back(*e);
    // The program closes its window at exit, which unloads Mesa's driver; what the driver kept
    // then shows as leaks of an unknown module that no suppression can name. Leaks are the other
    // window tests' to check (they keep the window open); this one checks the size.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Two frames make the run end by itself and also satisfy --screenshot, which needs a frame
    // count.
    std::vector<std::string> args = {helper, "--data-dir=" + data.string(), "--frames", "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Beside the data folder, not in it, and truncated on each run, so `err` holds the latest
    // run's messages alone.
    const std::string errFile = (data.parent_path() / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, helper, &actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    err = text.str();
    // A child ended by a signal gives -1, the same as one that could not be started, so neither
    // passes for a status of 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PNG's width and height, from its header.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Zeroed so that a missing or short file yields zeros for what was not read, and the size
    // comparison fails plainly.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // PNG stores these big-endian, width at byte 16 and height at 20: 960 is 00 00 03 C0, or 3 *
    // 256 + 192.
    auto be = [&](int at) { return h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
    return {be(16), be(20)};
}

TEST(WindowSettings, SavedSettingsOpenTheWindowAndTheCommandLineWinsForOneRun) {
    if (!std::getenv("CELLBLOCK_TEST_HELPER")) GTEST_SKIP() << "CELLBLOCK_TEST_HELPER is not set (run through ctest)";
    cbtest::TempDir dir("cb-settings-run");
    const auto data = dir.path / "data";
    std::filesystem::create_directories(data);
    const std::string saved = "{\"version\": 1, \"windowSize\": [960, 540], \"vsync\": false}";
    std::ofstream(data / "settings.json") << saved;
    std::string err;
    ASSERT_EQ(runGame(data, {"--screenshot", (dir.path / "a.png").string()}, err), 0) << err;
    EXPECT_EQ(pngSize(dir.path / "a.png"), std::make_pair(960, 540));
    ASSERT_EQ(runGame(data, {"--size", "800x600", "--screenshot", (dir.path / "b.png").string()}, err), 0) << err;
    EXPECT_EQ(pngSize(dir.path / "b.png"), std::make_pair(800, 600));
    std::ifstream in(data / "settings.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved) << "the command line is not saved";

    // Damaged: the defaults, one warning, and the game runs. The default 1280x720 does not fit
    // the offscreen driver's 1024x768 display: the largest offered size that does is used.
    std::ofstream(data / "settings.json") << "{\"version\": 1, \"windowSize\": [960";
    ASSERT_EQ(runGame(data, {"--screenshot", (dir.path / "c.png").string()}, err), 0) << err;
    EXPECT_EQ(pngSize(dir.path / "c.png"), std::make_pair(960, 540));
    std::size_t warnings = 0;
    for (std::size_t at = err.find("[warning] settings: "); at != std::string::npos; at = err.find("[warning] settings: ", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << err;

    // A stored size larger than the display is brought down on start, and the file keeps it.
    const std::string large = "{\"version\": 1, \"windowSize\": [1920, 1080]}";
    std::ofstream(data / "settings.json", std::ios::trunc) << large;
    ASSERT_EQ(runGame(data, {"--screenshot", (dir.path / "d.png").string()}, err), 0) << err;
    EXPECT_EQ(pngSize(dir.path / "d.png"), std::make_pair(960, 540));
    std::ifstream again(data / "settings.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), large);
}

// A screenshot the disk refuses is one line and exit status 1, never a truncated picture and 0.
TEST(WindowSettings, AScreenshotTheDiskRefusesFailsTheRun) {
    if (!std::getenv("CELLBLOCK_TEST_HELPER")) GTEST_SKIP() << "CELLBLOCK_TEST_HELPER is not set (run through ctest)";
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    cbtest::TempDir dir("cb-screenshot-full");
    const auto data = dir.path / "data";
    std::filesystem::create_directories(data);
    std::string err;
    EXPECT_EQ(runGame(data, {"--screenshot", "/dev/full"}, err), 1) << err;
    std::size_t lines = 0;
    for (std::size_t at = err.find("cellblock: "); at != std::string::npos; at = err.find("cellblock: ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << err;
    EXPECT_NE(err.find("cellblock: cannot save the screenshot /dev/full: No space left on device"), std::string::npos) << err;
}

}  // namespace windowoptions
