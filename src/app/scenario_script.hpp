#pragma once
// Scenario script lines: tokens, literal values and target paths.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.hpp"

namespace cb::app::scenario {

struct Token {
    std::string text;     // quotes removed when `quoted`
    bool quoted = false;  // the whole token was one "..." text
};

// Splits a line at blanks; "..." is one token (\" and \\ escape), (x, y, z) may hold blanks, and a
// token starting with # ends the line. Returns nothing with `error` set for a broken line.
std::optional<std::vector<Token>> tokenize(std::string_view line, std::string& error);

// A plain decimal: -12, 0.5, 3.  Ints have no point.
std::optional<Value> parseNumber(std::string_view text);
std::optional<glm::vec3> parseVector(std::string_view text);
// (x, y) or (x, y, z): a 2-vector or a vector value.
std::optional<Value> parseVectorValue(std::string_view text);
// Removes the quoting of "..." parts inside a raw token (tag="Main Gate").
std::string unquote(std::string_view raw);

struct PathStep {
    std::string name;
    std::optional<std::size_t> index;  // NAME[k]
};

struct Path {
    bool fromObject = false;  // @a/b/c
    std::string root;         // class name, or the object path
    std::size_t k = 0;        // Type#k
    std::vector<PathStep> steps;
    std::string text;         // as written, for messages
};

// True when a token reads as a target: '@' or a registered class name before any '.', '#' or '['.
bool startsWithTarget(const Token& token);
std::optional<Path> parsePath(std::string_view text, std::string& error);

}  // namespace cb::app::scenario
