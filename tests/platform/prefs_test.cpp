#include "platform/core/prefs.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <regex>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/core/log.hpp"

namespace fs = std::filesystem;
using cb::Logger;
using cb::LogLevel;
using cb::Prefs;
using cb::PrefsLockedError;

namespace {

// A file that cannot be opened reads as an empty string, so callers that care whether it was there
// must check that separately.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The kept copies of damaged stores (not their -wal/-shm companions).
std::vector<fs::path> keptCopies(const fs::path& dir) {
    // The whole name has to match, so a trailing -wal or -shm fails, while the optional last group
    // accepts a number such as -2.
    static const std::regex name(R"(prefs\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (std::regex_match(e.path().filename().string(), name)) out.push_back(e.path());
    }
    return out;
}

// A warning or error line that names every one of WORDS.
bool loggedProblem(std::initializer_list<std::string> words) {
    for (const auto& line : Logger::instance().lines()) {
        if (line.level == LogLevel::Info) continue;
        // The words must all stand on the same line; finding them spread over several lines does
        // not count.
        bool all = true;
        for (const auto& w : words) all = all && line.text.find(w) != std::string::npos;
        if (all) return true;
    }
    return false;
}

bool loggedAnyProblem() {
    for (const auto& line : Logger::instance().lines()) {
        if (line.level != LogLevel::Info) return true;
    }
    return false;
}

// Runs BODY in a forked child; its return value is the exit code. Never returns into the test in the child.
pid_t spawn(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    // The child leaves through _exit, which runs no exit handlers and flushes no stdio buffers. A
    // normal exit would repeat the test runner's clean-up and output from the state that fork
    // copied.
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            // An exception becomes exit code 98, because letting it out would unwind the child
            // into the rest of the test.
            code = 98;
        }
        ::_exit(code);
    }
    return pid;
}

// Exit code, or -signal when it was killed.
int reap(pid_t pid) {
    int status = 0;
    // The value -1000 cannot be mistaken for a result: exit codes run from 0 to 255, and a killing
    // signal gives a small negative number such as -9 for SIGKILL.
    if (::waitpid(pid, &status, 0) != pid) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A pipe may hand over fewer bytes than asked for, so reading goes on until N have arrived. End of
// file or an error gives false, even when part of the value was already read.
bool readFull(int fd, void* buf, std::size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Gives each test a folder path of its own and an empty log capture. The folder is removed but not
// made here, so Prefs::open has to create it unless a test does so first.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / fmt::format("cb-prefs-{}-{}", info->name(), ::getpid());
        fs::remove_all(dir_);
        Logger::instance().setEcho(false);
        Logger::instance().clearCapture();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path db() const { return dir_ / "prefs.db"; }

    fs::path dir_;
};

TEST(PrefsMemory, MissingKeysReadAsDefaultsAndValuesRoundTrip) {
    auto p = Prefs::inMemory();
    EXPECT_TRUE(p->file().empty());
    EXPECT_EQ(p->getInt("volume"), 0);
    EXPECT_EQ(p->getText("name"), "");
    EXPECT_FALSE(p->hasInt("volume"));
    EXPECT_FALSE(p->hasText("name"));

    p->setInt("volume", 7);
    // The second write to the same key replaces the first, and its negative value shows that the
    // sign is kept.
    p->setInt("volume", -3);
    p->setText("name", "Rook");
    EXPECT_EQ(p->getInt("volume"), -3);
    EXPECT_EQ(p->getText("name"), "Rook");
    // Ints and texts are separate: the same key in one does not appear in the other.
    EXPECT_FALSE(p->hasText("volume"));
    EXPECT_FALSE(p->hasInt("name"));
    // A key set to the default value still counts as present.
    p->setInt("zero", 0);
    EXPECT_TRUE(p->hasInt("zero"));
}

TEST_F(PrefsTest, OpenCreatesTheFolderAndStartsEmpty) {
    // The folder is two levels below one that does not exist, so open has to create the whole
    // chain.
    dir_ /= "nested/deeper";
    auto p = Prefs::open(dir_);
    EXPECT_EQ(p->file(), dir_ / "prefs.db");
    EXPECT_TRUE(fs::is_regular_file(p->file()));
    EXPECT_FALSE(p->hasInt("volume"));
    EXPECT_EQ(p->getText("name"), "");
    EXPECT_FALSE(loggedAnyProblem());
    // Two steps up undo the change made at the start; otherwise TearDown would remove only the
    // innermost folder and leave its parents behind.
    dir_ = dir_.parent_path().parent_path();
}

TEST_F(PrefsTest, ValuesSurviveReopen) {
    // The two ends of the 32-bit range would come back changed if a value were narrowed or lost
    // its sign on the way.
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    {
        auto p = Prefs::open(dir_);
        p->setInt("volume", 3);
        p->setInt("volume", 8);  // the last write wins
        p->setInt("lowest", kMin);
        p->setInt("highest", kMax);
        p->setInt("zero", 0);
        p->setText("name", "Rook");
        p->setText("empty", "");
        p->setInt(std::string_view(), 4);  // a default view carries no pointer at all
        p->setText("long", std::string(100000, 'x'));  // spills onto overflow pages
    }
    auto p = Prefs::open(dir_);
    EXPECT_EQ(p->getInt("volume"), 8);
    EXPECT_EQ(p->getInt("lowest"), kMin);
    EXPECT_EQ(p->getInt("highest"), kMax);
    EXPECT_TRUE(p->hasInt("zero"));
    EXPECT_EQ(p->getText("name"), "Rook");
    EXPECT_TRUE(p->hasText("empty"));
    EXPECT_EQ(p->getInt(""), 4);
    EXPECT_EQ(p->getText("long"), std::string(100000, 'x'));
    // The key was only ever saved as a text, and the split between the two kinds must hold in the
    // file too.
    EXPECT_FALSE(p->hasInt("name"));
    EXPECT_FALSE(loggedAnyProblem());
}

TEST_F(PrefsTest, KeysWithAnyCharactersRoundTrip) {
    const std::vector<std::string> keys = {
        "it's",
        "say \"hi\"",
        "a'; DROP TABLE ints; --",
        "'); DELETE FROM texts; --",
        "semi;colon",
        "",
        "a",
        std::string("a\0b", 3),  // must not collapse onto "a"
        "line\nbreak",
        "gr\xC3\xB6\xC3\x9F" "e",
    };
    {
        auto p = Prefs::open(dir_);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            p->setInt(keys[i], static_cast<std::int32_t>(i) + 100);
            // Each text is built from its own key and each int from its index, so two keys that
            // ran together would show up as a wrong value.
            p->setText(keys[i], keys[i] + "'\"; value");
        }
    }
    auto p = Prefs::open(dir_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(keys[i]));
        EXPECT_EQ(p->getInt(keys[i]), static_cast<std::int32_t>(i) + 100);
        EXPECT_EQ(p->getText(keys[i]), keys[i] + "'\"; value");
    }
    EXPECT_FALSE(loggedAnyProblem());
}

TEST_F(PrefsTest, WritesFromAnotherProcessAreReadBack) {
    const pid_t child = spawn([&] {
        auto p = Prefs::open(dir_);
        p->setInt("volume", 42);
        p->setText("name", "from the child");
        p.reset();
        return 0;
    });
    // Waiting for the child ensures that its hold on the folder has ended before the parent opens
    // it.
    ASSERT_EQ(reap(child), 0);
    auto p = Prefs::open(dir_);
    EXPECT_EQ(p->getInt("volume"), 42);
    EXPECT_EQ(p->getText("name"), "from the child");
}

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& dir)> make;  // leaves a damaged prefs.db in DIR
    bool withCompanions;                             // also leave junk -wal/-shm next to it
};

// With 200 keys of 300 bytes the values alone take 60,000 bytes, well over the 8192 that one case
// cuts the file to. The store closes on return, so its contents are in prefs.db itself when a case
// starts to damage it.
void writeRealStore(const fs::path& dir, int keys) {
    auto p = Prefs::open(dir);
    for (int i = 0; i < keys; ++i) p->setText(fmt::format("key{}", i), std::string(300, 'v'));
    p->setInt("volume", 9);
}

// Overwrites an index page with junk: a plain scan of the tables never reads it, so only a real check finds it.
void scribbleOnAnIndex(const fs::path& file) {
    // The file is opened for reading only, so looking up the page does not alter the store.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT (SELECT max(rootpage) FROM sqlite_schema WHERE type = 'index'),"
                       " (SELECT page_size FROM pragma_page_size)",
                       -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const auto page = sqlite3_column_int64(st, 0);
    const auto pageSize = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Without an index the query yields NULL, which reads as 0 and stops here. Page 1 holds the
    // schema, so junk there would be noticed at once and would not test the deeper check.
    ASSERT_GT(page, 1) << "the store has no index to damage";
    // Opening for both reading and writing keeps the rest of the file; opening for writing alone
    // would empty it.
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    // SQLite counts pages from 1, so page 3 of 4096 bytes starts at byte 8192.
    f.seekp((page - 1) * pageSize);
    f << std::string(static_cast<std::size_t>(pageSize), '\xff');
}

TEST_F(PrefsTest, DamagedStoreIsKeptAsideAndDefaultsAreUsed) {
    const std::vector<DamageCase> cases = {
        {"garbage", [](const fs::path& d) { writeBytes(d / "prefs.db", std::string(4096, '#')); }, true},
        {"zero length", [](const fs::path& d) { writeBytes(d / "prefs.db", ""); }, false},
        {"shorter than a header", [](const fs::path& d) { writeBytes(d / "prefs.db", "SQLite format 3"); }, false},
        {"valid header, garbage after",
         [](const fs::path& d) {
             // The length of 16 is spelled out so that the closing zero byte is included; 16 +
             // 4080 makes one page of 4096 bytes.
             writeBytes(d / "prefs.db", std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f'));
         },
         false},
        {"truncated to 100 bytes",
         [](const fs::path& d) {
             writeRealStore(d, 5);
             fs::resize_file(d / "prefs.db", 100);
         },
         false},
        {"truncated to two pages",
         [](const fs::path& d) {
             writeRealStore(d, 200);
             // Without this check a store of two pages or fewer would not be shortened, and the
             // case would prove nothing.
             ASSERT_GT(fs::file_size(d / "prefs.db"), 8192u);
             fs::resize_file(d / "prefs.db", 8192);
         },
         false},
        {"index page scribbled",
         [](const fs::path& d) {
             writeRealStore(d, 200);
             scribbleOnAnIndex(d / "prefs.db");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has its own folder, because the number of kept copies is counted for a whole
        // folder. The position in the list serves as the number.
        const fs::path dir = dir_ / fmt::format("case{}", &c - cases.data());
        fs::create_directories(dir);
        const fs::path file = dir / "prefs.db";
        c.make(dir);
        if (c.withCompanions) {
            writeBytes(dir / "prefs.db-wal", "stale wal");
            writeBytes(dir / "prefs.db-shm", "stale shm");
        }
        // The bytes are read before the open, which moves the damaged file to another name.
        const std::string original = readBytes(file);
        Logger::instance().clearCapture();

        {
            auto p = Prefs::open(dir);
            // Some cases start from a store that did hold volume and key0, so their absence shows
            // that a damaged store is replaced whole and not partly read.
            EXPECT_FALSE(p->hasInt("volume"));
            EXPECT_FALSE(p->hasText("key0"));
            p->setInt("fresh", 1);
        }

        const auto kept = keptCopies(dir);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readBytes(kept[0]), original);
        // One line must name both the store and its copy, so that the player can find the old
        // data.
        EXPECT_TRUE(loggedProblem({file.string(), kept[0].string()}));
        if (c.withCompanions) {
            // The path is copied first and += adds to the file name itself, giving
            // prefs.db.damaged-...-wal; the / operator would look inside a folder.
            EXPECT_EQ(readBytes(fs::path(kept[0]) += "-wal"), "stale wal");
            EXPECT_EQ(readBytes(fs::path(kept[0]) += "-shm"), "stale shm");
        }

        // The replacement is a working store: its write came back and nothing more is reported.
        Logger::instance().clearCapture();
        auto again = Prefs::open(dir);
        EXPECT_EQ(again->getInt("fresh"), 1);
        EXPECT_FALSE(loggedAnyProblem());
        // A second copy here would mean that the replacement had been taken for damaged as well.
        EXPECT_EQ(keptCopies(dir).size(), 1u);
    }
}

// What is not damage (a busy file, a failing read, a folder that cannot be written, something that is
// not a file) never moves the player's file aside; where the file can still be read, it is.
TEST_F(PrefsTest, AnErrorThatIsNotDamageLeavesThePlayersFileWhereItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> plant;
        bool readable;       // the saved value still reads back
        const char* logged;  // a part of the one problem line
    };
    sqlite3* holder = nullptr;  // another program's connection, for the busy case
    const std::vector<Case> cases = {
        {"busy: another program holds the store exclusively",
         [&](const fs::path& d) {
             ASSERT_EQ(sqlite3_open((d / "prefs.db").c_str(), &holder), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         false, "locked"},
        {"a link in place of prefs.db (to a file whose reads fail)",
         [](const fs::path& d) {
             fs::remove(d / "prefs.db");
             fs::create_symlink("/proc/self/mem", d / "prefs.db");  // never followed, so never read
         },
         false, "not a regular file"},
        {"a folder where prefs.lock goes", [](const fs::path& d) { fs::create_directories(d / "prefs.lock"); }, true,
         "nothing will be saved"},
        // Two ways a folder the player cannot write shows to SQLite, which root would not see:
        // its -shm opens for reading only, or cannot be made at all.
        {"a folder where prefs.db-shm goes", [](const fs::path& d) { fs::create_directories(d / "prefs.db-shm"); }, true,
         "nothing will be saved"},
        {"a dangling link where prefs.db-shm goes",
         [](const fs::path& d) { fs::create_symlink(d / "missing" / "shm", d / "prefs.db-shm"); }, true,
         "nothing will be saved"},
        {"a damaged store beside a folder where prefs.lock goes",
         [](const fs::path& d) {
             writeBytes(d / "prefs.db", std::string(4096, '#'));
             fs::create_directories(d / "prefs.lock");
         },
         false, "not a database"},
        {"a folder in place of prefs.db",
         [](const fs::path& d) {
             fs::remove(d / "prefs.db");
             fs::create_directories(d / "prefs.db");
         },
         false, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = dir_ / fmt::format("case{}", &c - cases.data());
        {
            auto p = Prefs::open(dir);
            p->setInt("LevelLock", 5);
        }
        fs::remove(dir / "prefs.lock");
        c.plant(dir);
        const auto type = fs::symlink_status(dir / "prefs.db").type();
        const std::string bytes = type == fs::file_type::regular ? readBytes(dir / "prefs.db") : "";
        Logger::instance().clearCapture();
        {
            auto p = Prefs::open(dir);
            EXPECT_EQ(p->getInt("LevelLock"), c.readable ? 5 : 0);
            int problems = 0;
            for (const auto& line : Logger::instance().lines()) problems += line.level != LogLevel::Info;
            EXPECT_EQ(problems, 1);
            EXPECT_TRUE(loggedProblem({c.logged}));
            // A change is kept for the session and said to be unsaved, never written behind the player's back.
            Logger::instance().clearCapture();
            p->setInt("LevelLock", 6);
            EXPECT_EQ(p->getInt("LevelLock"), 6);
            ASSERT_FALSE(Logger::instance().lines().empty());
            EXPECT_NE(Logger::instance().lines().back().text.find("changed for this session only"), std::string::npos);
        }
        if (holder) sqlite3_close(holder);
        holder = nullptr;
        EXPECT_TRUE(keptCopies(dir).empty());
        EXPECT_EQ(fs::symlink_status(dir / "prefs.db").type(), type);
        if (!bytes.empty()) {
            EXPECT_EQ(readBytes(dir / "prefs.db"), bytes);
        }
    }
}

TEST_F(PrefsTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    fs::create_directories(dir_);
    for (const char* junk : {"first junk", "second junk", "third junk"}) {
        writeBytes(db(), junk);
        // The returned handle is dropped at the end of the statement, which frees the folder for
        // the next round.
        Prefs::open(dir_);
    }
    std::vector<std::string> contents;
    for (const auto& k : keptCopies(dir_)) contents.push_back(readBytes(k));
    // A folder is listed in no fixed order, so the contents are sorted before they are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first junk", "second junk", "third junk"}));
}

TEST_F(PrefsTest, LeftoverWalWithoutItsDatabaseIsNotReplayed) {
    // A crashed child leaves its writes in prefs.db-wal; then the database itself goes missing.
    const pid_t child = spawn([&] {
        // The store is left to _exit, which does not run its destructor, so the 20 writes stay in
        // the write-ahead log.
        auto p = Prefs::open(dir_);
        for (int i = 0; i < 20; ++i) p->setInt(fmt::format("k{}", i), i + 1);
        ::_exit(0);  // no close, so no checkpoint
        // This line is not reached, but without it the lambda would return void and could not be
        // passed as a function giving int.
        return 0;
    });
    ASSERT_EQ(reap(child), 0);
    const std::string wal = readBytes(dir_ / "prefs.db-wal");
    // An empty leftover would make the rest of the test pass without testing anything.
    ASSERT_FALSE(wal.empty());
    fs::remove(db());

    {
        auto p = Prefs::open(dir_);
        EXPECT_FALSE(p->hasInt("k0"));
        p->setInt("fresh", 5);
    }
    // The old log was moved aside by the open, and the new store's own one went away with its
    // clean close.
    EXPECT_FALSE(fs::exists(dir_ / "prefs.db-wal"));
    auto p = Prefs::open(dir_);
    EXPECT_EQ(p->getInt("fresh"), 5);
    EXPECT_FALSE(p->hasInt("k0"));
    EXPECT_TRUE(loggedProblem({db().string(), "prefs.db.damaged-"}));
    // The leftover is kept, not deleted: it holds the only copy of those writes.
    std::vector<std::string> keptWals;
    for (const auto& e : fs::directory_iterator(dir_)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("prefs.db.damaged-") && name.ends_with("-wal")) keptWals.push_back(readBytes(e.path()));
    }
    EXPECT_EQ(keptWals, std::vector<std::string>{wal});
}

TEST_F(PrefsTest, SecondOpenInTheSameProcessIsRefused) {
    auto first = Prefs::open(dir_);
    try {
        Prefs::open(dir_);
        FAIL() << "second open succeeded";
    } catch (const PrefsLockedError& e) {
        EXPECT_NE(std::string(e.what()).find(dir_.string()), std::string::npos) << e.what();
    }
    first->setInt("still", 1);  // the refused open must not have disturbed the holder
    // The first handle is released here, as the open that follows would otherwise be refused too.
    first.reset();
    auto p = Prefs::open(dir_);
    EXPECT_EQ(p->getInt("still"), 1);
}

TEST_F(PrefsTest, SecondProcessIsRefusedUntilTheHolderDies) {
    // The child sends one byte through this pipe once it holds the folder, so the parent cannot
    // try its own open too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = spawn([&] {
        ::close(ready[0]);
        auto p = Prefs::open(dir_);
        const char ok = 'k';
        if (::write(ready[1], &ok, 1) != 1) return 3;
        ::pause();
        return 0;
    });
    ::close(ready[1]);
    // The parent has closed its own writing end, so a child that dies early gives end of file here
    // and not an endless wait.
    char got = 0;
    ASSERT_TRUE(readFull(ready[0], &got, 1));
    ::close(ready[0]);

    try {
        Prefs::open(dir_);
        // The failure is recorded without leaving the test, so that the child is still killed and
        // waited for below.
        ADD_FAILURE() << "open succeeded while another process held the folder";
    } catch (const PrefsLockedError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(dir_.string()), std::string::npos) << what;
        // The message must name the holder's process id as well as the folder, so that a player
        // can tell which program to close.
        EXPECT_NE(what.find(std::to_string(child)), std::string::npos) << what;
    }

    // A killed holder leaves no stale lock behind.
    ::kill(child, SIGKILL);
    // After this wait the child is truly gone and the system has dropped its locks, so the next
    // open does not race with its death.
    EXPECT_EQ(reap(child), -SIGKILL);
    EXPECT_NO_THROW(Prefs::open(dir_));
}

TEST_F(PrefsTest, KilledWriterLosesNoWriteThatReturned) {
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t child = spawn([&] {
        ::close(pipefd[0]);
        auto p = Prefs::open(dir_);
        for (std::int32_t i = 1;; ++i) {
            // A number is sent only after setInt has returned, so each one the parent reads stands
            // for a write that must survive the kill.
            p->setInt("n", i);
            if (::write(pipefd[1], &i, sizeof i) != sizeof i) return 3;
        }
    });
    ::close(pipefd[1]);

    std::int32_t last = 0;
    int seen = 0;
    for (std::int32_t v; seen < 200 && readFull(pipefd[0], &v, sizeof v); ++seen) last = v;
    ::kill(child, SIGKILL);
    const int exit = reap(child);
    // The child may have reported more numbers before it died, and those are still in the pipe.
    // Without reading them last would be too low, and the upper bound below could fail for a
    // correct store.
    for (std::int32_t v; readFull(pipefd[0], &v, sizeof v);) last = v;
    ::close(pipefd[0]);
    // The checks wait until the child has been reaped, so a failure does not leave it running.
    ASSERT_EQ(seen, 200) << "the writer stopped early, exit " << exit;
    ASSERT_EQ(exit, -SIGKILL);

    auto p = Prefs::open(dir_);
    // At most the one write in flight at the kill may have landed beyond the last one reported.
    EXPECT_GE(p->getInt("n"), last);
    // If the last number reported was 250, the store may hold 250, or 251 when the kill fell
    // between the write and its report.
    EXPECT_LE(p->getInt("n"), last + 1);
    EXPECT_FALSE(loggedAnyProblem());
}

TEST_F(PrefsTest, FailedWriteIsLoggedKeptInMemoryAndLaterWritesRecover) {
    // Root ignores file permissions, so a file size limit stands in for a full disk.
    const pid_t child = spawn([&] {
        auto p = Prefs::open(dir_);
        p->setText("small", "x");
        std::uintmax_t biggest = 0;
        for (const char* f : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) {
            // The form with an error code lets a companion file that is not there be skipped
            // instead of throwing.
            std::error_code ec;
            const auto size = fs::file_size(dir_ / f, ec);
            if (!ec) biggest = std::max(biggest, size);
        }
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error that the store can
        // handle; by default the signal would end the child.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit tight = old;
        // The limit equals the largest file so far, so existing bytes can still be rewritten but
        // that file cannot grow. Only the soft limit is lowered, which lets the child raise it
        // again later.
        tight.rlim_cur = biggest;
        if (::setrlimit(RLIMIT_FSIZE, &tight) != 0) return 10;

        Logger::instance().clearCapture();
        const std::string big(1 << 20, 'b');
        if (p->setText("big", big)) return 15;  // must not throw, and must not say it was saved
        if (Logger::instance().errorCount() == 0 || !loggedProblem({"big"})) return 11;
        if (p->getText("big") != big) return 12;

        if (::setrlimit(RLIMIT_FSIZE, &old) != 0) return 13;
        // The count is taken after the failed write, so only an error from the next write can
        // change it.
        const auto errors = Logger::instance().errorCount();
        if (!p->setInt("after", 7) || Logger::instance().errorCount() != errors) return 14;
        ::_exit(0);  // like a crash: what the store kept must stand without a clean close
        return 0;
    });
    ASSERT_EQ(reap(child), 0) << "10 limit, 11 no error logged, 12 memory lost, 13 unlimit, 14 no recovery, "
                                 "15 a lost write said it was saved";

    auto p = Prefs::open(dir_);
    EXPECT_EQ(p->getText("small"), "x");
    // The big text lived only in the child's memory, so it is gone, while the values written
    // before and after it are there.
    EXPECT_FALSE(p->hasText("big"));
    EXPECT_EQ(p->getInt("after"), 7);
    EXPECT_EQ(p->integrityProblem(), "");
    EXPECT_FALSE(loggedAnyProblem());
}

}  // namespace

namespace {

// Links left at any name the store writes lead nowhere: the file they point to is never changed,
// and a link in the store's own place is left alone with one line.
TEST_F(PrefsTest, NothingTheStoreWritesFollowsALink) {
    for (const char* name : {"prefs.lock", "prefs.db-wal", "prefs.db-shm", "prefs.db", "prefs.db.new"}) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_);
        { Prefs::open(dir_)->setInt("LevelLock", 5); }
        const fs::path victim = dir_ / "victim";
        writeBytes(victim, "the player's other file");
        fs::remove(dir_ / name);
        fs::create_symlink(victim, dir_ / name);
        Logger::instance().clearCapture();
        {
            auto p = Prefs::open(dir_);
            p->setInt("LevelLock", 6);
            p->setText("Long", std::string(20000, 'x'));
        }
        EXPECT_EQ(readBytes(victim), "the player's other file");
        if (std::string(name) == "prefs.db") {
            EXPECT_TRUE(loggedProblem({"not a regular file"}));
            EXPECT_TRUE(fs::is_symlink(dir_ / name));
        }
    }
}

// SQLite alone takes no path past 512 bytes; the store opens through its folder, so any path
// Linux takes will do.
TEST_F(PrefsTest, AFolderPathOfAnyLengthHoldsTheStore) {
    fs::path deep = dir_;
    while (deep.string().size() < 1500) deep /= std::string(200, 'd');
    {
        auto p = Prefs::open(deep);
        EXPECT_TRUE(p->setInt("LevelLock", 5));
        EXPECT_TRUE(p->setText("GameId", "CellblockRun_"));
    }
    EXPECT_FALSE(loggedAnyProblem());
    auto p = Prefs::open(deep);
    EXPECT_EQ(p->getInt("LevelLock"), 5);
    EXPECT_EQ(p->getText("GameId"), "CellblockRun_");
    EXPECT_EQ(p->integrityProblem(), "");
    EXPECT_TRUE(fs::is_regular_file(deep / "prefs.db"));
    EXPECT_FALSE(loggedAnyProblem());
}

// Each write is synced before it returns: a write acknowledged to the player survives a power cut.
TEST_F(PrefsTest, EveryCommitIsSyncedBeforeItReturns) {
    auto p = Prefs::open(dir_);
    EXPECT_EQ(p->synchronous(), 2) << "PRAGMA synchronous=FULL";
    EXPECT_EQ(Prefs::inMemory()->synchronous(), -1);
}

// A long session's writes are folded back into the store and the log is cut, so it stays small
// on a disk that is nearly full (it reached 4 MB for a store of 20 kB).
TEST_F(PrefsTest, TheWriteAheadLogStaysSmallThroughALongSession) {
    auto p = Prefs::open(dir_);
    std::uintmax_t largest = 0;
    for (int k = 0; k < 3000; ++k) {
        ASSERT_TRUE(p->setText(fmt::format("key{}", k % 20), std::string(1000 + k % 7, static_cast<char>('a' + k % 26))));
        if (k % 50 == 0) largest = std::max(largest, fs::file_size(dir_ / "prefs.db-wal"));
    }
    EXPECT_LE(largest, 256u << 10);
    EXPECT_LE(fs::file_size(dir_ / "prefs.db"), 256u << 10);
}

}  // namespace
