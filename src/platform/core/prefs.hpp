#pragma once
// The preference store: 32-bit integers and texts by key.
// Reads come from memory; every write is persisted at once, in its own SQLite transaction.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;

namespace cb {

// Another running game holds the same data folder.
class PrefsLockedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Prefs {
public:
    // Keeps nothing on disk: for tests and tools.
    static std::unique_ptr<Prefs> inMemory();
    // Opens DIR/prefs.db, creating it. A damaged store is moved aside (logged) and defaults are used.
    // Any other failure (a folder that cannot be written, a busy file, an I/O error) leaves the file
    // where it is and reads it without writing if it can, with one warning that nothing is saved.
    // Something other than a regular file at prefs.db (a link among them) is never opened, and
    // nothing the store writes follows a link. Any folder path Linux can open will do.
    // Throws PrefsLockedError when another process has the folder open.
    static std::unique_ptr<Prefs> open(const std::filesystem::path& dir);

    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    std::int32_t getInt(std::string_view key) const;      // missing: 0
    std::string getText(std::string_view key) const;      // missing: empty
    bool hasInt(std::string_view key) const;
    bool hasText(std::string_view key) const;
    // Persisted before they return; a failed write is logged and the value is still kept in memory.
    // In a store that could not be opened for writing, every write says it was not saved.
    // True when the value was saved (committed to the file; for a store in memory, kept).
    bool setInt(std::string_view key, std::int32_t value);
    bool setText(std::string_view key, std::string_view value);

    // How the open file's commits reach the disk (SQLite's synchronous level: 2, FULL, syncs each
    // one before it returns); -1 with no file open.
    int synchronous() const;

    // SQLite's full integrity check of the open file: empty when it is sound, else what is wrong.
    std::string integrityProblem() const;

    const std::filesystem::path& file() const { return file_; }
    // Every stored value (a recorded run keeps where it started).
    const std::map<std::string, std::int32_t, std::less<>>& ints() const { return ints_; }
    const std::map<std::string, std::string, std::less<>>& texts() const { return texts_; }

private:
    Prefs() = default;
    void load();
    void openReadOnly(std::string_view why);
    void dropStore();
    bool persist(std::string_view key, const std::int32_t* intValue, const std::string* textValue);

    std::map<std::string, std::int32_t, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> texts_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    int dirFd_ = -1;  // the folder, held open: SQLite opens the store through it
    std::filesystem::path file_;
    std::string unsaved_;  // why writes cannot reach the file this session; empty when they can
};

}  // namespace cb
