#include "platform/core/rotating_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "platform/core/file_write.hpp"

namespace cb {

std::string RotatingFile::openFd(int extraFlags) {
    // Non-blocking, so a FIFO at the name fails the check below instead of hanging the open.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | extraFlags, 0644);
    if (fd_ < 0) {
        const int err = errno;
        // O_NOFOLLOW refuses a link with ELOOP; a FIFO without a reader with ENXIO.
        if (err == ELOOP || err == ENXIO) return "not a regular file";
        return fmt::format("cannot be opened for writing: {}", std::strerror(err));
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return "not a regular file";
    }
    ::fcntl(fd_, F_SETFL, O_WRONLY | O_APPEND);  // blocking again for the writes
    size_ = static_cast<std::uintmax_t>(st.st_size);
    return {};
}

std::string RotatingFile::open(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    close();
    path_ = path;
    maxBytes_ = maxBytes;
    rotating_ = true;
    struct stat st {};
    // Checked before opening: a folder or a device is left alone, not even opened.
    if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
    return openFd(0);
}

void RotatingFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RotatingFile::append(std::string_view bytes) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const bool ok = writeAll(fd_, bytes);
    size_ += bytes.size();
    return ok;
}

std::string RotatingFile::rotateIfNeeded() {
    if (fd_ < 0 || size_ < maxBytes_ || !rotating_) return {};
    // Keep one older file: never more than about twice maxBytes on disk.
    const auto older = std::filesystem::path(path_) += ".1";
    std::error_code ec;
    std::filesystem::rename(path_, older, ec);
    if (ec) {
        // Starting afresh now would throw away the only copy: keep appending, past the cap.
        rotating_ = false;
        return fmt::format("cannot move {} to {} ({}); keeping it whole and growing this session", path_.string(),
                           older.string(), ec.message());
    }
    close();
    // A new file only: anything put at the name since the rename is not written into.
    if (std::string why = openFd(O_EXCL); !why.empty()) return fmt::format("cannot start {} afresh: {}", path_.string(), why);
    return {};
}

}  // namespace cb
