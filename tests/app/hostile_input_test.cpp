// Damaged files, odd paths and bad values given to the real program, as a careless or hostile user
// might. Each row must end in its one clear line, lose nothing, and neither crash nor hang.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A problem line of the program: a log warning or error, or a refusal of the command line.
bool isProblem(const std::string& line) {
    return line.starts_with("[warning]") || line.starts_with("[error]") || line.starts_with("cellblock:");
}

// An integer as the store holds it on disk, read without the game's code; nothing when missing.
std::optional<int> storedInt(const fs::path& db, const char* key) {
    sqlite3* h = nullptr;
    std::optional<int> out;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT value FROM ints WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

// A JPEG that is only a header declaring WIDTH x HEIGHT; decoding it would need the pixels.
std::string jpegHeader(int width, int height) {
    std::string b = "\xff\xd8";
    b += std::string("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    b += std::string("\xff\xc0\x00\x11\x08", 5);
    for (int v : {height, width}) b += {static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
    b += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return b + std::string(4096, '\x55');
}

// One run's world: an installed copy of the program in a folder whose name holds '%' (the
// pictures sit next to it), a data folder holding a player's progress, and a home of its own.
struct World {
    cbtest::TempDir root{"cb-hostile"};
    fs::path install = root.path / "Cellblock 50%41 off";
    fs::path assets = install / "assets";
    fs::path data = root.path / "data";
    fs::path home = root.path / "home";
    fs::path db = data / "prefs.db";
    fs::path log = data / "cellblock.log";

    World() {
        const char* helper = std::getenv("CELLBLOCK_TEST_HELPER");
        if (!helper) return;
        fs::create_directories(assets);
        fs::create_directories(home);
        std::error_code ec;
        fs::create_hard_link(helper, install / "cellblock", ec);
        if (ec) fs::copy_file(helper, install / "cellblock");
        for (const auto& e : fs::directory_iterator(CELLBLOCK_SOURCE_ASSETS)) fs::copy_file(e.path(), assets / e.path().filename());
        // A returning player: consent given, levels up to 5 open.
        cb::Logger::instance().setEcho(false);
        auto prefs = cb::Prefs::open(data);
        for (auto [key, value] : {std::pair{"ConsentAd", 1}, {"LevelLock", 5}, {"CurrentLevel", 3}, {"ModeSelection", 1},
                                  {"Current_ModeSelection", 1}})
            prefs->setInt(key, value);
        prefs->setText("GameId", "CellblockRun_");  // as the start-up screen stores it on every start
    }

    bool progressKept() const { return storedInt(db, "LevelLock") == 5 && storedInt(db, "ConsentAd") == 1; }
    bool nothingMovedAside() const {
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) return false;
        return true;
    }
};

struct Outcome {
    int exit = 0;  // the exit code, or minus the signal that ended it
    bool hung = false;
    std::string out, err;
};

// Runs the installed copy with ARGS, its player's folders pointing into the world's home.
Outcome runProgram(const World& w, const std::vector<std::string>& args) {
    const fs::path outFile = w.root.path / "stdout", errFile = w.root.path / "stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || none < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(none, 0) < 0) ::_exit(120);
        ::setenv("HOME", w.home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (w.home / "share").c_str(), 1);
        const std::string exe = (w.install / "cellblock").string();
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(121);
    }
    Outcome r;
    // A guard against hanging forever, far past any honest run (sanitizers included); not a timing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    r.out = readAll(outFile);
    r.err = readAll(errFile);
    return r;
}

struct Row {
    const char* input;
    std::function<void(World&)> plant;  // leaves the damaged or hostile input in the world
    std::vector<std::string> args;      // "{data}" stands for the data folder
    int exit;
    std::string line;  // a part of the one problem line expected; empty: none at all
    std::function<void(const World&, const Outcome&)> after;  // what must still be there
};

const std::vector<std::string> kStart = {"--headless", "--frames", "20", "--data-dir", "{data}"};

std::vector<std::string> with(std::vector<std::string> extra) {
    extra.insert(extra.end(), kStart.begin(), kStart.end());
    return extra;
}

// The saved progress is on disk as before, and the start-up screen read it (a returning player
// gets the big banner at once instead of the consent panels).
void progressReadAndKept(const World& w, const Outcome& r) {
    EXPECT_TRUE(w.progressKept());
    EXPECT_TRUE(w.nothingMovedAside());
    EXPECT_NE(r.err.find("ShowBigBannerTopLeft"), std::string::npos) << "the saved consent was not read";
}

// Refused before anything ran: the data folder is as it was.
void untouched(const World& w, const Outcome& r) {
    EXPECT_TRUE(w.progressKept());
    EXPECT_FALSE(fs::exists(w.log));
    EXPECT_TRUE(r.out.empty());
}

TEST(HostileInput, EachEndsInOneClearLineAndLosesNothing) {
    ASSERT_NE(std::getenv("CELLBLOCK_TEST_HELPER"), nullptr) << "run through ctest: it names the program to start";
    const std::string oldLog = "[info] a line from an earlier session\n";
    const std::vector<Row> rows = {
        {"an install folder whose name holds %", nullptr, kStart, 0, "", progressReadAndKept},
        {"--version", nullptr, {"--version"}, 0, "",
         [](const World&, const Outcome& r) {
             EXPECT_EQ(r.out, std::string("cellblock ") + CELLBLOCK_VERSION + "\n");
         }},
        {"ads.json: 80,000 arrays nested under a type (160 KB)",
         [](World& w) {
             writeAll(w.assets / "ads.json", R"({"placements": {"0": {"type": )" + std::string(80000, '[') +
                                                 std::string(80000, ']') + "}}}");
         },
         kStart, 0, "ads.json is damaged (larger than 65536 bytes)", progressReadAndKept},
        {"ads.json: 20,000 arrays nested under a type (40 KB)",
         [](World& w) {
             writeAll(w.assets / "ads.json", R"({"placements": {"0": {"type": )" + std::string(20000, '[') +
                                                 std::string(20000, ']') + "}}}");
         },
         kStart, 0, "ads.json is damaged (nested deeper than 16 levels)", progressReadAndKept},
        {"ads.json: a type that is a list",
         [](World& w) { writeAll(w.assets / "ads.json", R"({"placements": {"0": {"type": [["banner"]]}}})"); },
         kStart, 0, "(placement 0: unknown ad type (an array, not a text))", progressReadAndKept},
        {"a 12000x12000 start-up picture",
         [](World& w) { writeAll(w.assets / "CellblockRun_UserSplash.jpg", jpegHeader(12000, 12000)); },
         kStart, 0, "CellblockRun_UserSplash.jpg: picture of 12000x12000 pixels refused", progressReadAndKept},
        {"--dt nan", nullptr, with({"--dt", "nan"}), 2, "cellblock: --dt: nan is not a number of seconds", untouched},
        {"--dt inf", nullptr, with({"--dt", "inf"}), 2, "cellblock: --dt: Value inf not in range", untouched},
        {"--dt 0", nullptr, with({"--dt", "0"}), 2, "cellblock: --dt: Value 0 not in range", untouched},
        {"--dt -1", nullptr, with({"--dt", "-1"}), 2, "cellblock: --dt: Value -1 not in range", untouched},
        {"--scenario \"\"", nullptr, with({"--scenario", ""}), 2, "cellblock: --scenario: the name is empty", untouched},
        {"--scenario FOLDER", nullptr, with({"--scenario", "{data}"}), 2, "is a folder, not a script", untouched},
        {"--data-dir \"\"", nullptr, {"--headless", "--frames", "20", "--data-dir", ""}, 2,
         "cellblock: --data-dir: the name is empty", untouched},
        {"a folder where prefs.lock goes",
         [](World& w) {
             fs::remove(w.data / "prefs.lock");
             fs::create_directories(w.data / "prefs.lock");
         },
         kStart, 0, "saved progress was read, but nothing will be saved this session", progressReadAndKept},
        {"a FIFO in place of prefs.db",
         [](World& w) {
             fs::remove(w.db);
             ASSERT_EQ(::mkfifo(w.db.c_str(), 0644), 0);
         },
         kStart, 0, "prefs.db: not a regular file",
         [](const World& w, const Outcome&) {
             EXPECT_TRUE(fs::is_fifo(w.db));
             EXPECT_TRUE(w.nothingMovedAside());
         }},
        {"a prefs.db that cannot be read (an I/O error)",
         [](World& w) {
             fs::remove(w.db);
             fs::create_symlink("/proc/self/mem", w.db);  // reading from its start fails with EIO
         },
         kStart, 0, "prefs.db: cannot be read: Input/output error",
         [](const World& w, const Outcome&) {
             EXPECT_EQ(fs::read_symlink(w.db), "/proc/self/mem");
             EXPECT_TRUE(w.nothingMovedAside());
         }},
        {"a folder at cellblock.log.1 with a full log",
         [&](World& w) {
             writeAll(w.log, oldLog + std::string(3u << 20, '.') + "\n");
             fs::create_directories(w.data / "cellblock.log.1");
         },
         kStart, 0, "keeping it whole",
         [&](const World& w, const Outcome& r) {
             progressReadAndKept(w, r);
             EXPECT_TRUE(readAll(w.log).starts_with(oldLog));
             EXPECT_NE(readAll(w.log).find("ShowBigBannerTopLeft"), std::string::npos);
         }},
        {"a FIFO in place of cellblock.log",
         [](World& w) { ASSERT_EQ(::mkfifo(w.log.c_str(), 0644), 0); },
         kStart, 0, "cellblock.log is not a regular file",
         [](const World& w, const Outcome& r) {
             progressReadAndKept(w, r);
             EXPECT_TRUE(fs::is_fifo(w.log));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        World w;
        if (row.plant) row.plant(w);
        std::vector<std::string> args = row.args;
        for (auto& a : args)
            if (a == "{data}") a = w.data.string();
        const Outcome r = runProgram(w, args);
        ASSERT_FALSE(r.hung) << "killed after hanging";
        EXPECT_EQ(r.exit, row.exit) << r.err;
        std::vector<std::string> problems;
        for (const auto& line : linesOf(r.err))
            if (isProblem(line)) problems.push_back(line);
        if (row.line.empty()) {
            EXPECT_TRUE(problems.empty()) << r.err;
        } else {
            ASSERT_EQ(problems.size(), 1u) << r.err;
            EXPECT_NE(problems[0].find(row.line), std::string::npos) << problems[0];
        }
        // The player's own folder is never touched, whatever the command line said.
        EXPECT_TRUE(fs::is_empty(w.home));
        if (row.after) row.after(w, r);
    }
}

}  // namespace
