#pragma once
// A file that lines are appended to (the log, the analytics events), moved to NAME.1 once it
// passes a size, so it never holds much more than twice that. Opened without following a link,
// and only when a regular file (or nothing) is at the name: a FIFO would block the first write.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace cb {

class RotatingFile {
public:
    RotatingFile() = default;
    ~RotatingFile() { close(); }
    RotatingFile(const RotatingFile&) = delete;
    RotatingFile& operator=(const RotatingFile&) = delete;

    // Empty when it opened (a file already past maxBytes is moved aside first); else why not.
    std::string open(const std::filesystem::path& path, std::uintmax_t maxBytes);
    bool isOpen() const { return fd_ >= 0; }
    void close();
    const std::filesystem::path& path() const { return path_; }

    // Appends all of BYTES; false with errno set when the disk refused them.
    bool append(std::string_view bytes);
    // Past maxBytes: moves the file to NAME.1 and starts afresh. Empty unless that failed, when the
    // file is kept whole and grows on (rotation off until the next open) and this says why.
    std::string rotateIfNeeded();

private:
    std::string openFd(int extraFlags);

    int fd_ = -1;
    std::filesystem::path path_;
    std::uintmax_t maxBytes_ = 0;
    std::uintmax_t size_ = 0;
    bool rotating_ = true;
};

}  // namespace cb
