#include "platform/core/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>

namespace cb {

namespace fs = std::filesystem;

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool replaceFile(const fs::path& file, std::string_view bytes, std::string& error) {
    std::string temp = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // O_EXCL: never an existing file or link
    if (fd < 0) {
        error = "cannot create a temporary file beside it: " + std::string(std::strerror(errno));
        return false;
    }
    auto fail = [&](const char* step) {
        error = std::string(step) + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    };
    // mkostemp makes it 0600; the game's files are the player's to read as any other.
    if (::fchmod(fd, 0644) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return fail("cannot write it");
    }
    if (::close(fd) != 0) return fail("cannot write it");
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail("cannot put it in place");
    // The rename itself reaches the disk only with its folder.
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return true;
}

}  // namespace cb
