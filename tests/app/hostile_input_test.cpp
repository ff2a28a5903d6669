// Damaged files, odd paths and bad values given to the real program, as a careless or hostile user
// might. Each row must end in its one clear line, lose nothing, and neither crash nor hang.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/file.h>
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

// The scenario runner reports a broken script on standard output, as "line N: malformed: WHY".
bool isMalformedReport(const std::string& line) {
    return line.starts_with("line ") && line.find(": malformed: ") != std::string::npos;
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
    fs::path script = root.path / "script.scn";
    fs::path replay = root.path / "run.replay";
    std::string planted;  // the damaged bytes a row left, to find them again afterwards
    int heldLock = -1;    // a row that plays the running copy holds the data folder's lock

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

    ~World() {
        if (heldLock >= 0) ::close(heldLock);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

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

// Runs the installed copy with ARGS, its player's folders pointing into the world's home. With
// `fileSizeLimit` no file may grow past that many bytes: the disk is full for the program.
Outcome runProgram(const World& w, std::vector<std::string> args, rlim_t fileSizeLimit = 0) {
    const bool noHome = !args.empty() && args[0] == "{no-home}";
    if (noHome) args.erase(args.begin());
    const fs::path outFile = w.root.path / "stdout", errFile = w.root.path / "stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || none < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(none, 0) < 0) ::_exit(120);
        ::setenv("HOME", w.home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (w.home / "share").c_str(), 1);
        if (noHome) ::unsetenv("HOME"), ::unsetenv("XDG_DATA_HOME");
        if (fileSizeLimit) {
            // A write past the limit then fails with EFBIG, as one on a full disk fails with ENOSPC.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(122);
        }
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
    std::vector<std::string> args;      // "{data}" stands for the data folder, "{script}" for a script
    int exit;
    std::string line;  // a part of the one problem line expected; empty: none at all
    std::function<void(const World&, const Outcome&)> after;  // what must still be there
    const char* writeProtected = nullptr;  // under the data folder ("" for itself): made read-only
    rlim_t fileSizeLimit = 0;              // bytes a file may reach: a full disk
    const char* secondLine = nullptr;      // a second problem, when the input causes two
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

constexpr const char* kSplash = "CellblockRun_UserSplash.jpg";
constexpr rlim_t kFullDisk = 16u << 10;  // less than the store's shared-memory file needs

// Bytes no reader of the game takes for its own: no text, no picture, no database.
std::string garbage(std::size_t n) {
    std::string b(n, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : b) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return b;
}

void sqlExec(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(h);
}

std::optional<sqlite3_int64> sqlInt(const fs::path& db, const char* sql) {
    sqlite3* h = nullptr;
    std::optional<sqlite3_int64> out;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

void plantStore(World& w, const std::string& bytes) {
    writeAll(w.db, bytes);
    w.planted = bytes;
}

// The damaged store is kept byte for byte beside the fresh one the game started and wrote to.
void keptAsideAndStartedFresh(const World& w, const Outcome&) {
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(w.data)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("prefs.db.damaged-") && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            kept.push_back(e.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    const std::string bytes = readAll(kept[0]);
    EXPECT_TRUE(bytes == w.planted) << "kept " << bytes.size() << " bytes of " << w.planted.size() << ", not the same";
    EXPECT_EQ(sqlInt(w.db, "SELECT count(*) FROM texts WHERE key = 'GameId'"), 1) << "the fresh store took no write";
}

// Bytes for a script: one long line of no text the tokenizer treats specially.
std::string binaryScript() {
    std::string b = "\x7f" "ELF" + garbage(4096);
    for (char& c : b)
        if (c == '"' || c == '(' || c == '#' || c == '\n' || c == '\r' || c == ' ' || c == '\t') c = 'x';
    return b + "\n";
}

// The script ran on a folder of its own: the player's is as it was.
void scriptRefused(const World& w, const Outcome&) {
    EXPECT_TRUE(w.progressKept());
    EXPECT_TRUE(w.nothingMovedAside());
    EXPECT_FALSE(fs::exists(w.log));
}

void plantSettings(World& w, const std::string& text) {
    writeAll(w.data / "settings.json", text);
    w.planted = text;
}

// A damaged settings file is left as it was, beside the progress. It is read before the log
// opens, and its warning reaches the log all the same.
void settingsKept(const World& w, const Outcome& r) {
    progressReadAndKept(w, r);
    EXPECT_EQ(readAll(w.data / "settings.json"), w.planted);
    EXPECT_NE(readAll(w.log).find("[warning] settings: "), std::string::npos);
}

const std::string oldLog = "[info] a line from an earlier session\n";

// A replay's head and first frame, for files damaged past them.
const std::string kReplayHead = "cellblock-replay 2\nstart level 1\nplayed by hand\n0 dt 0.0166\n";
const std::vector<std::string> kReplay = {"--headless", "--replay", "{replay}"};

void plantReplay(World& w, const std::string& text) { writeAll(w.replay, text); }

// Nothing ran: the refusal is the only output, and it is short and plain whatever the file held.
void replayRefused(const World& w, const Outcome& r) {
    untouched(w, r);
    EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 400);
    for (unsigned char c : r.err.substr(0, r.err.size() - 1)) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << r.err;
    }
}

// docs/damaged-input.md lists these rows in this order, by their first member.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // ---- the command line
        {"an install folder whose name holds %", nullptr, kStart, 0, "", progressReadAndKept},
        {"--version", nullptr, {"--version"}, 0, "",
         [](const World&, const Outcome& r) {
             EXPECT_EQ(r.out, std::string("cellblock ") + CELLBLOCK_VERSION + "\n");
         }},
        {"--dt nan", nullptr, with({"--dt", "nan"}), 2, "cellblock: --dt: nan is not a number of seconds", untouched},
        {"--dt inf", nullptr, with({"--dt", "inf"}), 2, "cellblock: --dt: Value inf not in range", untouched},
        {"--dt 0", nullptr, with({"--dt", "0"}), 2, "cellblock: --dt: Value 0 not in range", untouched},
        {"--dt -1", nullptr, with({"--dt", "-1"}), 2, "cellblock: --dt: Value -1 not in range", untouched},
        {"--level 11", nullptr, with({"--level", "11"}), 2, "cellblock: --level: Value 11 not in range", untouched},
        {"an option the game does not have", nullptr, with({"--cheat"}), 2, "--cheat", untouched},
        {"--data-dir \"\"", nullptr, {"--headless", "--frames", "20", "--data-dir", ""}, 2,
         "cellblock: --data-dir: the name is empty", untouched},
        {"--autoplay with --frames", nullptr, with({"--autoplay"}), 2,
         "cellblock: --autoplay plays until its levels end: not with --scenario, --scene or --frames", untouched},
        {"--cycles without --autoplay", nullptr, with({"--cycles", "3"}), 2,
         "cellblock: --cycles goes with --autoplay, round every level", untouched},
        {"--cycles 0", nullptr, with({"--cycles", "0"}), 2, "cellblock: --cycles: Value 0 not in range", untouched},
        {"--store-churn without --data-dir", nullptr, {"--headless", "--store-churn", "5"}, 2,
         "cellblock: --store-churn and --store-check run headless on --data-dir DIR", untouched},
        {"neither HOME nor XDG_DATA_HOME set", nullptr, {"{no-home}", "--headless", "--frames", "20"}, 2,
         "cellblock: neither HOME nor XDG_DATA_HOME is set", untouched},
        // ---- the preference store
        {"prefs.db: garbage bytes", [](World& w) { plantStore(w, garbage(8192)); }, kStart, 0,
         "prefs.db is damaged (not a database)", keptAsideAndStartedFresh},
        {"prefs.db: cut short",
         [](World& w) {
             const std::string whole = readAll(w.db);
             plantStore(w, whole.substr(0, whole.size() / 2 + 100));
         },
         kStart, 0, "prefs.db is damaged (", keptAsideAndStartedFresh},
        {"prefs.db: zero bytes", [](World& w) { plantStore(w, ""); }, kStart, 0, "prefs.db is damaged (empty file)",
         keptAsideAndStartedFresh},
        {"prefs.db: another program's table under the same name",
         [](World& w) {
             fs::remove(w.db);
             sqlExec(w.db, "CREATE TABLE ints(name TEXT, amount INTEGER); INSERT INTO ints VALUES('LevelLock', 9);");
             w.planted = readAll(w.db);
         },
         kStart, 0, "prefs.db is damaged (its table ints is not laid out as ours: no such column: key)", keptAsideAndStartedFresh},
        {"prefs.db: another program's database",
         [](World& w) {
             fs::remove(w.db);
             sqlExec(w.db, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 9);");
             w.planted = readAll(w.db);
         },
         kStart, 0, "prefs.db is damaged (another program's database: none of its tables is ours)", keptAsideAndStartedFresh},
        {"prefs.db: a value past 32 bits",
         [](World& w) { sqlExec(w.db, "INSERT INTO ints VALUES('Coins', 1099511627776);"); }, kStart, 0,
         "ignoring \"Coins\"",
         [](const World& w, const Outcome& r) {
             progressReadAndKept(w, r);
             EXPECT_EQ(sqlInt(w.db, "SELECT value FROM ints WHERE key = 'Coins'"), 1099511627776) << "the odd value was lost";
         }},
        {"prefs.db: a 16 MiB text",
         [](World& w) { sqlExec(w.db, "INSERT INTO texts VALUES('Notes', printf('%.*c', 16777216, 'x'));"); }, kStart, 0, "",
         [](const World& w, const Outcome& r) {
             progressReadAndKept(w, r);
             EXPECT_EQ(sqlInt(w.db, "SELECT length(value) FROM texts WHERE key = 'Notes'"), 16777216);
         }},
        {"prefs.db: read-only file", nullptr, kStart, 0,
         "(the file is read-only): saved progress was read, but nothing will be saved this session",
         progressReadAndKept, "prefs.db"},
        // Two things it stops, one line each: the log file and the store.
        {"the data folder read-only", nullptr, kStart, 0, "nothing will be saved this session", progressReadAndKept, "", 0,
         "this session logs to the terminal only"},
        {"a folder in place of prefs.db",
         [](World& w) {
             fs::remove(w.db);
             fs::create_directories(w.db);
             writeAll(w.db / "keep.txt", "mine");
         },
         kStart, 0, "prefs.db: not a regular file",
         [](const World& w, const Outcome&) {
             EXPECT_EQ(readAll(w.db / "keep.txt"), "mine");
             EXPECT_TRUE(w.nothingMovedAside());
         }},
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
        {"a link in place of prefs.db (to a file whose reads fail)",
         [](World& w) {
             fs::remove(w.db);
             fs::create_symlink("/proc/self/mem", w.db);  // never followed, so never read
         },
         kStart, 0, "prefs.db: not a regular file; it was left as it is",
         [](const World& w, const Outcome&) {
             EXPECT_EQ(fs::read_symlink(w.db), "/proc/self/mem");
             EXPECT_TRUE(w.nothingMovedAside());
         }},
        {"a folder where prefs.lock goes",
         [](World& w) {
             fs::remove(w.data / "prefs.lock");
             fs::create_directories(w.data / "prefs.lock");
         },
         kStart, 0, "saved progress was read, but nothing will be saved this session", progressReadAndKept},
        {"a full disk", nullptr, kStart, 0, "saved progress was read, but nothing will be saved this session", progressReadAndKept, nullptr,
         kFullDisk},
        // ---- the log
        {"a folder at cellblock.log.1 with a full log",
         [](World& w) {
             writeAll(w.log, oldLog + std::string(3u << 20, '.') + "\n");
             fs::create_directories(w.data / "cellblock.log.1");
         },
         kStart, 0, "keeping it whole",
         [](const World& w, const Outcome& r) {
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
        {"a link in place of cellblock.log",
         [](World& w) {
             writeAll(w.root.path / "victim", oldLog);
             fs::create_symlink(w.root.path / "victim", w.log);
         },
         kStart, 0, "cellblock.log is not a regular file",
         [](const World& w, const Outcome& r) {
             progressReadAndKept(w, r);
             EXPECT_EQ(readAll(w.root.path / "victim"), oldLog);
         }},
        {"a second copy started while the first runs, its log full",
         [](World& w) {
             // The running copy: its lock held, a log due to rotate at the next start.
             w.heldLock = ::open((w.data / "prefs.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
             ASSERT_EQ(::flock(w.heldLock, LOCK_EX | LOCK_NB), 0);
             writeAll(w.log, oldLog + std::string(3u << 20, '.') + "\n");
             writeAll(w.data / "cellblock.log.1", oldLog);
         },
         kStart, 1, "is in use by another running copy of the game",
         [](const World& w, const Outcome&) {
             EXPECT_TRUE(w.progressKept());
             EXPECT_EQ(readAll(w.data / "cellblock.log.1"), oldLog);
             EXPECT_EQ(fs::file_size(w.log), oldLog.size() + (3u << 20) + 1);
         }},
        // ---- the start-up pictures
        {"a missing start-up picture", [](World& w) { fs::remove(w.assets / kSplash); }, kStart, 0,
         "CellblockRun_UserSplash.jpg: no such file", progressReadAndKept},
        {"a start-up picture cut short",
         [](World& w) {
             const std::string whole = readAll(w.assets / kSplash);
             writeAll(w.assets / kSplash, whole.substr(0, whole.size() / 3));
         },
         kStart, 0, "CellblockRun_UserSplash.jpg': picture cut short", progressReadAndKept},
        {"a start-up picture that is not a picture",
         [](World& w) { writeAll(w.assets / kSplash, "<html><body>404 Not Found</body></html>\n"); }, kStart, 0,
         "not a PNG or JPEG picture", progressReadAndKept},
        {"a 12000x12000 start-up picture",
         [](World& w) { writeAll(w.assets / kSplash, jpegHeader(12000, 12000)); },
         kStart, 0, "CellblockRun_UserSplash.jpg: picture of 12000x12000 pixels refused", progressReadAndKept},
        {"a folder in place of a start-up picture",
         [](World& w) {
             fs::remove(w.assets / kSplash);
             fs::create_directories(w.assets / kSplash);
         },
         kStart, 0, "CellblockRun_UserSplash.jpg: not a file", progressReadAndKept},
        // ---- scenario scripts (the runner works in a temporary folder of its own)
        {"--scenario \"\"", nullptr, with({"--scenario", ""}), 2, "cellblock: --scenario: the name is empty", untouched},
        {"--scenario FOLDER", nullptr, with({"--scenario", "{data}"}), 2, "is a folder, not a script", untouched},
        {"--scenario of a missing file", nullptr, {"--headless", "--scenario", "{script}"}, 2,
         "cellblock: cannot read the scenario", untouched},
        {"a scenario of binary bytes", [](World& w) { writeAll(w.script, binaryScript()); },
         {"--headless", "--scenario", "{script}"}, 2, "line 1: malformed: unknown command", scriptRefused},
        {"a scenario with a quote left open", [](World& w) { writeAll(w.script, "frames 1\nexpect-log \"never closed\n"); },
         {"--headless", "--scenario", "{script}"}, 2, "line 2: malformed: a quoted text is not closed", scriptRefused},
        {"a scenario index past 32 bits",
         [](World& w) { writeAll(w.script, "expect GameManager_KW3#99999999999.timeCheck true\n"); },
         {"--headless", "--scenario", "{script}"}, 2, "line 1: malformed: 99999999999 is out of range", scriptRefused},
        // ---- replays (read whole before anything runs; played on a store in memory)
        {"--replay with --data-dir", [](World& w) { plantReplay(w, kReplayHead + "5 end\n"); },
         {"--headless", "--replay", "{replay}", "--data-dir", "{data}"}, 2,
         "cellblock: --replay plays on a store of its own, from the file's prefs: not with --data-dir", untouched},
        {"--replay /dev/zero", nullptr, {"--headless", "--replay", "/dev/zero"}, 2, "cellblock: /dev/zero: not a regular file",
         replayRefused},
        {"a FIFO as the replay", [](World& w) { ASSERT_EQ(::mkfifo(w.replay.c_str(), 0644), 0); }, kReplay, 2,
         "run.replay: not a regular file", replayRefused},
        {"a replay past 64 MiB",
         [](World& w) {
             plantReplay(w, kReplayHead);
             fs::resize_file(w.replay, (64u << 20) + 1);  // sparse: nothing written, nothing read
         },
         kReplay, 2, "run.replay: larger than 67108864 bytes (67108865); not read", replayRefused},
        {"a replay line of 10 MB", [](World& w) { plantReplay(w, kReplayHead + "3 click " + std::string(10u << 20, 'x') + "\n9 end\n"); },
         kReplay, 2, "line 5: a line of 10485768 bytes; a replay's lines hold at most 4096", replayRefused},
        {"a replay word of 3000 bytes", [](World& w) { plantReplay(w, kReplayHead + "3 " + std::string(3000, 'w') + "\n9 end\n"); },
         kReplay, 2, "line 5: unknown input \"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\"... (3000 bytes)", replayRefused},
        {"control bytes in a replay", [](World& w) { plantReplay(w, kReplayHead + "3 \x1b[2J\x07\xc2\x9b\n9 end\n"); }, kReplay,
         2, "line 5: unknown input \"\\x1b[2J\\x07\\xc2\\x9b\"", replayRefused},
        {"a replay of version 2.0", [](World& w) { plantReplay(w, "cellblock-replay 2.0\nstart level 1\nplayed by hand\n0 dt 0.0166\n9 end\n"); },
         kReplay, 2, "line 1: a replay of version 2.0; this game reads versions 1 to 2", replayRefused},
        {"a replay ending at frame 999999999999999", [](World& w) { plantReplay(w, kReplayHead + "999999999999999 end\n"); },
         kReplay, 2, "line 5: frame 999999999999999 is past the longest run a replay holds (5184000 frames", replayRefused},
        {"a replay with 1001 pref lines",
         [](World& w) {
             std::string prefs;
             for (int k = 0; k < 1001; ++k) prefs += "pref int Key" + std::to_string(k) + " 1\n";
             plantReplay(w, "cellblock-replay 2\nstart level 1\nplayed by hand\n" + prefs + "0 dt 0.0166\n9 end\n");
         },
         kReplay, 2, "line 1004: more than 1000 pref lines", replayRefused},
        {"a recording cut short mid-line", [](World& w) { plantReplay(w, kReplayHead + "30 keys wasd=0,1\n60 ke"); }, kReplay, 0,
         "run.replay: line 6: the file stops before its \"end\" line (cut short, as by a crash): playing the 31 frames it holds",
         [](const World& w, const Outcome& r) {
             EXPECT_TRUE(w.progressKept());
             EXPECT_NE(r.out.find(", 31 frames, hash "), std::string::npos) << r.out;
         }},
        {"--record /dev/full", nullptr, {"--headless", "--autoplay", "--level", "1", "--record", "/dev/full"}, 2,
         "cellblock: --record: writing /dev/full failed at frame 0 (No space left on device); the run goes on unrecorded",
         [](const World&, const Outcome& r) { EXPECT_NE(r.out.find("autoplay: 1 of 1 levels won"), std::string::npos) << r.out; }},
        // ---- the ads data file
        {"ads.json missing", [](World& w) { fs::remove(w.assets / "ads.json"); }, kStart, 0, "ads: no settings at",
         progressReadAndKept},
        {"ads.json: not JSON", [](World& w) { writeAll(w.assets / "ads.json", garbage(2048)); }, kStart, 0,
         "ads.json is damaged (not valid JSON)", progressReadAndKept},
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
        // ---- the settings file (read only: a headless run changes no setting)
        {"settings.json: garbage", [](World& w) { plantSettings(w, garbage(1024)); }, kStart, 0,
         "settings.json is damaged (", settingsKept},
        {"settings.json: another version", [](World& w) { plantSettings(w, R"({"version": 2, "music": false})"); }, kStart,
         0, "settings.json is damaged (version 2, this game reads 1)", settingsKept},
        {"settings.json: a window width past 32 bits",
         [](World& w) { plantSettings(w, R"({"version": 1, "windowSize": [4294968576, 720]})"); }, kStart, 0,
         "settings.json is damaged (windowSize is out of range)", settingsKept},
        {"settings.json: 100 KB", [](World& w) { plantSettings(w, R"({"version": 1, "x": ")" + std::string(100000, 'x') + "\"}"); },
         kStart, 0, "settings.json is damaged (larger than 65536 bytes)", settingsKept},
        {"settings.json: nested 20 deep",
         [](World& w) { plantSettings(w, R"({"version": 1, "x": )" + std::string(20, '[') + std::string(20, ']') + "}"); },
         kStart, 0, "settings.json is damaged (nested deeper than 8 levels)", settingsKept},
        {"settings.json: a 16384x16384 window",
         [](World& w) { plantSettings(w, R"({"version": 1, "windowSize": [16384, 16384]})"); }, kStart, 0,
         "settings.json is damaged (windowSize is out of range)", settingsKept},
        {"settings.json: version 1.0", [](World& w) { plantSettings(w, R"({"version": 1.0})"); }, kStart, 0,
         "settings.json is damaged (version 1.0, this game reads 1)", settingsKept},
        {"a folder in place of settings.json", [](World& w) { fs::create_directories(w.data / "settings.json"); },
         kStart, 0, "settings.json is not a file",
         [](const World& w, const Outcome& r) {
             progressReadAndKept(w, r);
             EXPECT_TRUE(fs::is_directory(w.data / "settings.json"));
         }},
    };
    return table;
}

void walk(const Row& row) {
    SCOPED_TRACE(row.input);
    World w;
    if (row.plant) row.plant(w);
    std::vector<std::string> args = row.args;
    for (auto& a : args) {
        if (a == "{data}") a = w.data.string();
        if (a == "{script}") a = w.script.string();
        if (a == "{replay}") a = w.replay.string();
    }
    std::error_code ec;
    const fs::path guarded = row.writeProtected ? w.data / row.writeProtected : fs::path();
    if (row.writeProtected) fs::permissions(guarded, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                            fs::perm_options::remove, ec);
    const Outcome r = runProgram(w, args, row.fileSizeLimit);
    if (row.writeProtected) fs::permissions(guarded, fs::perms::owner_write, fs::perm_options::add, ec);
    ASSERT_FALSE(r.hung) << "killed after hanging";
    EXPECT_EQ(r.exit, row.exit) << r.err;
    std::vector<std::string> problems;
    for (const auto& line : linesOf(r.err))
        if (isProblem(line)) problems.push_back(line);
    for (const auto& line : linesOf(r.out))
        if (isMalformedReport(line)) problems.push_back(line);
    if (row.line.empty()) {
        EXPECT_TRUE(problems.empty()) << r.err;
    } else {
        ASSERT_EQ(problems.size(), row.secondLine ? 2u : 1u) << r.err << r.out;
        EXPECT_NE(problems.back().find(row.line), std::string::npos) << problems.back();
        if (row.secondLine) {
            EXPECT_NE(problems[0].find(row.secondLine), std::string::npos) << problems[0];
        }
    }
    // The player's own folder is never touched, whatever the command line said.
    EXPECT_TRUE(fs::is_empty(w.home));
    if (row.after) row.after(w, r);
}

bool canBeRefusedWrites() {
    cbtest::TempDir dir{"cb-access"};
    const fs::path f = dir.path / "f";
    writeAll(f, "x");
    fs::permissions(f, fs::perms::owner_read);
    return ::access(f.c_str(), W_OK) != 0;
}

TEST(HostileInput, EachEndsInOneClearLineAndLosesNothing) {
    ASSERT_NE(std::getenv("CELLBLOCK_TEST_HELPER"), nullptr) << "run through ctest: it names the program to start";
    for (const Row& row : rows())
        if (!row.writeProtected) walk(row);
}

// A read-only file or folder means nothing to root, who may write it anyway.
TEST(HostileInput, ReadOnlyFilesAndFoldersEndInOneClearLine) {
    ASSERT_NE(std::getenv("CELLBLOCK_TEST_HELPER"), nullptr) << "run through ctest: it names the program to start";
    if (!canBeRefusedWrites()) GTEST_SKIP() << "running as root: read-only files and folders can be written anyway";
    for (const Row& row : rows())
        if (row.writeProtected) walk(row);
}

// Each row of the docs' tables names the test row that walks it, in the same order.
TEST(HostileInput, TheDocsListEveryRowInTheTable) {
    std::ifstream in(fs::path(CELLBLOCK_SOURCE_ASSETS).parent_path() / "docs" / "damaged-input.md");
    ASSERT_TRUE(in);
    std::vector<std::string> documented, walked;
    for (std::string l; std::getline(in, l);) {
        if (!l.starts_with("| ") || !l.ends_with("` |")) continue;
        const std::size_t open = l.rfind("| `");
        documented.push_back(l.substr(open + 3, l.size() - open - 6));
    }
    for (const Row& row : rows()) walked.push_back(row.input);
    EXPECT_EQ(documented, walked);
}

}  // namespace
