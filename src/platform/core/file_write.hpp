#pragma once
// How the game writes its own files: never through a link someone left under the name, and never
// leaving half a file behind.
#include <filesystem>
#include <string>
#include <string_view>

namespace cb {

// Writes BYTES as FILE's whole new content: into a temporary file beside it (a unique name,
// created exclusively), synced, then renamed over FILE. FILE is then the old or the new content,
// never a part, and a link at FILE is replaced, not written through. False with the reason in
// `error` (the temporary file removed) when any step fails.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// Writes all of BYTES to FD; false with errno set when the disk refused any.
bool writeAll(int fd, std::string_view bytes);

}  // namespace cb
