#include "platform/core/prefs.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include <sqlite3.h>

#include <fmt/format.h>

#include "platform/core/log.hpp"

namespace cb {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 4> kCompanions = {"", "-wal", "-shm", "-journal"};

constexpr const char* kLogLimits = "PRAGMA wal_autocheckpoint=32; PRAGMA journal_size_limit=131072;";

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS texts(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";

enum class Verdict { Ok, Damaged, Failed };

struct Check {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    int code = SQLITE_OK;  // SQLite's, when it gave the verdict
};

// Thrown inside load() so open() can tell a broken file from a broken disk.
struct StoreError {
    int code;
    std::string message;
};

struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path r = p;
    r += std::string(suffix);
    return r;
}

// Counts dangling symlinks too: anything under the name blocks a rename.
bool present(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Only these mean the bytes themselves are unusable; anything else (I/O, permissions) must not cost the player their file.
bool isDamage(int code) {
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_MISMATCH:
    case SQLITE_ERROR:  // a database, but not laid out as ours
        return true;
    default: return false;
    }
}

Check fromSqlite(sqlite3* db, int code, std::string_view what) {
    std::string reason = fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    return {isDamage(code) ? Verdict::Damaged : Verdict::Failed, std::move(reason), code};
}

// Anything else under the name (a FIFO would block the first read, a folder is no store, a link
// would lead writes elsewhere) is neither opened nor moved: it is not the player's file.
bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}

// SQLite refuses a path past 512 bytes, although Linux opens far longer ones. So the store is
// opened as /proc/self/fd/N/prefs.db, N its folder held open, which is short whatever the folder's
// path. This is SQLite's own file system but for one change: such a name is kept as it is, where
// SQLite would resolve the link back into the long path.
const char* folderVfs() {
    static sqlite3_vfs* const base = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v = *base;
        v.zName = "cellblock-folder";
        v.pNext = nullptr;
        v.xFullPathname = [](sqlite3_vfs*, const char* name, int room, char* out) -> int {
            if (std::strncmp(name, "/proc/self/fd/", 14) != 0) return base->xFullPathname(base, name, room, out);
            struct stat st {};
            if (::lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) return SQLITE_CANTOPEN_SYMLINK;
            const std::size_t n = std::strlen(name);
            if (n + 1 > static_cast<std::size_t>(room)) return SQLITE_CANTOPEN;
            std::memcpy(out, name, n + 1);
            return SQLITE_OK;
        };
        return v;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? vfs.zName : nullptr;
}

// What SQLite is given to open FILE: through the folder's descriptor when there is one.
std::string sqliteName(int dirFd, const fs::path& file) {
    const std::string folder = fmt::format("/proc/self/fd/{}", dirFd);
    if (dirFd < 0 || !folderVfs() || ::access(folder.c_str(), X_OK) != 0) return file.string();  // no /proc mounted
    return folder + "/" + file.filename().string();
}

const char* vfsFor(int dirFd) { return dirFd >= 0 ? folderVfs() : nullptr; }

// SQLite happily treats an empty file as a new database, so the game's own files are checked first.
// A read that fails is not damage: only bytes that were read can show it.
Check checkHeader(const fs::path& file) {
    // Non-blocking and checked after opening, so a FIFO swapped in meanwhile cannot hang the start.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {Verdict::Failed, fmt::format("cannot be read: {}", std::strerror(errno))};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {Verdict::Failed, "not a regular file"};
    }
    char header[100];
    std::size_t got = 0;
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return {Verdict::Failed, fmt::format("cannot be read: {}", std::strerror(err))};
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got == 0) return {Verdict::Damaged, "empty file"};
    if (got < sizeof header) return {Verdict::Damaged, "shorter than a database header"};
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return {Verdict::Damaged, "not a database"};
    return {};
}

Check quickCheck(sqlite3* db) {
    Stmt st;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return fromSqlite(db, rc, "quick check");
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return fromSqlite(db, rc, "quick check");
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    if (!first || std::strcmp(first, "ok") != 0) {
        return {Verdict::Damaged, fmt::format("quick check: {}", first ? first : "no answer")};
    }
    return {};
}

// Checked before anything is written, so a file that is not our store is moved aside unchanged.
// Tables but none of ours: another program's database under our name. One of ours without our
// columns: another program's table, or a layout this game cannot read.
Check ownTables(sqlite3* db) {
    Stmt st;
    int rc = sqlite3_prepare_v2(
        db, "SELECT count(*), count(CASE WHEN name IN ('ints', 'texts') THEN 1 END) FROM sqlite_schema WHERE type = 'table'",
        -1, &st.s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return fromSqlite(db, rc, "reading its tables");
    if (sqlite3_column_int(st.s, 0) > 0 && sqlite3_column_int(st.s, 1) == 0)
        return {Verdict::Damaged, "another program's database: none of its tables is ours"};
    for (const char* table : {"ints", "texts"}) {
        Stmt has;
        rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1, &has.s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(has.s, 1, table, -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = sqlite3_step(has.s);
        if (rc == SQLITE_DONE) continue;
        if (rc != SQLITE_ROW) return fromSqlite(db, rc, "reading its tables");
        Stmt columns;
        rc = sqlite3_prepare_v2(db, fmt::format("SELECT key, value FROM {} LIMIT 0", table).c_str(), -1, &columns.s, nullptr);
        if (rc != SQLITE_OK)
            return {Verdict::Damaged, fmt::format("its table {} is not laid out as ours: {}", table, sqlite3_errmsg(db)), rc};
    }
    return {};
}

void syncDir(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path keptName(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const fs::path base = withSuffix(file, std::string(".damaged-") + stamp);
    auto taken = [](const fs::path& p) {
        for (const char* c : kCompanions) {
            if (present(withSuffix(p, c))) return true;
        }
        return false;
    };
    fs::path kept = base;
    for (int n = 2; taken(kept); ++n) kept = withSuffix(base, fmt::format("-{}", n));
    return kept;
}

// Moves FILE and its SQLite companions aside under one kept name; false when the main file could not be moved.
bool moveAside(const fs::path& file, fs::path& kept) {
    kept = keptName(file);
    bool mainMoved = !present(file);
    for (const char* c : kCompanions) {
        const fs::path from = withSuffix(file, c);
        if (!present(from)) continue;
        std::error_code ec;
        fs::rename(from, withSuffix(kept, c), ec);
        if (ec) {
            log::errorf("prefs: could not move {} aside: {}", from.string(), ec.message());
        } else if (*c == '\0') {
            mainMoved = true;
        }
    }
    syncDir(file.parent_path());
    return mainMoved;
}

bool syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Built under a temporary name and renamed, so a prefs.db that exists was always complete. Nothing
// reads the temporary file, so SQLite need not sync it step by step: one sync of the finished file
// before the rename keeps the same promise (a fresh store cost 13 syncs that way).
std::string createFresh(const fs::path& file, int dirFd) {
    const fs::path tmp = withSuffix(file, ".new");
    for (const char* c : kCompanions) {
        std::error_code ec;
        fs::remove(withSuffix(tmp, c), ec);
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(sqliteName(dirFd, tmp).c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, vfsFor(dirFd));
    std::string error;
    if (rc == SQLITE_OK) {
        // Tables before the switch to WAL: they land in the main file, not in a -wal that the rename
        // would strand (closing the last connection folds the -wal back in as well).
        rc = sqlite3_exec(db, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (sqlite3_close(db) != SQLITE_OK && error.empty()) error = "could not close the new database";
    if (!error.empty()) return error;
    if (!syncFile(tmp)) return fmt::format("could not write the new database to disk: {}", std::strerror(errno));
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) return ec.message();
    syncDir(file.parent_path());
    return {};
}

std::string lockHolder(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return {};
    std::string pid(buf, static_cast<std::size_t>(n));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    return pid;
}

// Returns the held lock, or -1 with `problem` set when the folder cannot hold one (it cannot be
// written, or something else stands at the lock's name). Throws when another copy holds it.
int takeLock(const fs::path& dir, std::string& problem) {
    const fs::path path = dir / "prefs.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) {
        problem = fmt::format("cannot open {}: {}", path.string(), std::strerror(errno));
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            const std::string pid = lockHolder(fd);
            ::close(fd);
            throw PrefsLockedError(fmt::format(
                "the data folder {} is in use by another running copy of the game{} (lock file {}); close it first",
                dir.string(), pid.empty() ? "" : " (process " + pid + ")", path.string()));
        }
        // No flock here (some network mounts): SQLite's own locking still keeps the file whole.
        log::warningf("prefs: cannot lock {}: {}; carrying on without the lock", path.string(), std::strerror(err));
        return fd;
    }
    // The pid only names the holder in the message above; failing to write it costs nothing.
    const std::string pid = std::to_string(::getpid()) + "\n";
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) >= 0;
    (void)noted;
    return fd;
}

template <class Read> Check reading(Read&& read) {
    try {
        read();
    } catch (const StoreError& e) {
        return {isDamage(e.code) ? Verdict::Damaged : Verdict::Failed, "reading: " + e.message, e.code};
    }
    return {};
}

// For sqlite3_open_v2 with SQLITE_OPEN_URI: a path may hold '%', '?' or '#'.
std::string sqliteUri(const std::string& file, std::string_view query) {
    std::string uri = "file:";
    for (const char c : file) {
        if (c == '%' || c == '?' || c == '#')
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            uri += c;
    }
    return uri + "?" + std::string(query);
}

}  // namespace

std::unique_ptr<Prefs> Prefs::inMemory() { return std::unique_ptr<Prefs>(new Prefs()); }

std::unique_ptr<Prefs> Prefs::open(const fs::path& dir) {
    std::unique_ptr<Prefs> p(new Prefs());
    p->file_ = dir / "prefs.db";
    const fs::path& file = p->file_;
    auto giveUp = [&](std::string_view why) {
        log::errorf("prefs: cannot use {}: {}; settings will not be saved this session", file.string(), why);
        p->dropStore();
        p->unsaved_ = fmt::format("{} cannot be used", file.string());
        return std::move(p);
    };
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return giveUp(fmt::format("cannot create {}: {}", dir.string(), ec.message()));
    if (present(file) && !isRegularFile(file)) return giveUp("not a regular file; it was left as it is");
    p->dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    std::string lockProblem;
    p->lockFd_ = takeLock(dir, lockProblem);
    // Without the lock nothing may be written or moved, but the saved progress still counts.
    if (p->lockFd_ < 0) {
        if (!present(file)) return giveUp(lockProblem);
        p->openReadOnly(lockProblem);
        return p;
    }

    auto openAndLoad = [&]() -> Check {
        int rc = sqlite3_open_v2(sqliteName(p->dirFd_, file).c_str(), &p->db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, vfsFor(p->dirFd_));
        if (rc != SQLITE_OK) return fromSqlite(p->db_, rc, "open");
        sqlite3_busy_timeout(p->db_, 2000);
        Check c = quickCheck(p->db_);
        if (c.verdict == Verdict::Ok) c = ownTables(p->db_);
        if (c.verdict != Verdict::Ok) return c;
        // SQLite opens a write-protected file read-only without a word, and the trial write below
        // takes only a lock: without this, every write would fail on its own.
        if (sqlite3_db_readonly(p->db_, "main") == 1) return {Verdict::Failed, "the file is read-only", SQLITE_READONLY};
        rc = sqlite3_exec(p->db_, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(p->db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
        // The log is folded back into the file every 32 pages and then cut to 128 KiB, so it never
        // holds megabytes that a nearly full disk cannot spare (the store itself is a few kB).
        if (rc == SQLITE_OK) rc = sqlite3_exec(p->db_, kLogLimits, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(p->db_, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fromSqlite(p->db_, rc, "setup");
        // Reads can work where writes cannot (a folder the player may not write): find out now,
        // not at the first lost write.
        rc = sqlite3_exec(p->db_, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fromSqlite(p->db_, rc, "trying a write");
        return reading([&] { p->load(); });
    };

    if (!present(file)) {
        // A -wal or -shm without its database would be replayed into the new one.
        bool orphans = false;
        for (const char* c : kCompanions) orphans = orphans || present(withSuffix(file, c));
        if (orphans) {
            fs::path kept;
            moveAside(file, kept);
            log::warningf("prefs: found leftovers of {} without the database; kept them as {}-*", file.string(),
                          kept.string());
        }
        if (std::string err = createFresh(file, p->dirFd_); !err.empty()) return giveUp(err);
    }

    Check c = checkHeader(file);
    if (c.verdict == Verdict::Ok) c = openAndLoad();
    if (c.verdict == Verdict::Damaged) {
        p->dropStore();
        fs::path kept;
        if (!moveAside(file, kept)) return giveUp(c.reason);
        log::warningf("prefs: {} is damaged ({}); kept it as {} and started from defaults", file.string(), c.reason,
                      kept.string());
        if (std::string err = createFresh(file, p->dirFd_); !err.empty()) return giveUp(err);
        c = openAndLoad();
    }
    if (c.verdict == Verdict::Failed && present(file)) {
        // Not damage (the folder refuses writes, a file is busy, the disk failed): the file stays
        // where it is, and is read without writing if that still works.
        p->dropStore();
        p->openReadOnly(c.reason);
        return p;
    }
    if (c.verdict != Verdict::Ok) return giveUp(c.reason);
    return p;
}

void Prefs::openReadOnly(std::string_view why) {
    auto openWith = [&](const std::string& name, int flags) -> Check {
        int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW, vfsFor(dirFd_));
        if (rc != SQLITE_OK) return fromSqlite(db_, rc, "open");
        sqlite3_busy_timeout(db_, 2000);
        Check c = quickCheck(db_);
        return c.verdict == Verdict::Ok ? reading([&] { load(); }) : c;
    };
    Check c = checkHeader(file_);
    if (c.verdict == Verdict::Ok) c = openWith(sqliteName(dirFd_, file_), SQLITE_OPEN_READONLY);
    std::error_code ec;
    // A full disk fails the same way, on growing the -shm file; reading needs no space.
    const bool walEmpty = fs::file_size(withSuffix(file_, "-wal"), ec) == 0 || ec;
    if ((c.code & 0xff) == SQLITE_CANTOPEN || (c.code & 0xff) == SQLITE_READONLY ||
        ((c.code & 0xff) == SQLITE_IOERR && walEmpty)) {
        // A WAL store read without write access to its folder cannot make its -shm file; with no
        // -wal beside it the main file holds everything, and reading it as unchanging is exact.
        dropStore();
        c = openWith(sqliteUri(sqliteName(dirFd_, file_), "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    // Everything is in memory now; the connection would only hold the file open.
    sqlite3_close(db_);
    db_ = nullptr;
    unsaved_ = fmt::format("{} is read-only this session", file_.string());
    if (c.verdict != Verdict::Ok) {
        dropStore();
        unsaved_ = fmt::format("{} cannot be used", file_.string());
        const std::string also = c.reason == why ? std::string() : "; reading it without writing failed too: " + c.reason;
        log::errorf("prefs: cannot use {}: {}{}; settings will not be saved this session", file_.string(), why, also);
        return;
    }
    log::warningf("prefs: {} cannot be written ({}): saved progress was read, but nothing will be saved this session",
                  file_.string(), why);
}

void Prefs::dropStore() {
    sqlite3_close(db_);
    db_ = nullptr;
    ints_.clear();
    texts_.clear();
}

Prefs::~Prefs() {
    if (db_) sqlite3_close_v2(db_);
    if (lockFd_ >= 0) ::close(lockFd_);  // drops the flock
    if (dirFd_ >= 0) ::close(dirFd_);
}

int Prefs::synchronous() const {
    if (!db_) return -1;
    Stmt st;
    if (sqlite3_prepare_v2(db_, "PRAGMA synchronous", -1, &st.s, nullptr) != SQLITE_OK || sqlite3_step(st.s) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int(st.s, 0);
}

void Prefs::load() {
    auto fail = [this](int rc) { throw StoreError{rc, sqlite3_errmsg(db_)}; };
    auto rows = [&](const char* sql, auto&& take) {
        Stmt st;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &st.s, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
            std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st.s, 0)));
            take(std::move(key), st.s);
        }
        if (rc != SQLITE_DONE) fail(rc);
    };
    rows("SELECT key, value FROM ints", [&](std::string key, sqlite3_stmt* s) {
        const sqlite3_int64 v = sqlite3_column_int64(s, 1);
        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            log::warningf("prefs: ignoring \"{}\" in {}: not a 32-bit integer", key, file_.string());
            return;
        }
        ints_[std::move(key)] = static_cast<std::int32_t>(v);
    });
    rows("SELECT key, value FROM texts", [&](std::string key, sqlite3_stmt* s) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        texts_[std::move(key)] = std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    });
}

std::int32_t Prefs::getInt(std::string_view key) const {
    const auto it = ints_.find(key);
    return it == ints_.end() ? 0 : it->second;
}

std::string Prefs::getText(std::string_view key) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? std::string() : it->second;
}

bool Prefs::hasInt(std::string_view key) const { return ints_.find(key) != ints_.end(); }
bool Prefs::hasText(std::string_view key) const { return texts_.find(key) != texts_.end(); }

// Without a file to write, a value set again unchanged loses nothing and is not reported.
bool Prefs::setInt(std::string_view key, std::int32_t value) {
    const auto it = ints_.find(key);
    const bool same = it != ints_.end() && it->second == value;
    ints_.insert_or_assign(std::string(key), value);
    if (db_ || !same) return persist(key, &value, nullptr);
    return unsaved_.empty();
}

bool Prefs::setText(std::string_view key, std::string_view value) {
    const auto it = texts_.find(key);
    const bool same = it != texts_.end() && it->second == value;
    const std::string text(value);
    texts_.insert_or_assign(std::string(key), text);
    if (db_ || !same) return persist(key, nullptr, &text);
    return unsaved_.empty();
}

std::string Prefs::integrityProblem() const {
    if (!db_) return "no database is open for this store";
    Stmt st;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st.s, nullptr);
    std::string problems;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(st.s);
        if (rc != SQLITE_ROW) break;
        const auto* row = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
        const std::string text = row ? row : "";
        if (text == "ok") continue;
        problems += (problems.empty() ? "" : "; ") + text;
    }
    if (rc != SQLITE_DONE) problems += (problems.empty() ? "" : "; ") + std::string(sqlite3_errmsg(db_));
    return problems;
}

bool Prefs::persist(std::string_view key, const std::int32_t* intValue, const std::string* textValue) {
    if (!db_) {
        // A store opened for tests keeps values in memory by design. Any other said at the start that
        // nothing is saved; each change still leaves a line, so none goes without a word.
        if (!unsaved_.empty()) log::infof("prefs: \"{}\" changed for this session only: {}", key, unsaved_);
        return unsaved_.empty();
    }
    // A single statement in autocommit mode is its own transaction; with WAL + FULL it is on disk when step returns.
    const char* sql = intValue ? "INSERT OR REPLACE INTO ints(key, value) VALUES(?1, ?2)"
                               : "INSERT OR REPLACE INTO texts(key, value) VALUES(?1, ?2)";
    Stmt st;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &st.s, nullptr);
    // An empty view may carry a null pointer, which would bind NULL instead of "".
    if (rc == SQLITE_OK) {
        rc = sqlite3_bind_text64(st.s, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    if (rc == SQLITE_OK) {
        rc = intValue ? sqlite3_bind_int(st.s, 2, *intValue)
                      : sqlite3_bind_text64(st.s, 2, textValue->c_str(), textValue->size(), SQLITE_STATIC,
                                            SQLITE_UTF8);
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(st.s);
    if (rc != SQLITE_DONE) {
        log::errorf("prefs: could not save \"{}\" to {}: {}", key, file_.string(), sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

}  // namespace cb
