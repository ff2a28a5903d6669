#pragma once
// Entry points that take arbitrary bytes into the game's readers of outside input. The same
// functions run under libFuzzer (scripts/fuzz) and in the replay driver the normal test run uses,
// so a kept crash input replays through exactly the code it crashed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cbfuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string_view name;
    Entry run;
};

// Quiets the log's echo and picks a scratch folder; call once before any entry.
void setUp();
std::span<const Target> targets();
Entry find(std::string_view name);  // nullptr when no target has that name

}  // namespace cbfuzz
