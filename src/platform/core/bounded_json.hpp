#pragma once
// JSON read from a file a player or a stranger can edit: refused before parsing when it is larger
// than its kind ever needs, and while parsing once it nests deeper, so neither costs memory.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cb {

// The parsed value, or a discarded one with `error` saying why ("larger than N bytes", "nested
// deeper than N levels", "not valid JSON").
nlohmann::json parseBoundedJson(std::string_view text, std::size_t maxBytes, int maxDepth, std::string& error);

}  // namespace cb
