#pragma once
// Reads a file in the background. The game starts a request and polls it once per frame.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

// PATH with every byte that a file address may not carry as it is percent-escaped ('%' above all),
// so that FileRequest reads back exactly PATH from "file://" + the result.
std::string escapeForFileAddress(std::string_view path);

class FileRequest {
public:
    // `location` is a path or a file:// address (percent escapes decoded). With `within` set, a
    // location outside that folder is refused. Never throws: every failure becomes error().
    explicit FileRequest(std::string location, std::filesystem::path within = {});
    // Safe while the read is still running: the reader finishes on state it shares.
    ~FileRequest();
    FileRequest(const FileRequest&) = delete;
    FileRequest& operator=(const FileRequest&) = delete;

    const std::string& location() const { return location_; }
    bool done() const;
    // Empty while running or when the read went well.
    const std::string& error() const;
    const std::vector<std::uint8_t>& bytes() const;
    std::string_view text() const;

    // Blocks up to `timeout` for the read to end; for tools and tests, never for game code.
    bool wait(std::chrono::milliseconds timeout) const;
    // Blocks until every read started so far has ended. Headless runners call it after each
    // frame, so a run at a fixed frame duration repeats exactly.
    static void settleAll();

    // The file path a location names, or nothing with `error` set.
    static std::optional<std::filesystem::path> pathOf(std::string_view location, std::string& error);

    // Larger files are refused rather than read into memory.
    static constexpr std::uintmax_t kMaxBytes = 256u << 20;

private:
    struct State;
    std::string location_;
    std::shared_ptr<State> state_;
};

}  // namespace cb
