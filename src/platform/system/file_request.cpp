/*
 * Loads a whole file on a detached thread and publishes either its bytes or an error message. The
 * constructor turns the location into a path, checks it against the optional folder and starts the
 * reader; a rejected location finishes the request at once, without a thread. Request and reader
 * share one State, and the accessors return empty values until its done flag is set. A
 * process-wide count of running reads lets settleAll wait for them together.
 */
#include "platform/system/file_request.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <fmt/format.h>

namespace cb {

// Owned jointly by the request and its reader. error and bytes are plain members, so they are
// written before done is set and read only after done is seen true.
struct FileRequest::State {
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    std::string error;
    std::vector<std::uint8_t> bytes;
    std::mutex mutex;
    std::condition_variable finished;

    void read(const std::filesystem::path& path);
    void finish(std::string failure) {
        {
            // Setting done under the mutex keeps a waiter from testing it, missing the
            // notification and then sleeping. The release store pairs with the acquire load in
            // done(), so a thread polling without the lock also sees error and bytes.
            std::lock_guard lock(mutex);
            error = std::move(failure);
            done.store(true, std::memory_order_release);
        }
        finished.notify_all();
    }
};

namespace {
// The accessors return references, so an unfinished request needs an empty object that outlives
// the call.
const std::string kNoError;

// Reads still running, process-wide. Never freed: detached readers may outlive main's statics.
struct InFlight {
    std::mutex mutex;
    std::condition_variable idle;
    int count = 0;
};
InFlight& inFlight() {
    static InFlight* f = new InFlight;
    return *f;
}
void readEnded() {
    InFlight& f = inFlight();
    {
        std::lock_guard lock(f.mutex);
        --f.count;
    }
    f.idle.notify_all();
}
const std::vector<std::uint8_t> kNoBytes;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void FileRequest::State::read(const std::filesystem::path& path) {
    State& state = *this;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return state.finish(fmt::format("{}: no such file", path.string()));
    if (!std::filesystem::is_regular_file(status)) return state.finish(fmt::format("{}: not a file", path.string()));
    // A failed size query is not fatal: it skips the early limit and the reservation, and the loop
    // still enforces the limit on the bytes it reads.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > FileRequest::kMaxBytes) return state.finish(fmt::format("{}: too large ({} bytes)", path.string(), size));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return state.finish(fmt::format("{}: {}", path.string(), std::strerror(errno)));
    std::vector<std::uint8_t> out;
    if (!ec) out.reserve(static_cast<std::size_t>(size));
    std::uint8_t chunk[64 * 1024];
    std::string failure;
    // The size is tested again after each chunk because the file may grow while it is read. A
    // chunk shorter than 64 KiB means the end or an error, which ferror tells apart. Abandonment
    // is noticed between chunks.
    while (!state.abandoned.load(std::memory_order_relaxed)) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        out.insert(out.end(), chunk, chunk + n);
        if (out.size() > FileRequest::kMaxBytes) { failure = fmt::format("{}: too large", path.string()); break; }
        if (n < sizeof chunk) {
            if (std::ferror(f)) failure = fmt::format("{}: read failed", path.string());
            break;
        }
    }
    std::fclose(f);
    // The bytes must be in place before finish sets done. After a failure they stay empty, even if
    // part of the file was read.
    if (failure.empty()) state.bytes = std::move(out);
    state.finish(std::move(failure));
}

std::optional<std::filesystem::path> FileRequest::pathOf(std::string_view location, std::string& error) {
    error.clear();
    if (location.empty()) {
        error = "empty location";
        return std::nullopt;
    }
    constexpr std::string_view kScheme = "file://";
    // Text without "://" is a plain path and is not percent-decoded: "a%20b" names a file with
    // those five characters. The scheme match is case-sensitive.
    if (location.substr(0, kScheme.size()) != kScheme) {
        if (location.find("://") != std::string_view::npos) {
            error = fmt::format("{}: only files can be read", location);
            return std::nullopt;
        }
        return std::filesystem::path(location);
    }
    std::string_view rest = location.substr(kScheme.size());
    if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') {
        error = fmt::format("{}: a file address needs an absolute path on this machine", location);
        return std::nullopt;
    }
    std::string decoded;
    decoded.reserve(rest.size());
    for (std::size_t k = 0; k < rest.size(); ++k) {
        if (rest[k] != '%') { decoded += rest[k]; continue; }
        // Both digits must exist: in "/a%20" k is 2 and 4 < 5, giving 2 * 16 + 0 = 32, a space. In
        // "/a%2" 4 < 4 fails, so the escape is bad.
        const int hi = k + 2 < rest.size() ? hexDigit(rest[k + 1]) : -1;
        const int lo = k + 2 < rest.size() ? hexDigit(rest[k + 2]) : -1;
        // %00 would cut the path short.
        if (hi < 0 || lo < 0 || hi * 16 + lo == 0) {
            error = fmt::format("{}: bad percent escape", location);
            return std::nullopt;
        }
        decoded += static_cast<char>(hi * 16 + lo);
        k += 2;
    }
    return std::filesystem::path(decoded);
}

// Works byte by byte, so a UTF-8 character of two bytes such as C3 A9 becomes "%C3%A9", and "%"
// itself becomes "%25".
std::string escapeForFileAddress(std::string_view path) {
    static constexpr std::string_view kPlain = "-._~/!$&'()*+,;=:@";
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kPlain.find(c) != std::string_view::npos)
            out += c;
        else
            out += fmt::format("%{:02X}", u);
    }
    return out;
}

FileRequest::FileRequest(std::string location, std::filesystem::path within)
    : location_(std::move(location)), state_(std::make_shared<State>()) {
    std::string failure;
    auto path = pathOf(location_, failure);
    if (path && !within.empty()) {
        // Both sides are normalized, then compared by path element. Within /data, "/data/a/../b"
        // gives "b" and passes, while "/data/../etc" gives "../etc" and is refused. An empty
        // result means no relative form exists, as for a relative location against an absolute
        // folder.
        const auto root = within.lexically_normal();
        const auto rel = path->lexically_normal().lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") {
            failure = fmt::format("{}: outside {}", location_, within.string());
            path.reset();
        }
    }
    if (!path) {
        state_->finish(std::move(failure));
        return;
    }
    {
        // Counted before the thread starts, so a settleAll right after construction cannot miss
        // this read.
        std::lock_guard lock(inFlight().mutex);
        ++inFlight().count;
    }
    try {
        // The thread holds its own path and a share of the State, and uses nothing of this object.
        // readEnded comes after read, so a read no longer counted has already set done.
        std::thread([state = state_, p = std::move(*path)] {
            state->read(p);
            readEnded();
        }).detach();
    } catch (const std::exception& e) {
        // The count was raised before the attempt, so it must be lowered here or settleAll would
        // wait forever.
        readEnded();
        state_->finish(fmt::format("{}: could not start the read: {}", location_, e.what()));
    }
}

void FileRequest::settleAll() {
    InFlight& f = inFlight();
    std::unique_lock lock(f.mutex);
    f.idle.wait(lock, [&] { return f.count == 0; });
}

// Does not wait for the reader, which stops at its next check between chunks.
FileRequest::~FileRequest() { state_->abandoned.store(true, std::memory_order_relaxed); }

bool FileRequest::done() const { return state_->done.load(std::memory_order_acquire); }

const std::string& FileRequest::error() const { return done() ? state_->error : kNoError; }

const std::vector<std::uint8_t>& FileRequest::bytes() const { return done() ? state_->bytes : kNoBytes; }

// The view points into the State's bytes without copying, so it must not outlive the request.
std::string_view FileRequest::text() const {
    const auto& b = bytes();
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Returns at once when the read has already ended, and false if the timeout passes first.
bool FileRequest::wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->finished.wait_for(lock, timeout, [&] { return state_->done.load(std::memory_order_acquire); });
}

}  // namespace cb
