#pragma once
// Scenario script lines: tokens, literal values and target paths.
#include <cstddef>
#include <cstdint>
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

// A plain decimal: -12, 0.5, 3.  Ints have no point. Nothing for any other text; nothing with
// `error` set for a plain decimal that a 64-bit integer (or a finite double) cannot hold.
std::optional<Value> parseNumber(std::string_view text, std::string& error);
// (x,y) or (x,y,z) of plain decimals, each within a float's range: a 2-vector or a vector value;
// `error` says which part was out of range.
std::optional<Value> parseVectorValue(std::string_view text, std::string& error);

// The largest count, index or whole number a script may write: the game's integers are 32-bit.
inline constexpr std::int64_t kMaxWhole = 2147483647;
// Empty when `v` fits a field, parameter or argument of kind `want`; else why not. Converting a
// number past the range of its destination is undefined, so it is refused before.
std::string rangeError(ValueKind want, const Value& v);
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
