/*
 * Turns script text into tokens, literal values and target paths; only startsWithTarget looks
 * beyond the text, asking the type registry for a class name. tokenize comes first and leaves
 * quotes and escapes inside a mixed token, because parsePath needs them to tell a dot inside
 * quotes from a separator; unquote removes them afterwards. parseNumber serves both vector parts
 * and path indexes. From the number and vector parsers, no value and an empty error means the text
 * has another form, while a filled error means a number was out of range, so error has to be empty
 * on entry.
 */
#include "app/scenario_script.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "platform/core/reflection.hpp"

namespace cb::app::scenario {

namespace {
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A k of Type#k or NAME[k]: a whole number from 0 to kMaxWhole.
bool readIndex(std::string_view digits, const char* where, std::string_view path, std::size_t& out, std::string& error) {
    auto n = parseNumber(digits, error);
    const bool whole = n && n->kind == ValueKind::Int && n->i >= 0;
    if (whole && n->i <= kMaxWhole) {
        out = static_cast<std::size_t>(n->i);
        return true;
    }
    // parseNumber fills error only when a decimal is too large to hold, so a filled error still
    // means a number. 2147483648 and 99999999999999999999 get the range message; -3 and abc get
    // the other one.
    if (whole || !error.empty())
        error = fmt::format("{} is out of range in {} (an index runs from 0 to {})", digits, path, kMaxWhole);
    else
        error = fmt::format("expected a whole number {} in {}", where, path);
    return false;
}

// Reads "..." starting at line[k] == '"'; appends the text (or the raw form) to out.
bool readQuoted(std::string_view line, std::size_t& k, std::string& out, bool keepQuotes) {
    if (keepQuotes) out += '"';
    for (++k; k < line.size(); ++k) {
        const char c = line[k];
        // Only an escaped quote or backslash is an escape here; any other backslash stays as text.
        // Testing this before the closing quote is what lets an escaped quote remain inside.
        if (c == '\\' && k + 1 < line.size() && (line[k + 1] == '"' || line[k + 1] == '\\')) {
            if (keepQuotes) out += '\\';
            out += line[++k];
        } else if (c == '"') {
            if (keepQuotes) out += '"';
            ++k;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}
}  // namespace

std::optional<std::vector<Token>> tokenize(std::string_view line, std::string& error) {
    std::vector<Token> out;
    std::size_t k = 0;
    while (true) {
        while (k < line.size() && blank(line[k])) ++k;
        // '#' is tested only where a token would start, so Gate#2 keeps its index while a separate
        // #2 ends the line. A blank line gives an empty list, not a failure.
        if (k >= line.size() || line[k] == '#') return out;
        Token t;
        if (line[k] == '"') {
            t.quoted = true;
            if (!readQuoted(line, k, t.text, false)) {
                error = "a quoted text is not closed";
                return std::nullopt;
            }
            // Refusing "a"b keeps `quoted` true only for tokens that are one whole text.
            if (k < line.size() && !blank(line[k])) {
                error = "a quoted text must be followed by a blank";
                return std::nullopt;
            }
            out.push_back(std::move(t));
            continue;
        }
        while (k < line.size() && !blank(line[k])) {
            if (line[k] == '"') {
                // The quotes stay in: tag="Main Gate" becomes one raw token, and the blank inside
                // does not split it.
                if (!readQuoted(line, k, t.text, true)) {
                    error = "a quoted text is not closed";
                    return std::nullopt;
                }
            } else if (line[k] == '(') {
                // Everything up to the first ')' is copied as it stands, so (1, 2, 3) remains one
                // token. Parentheses do not nest.
                const std::size_t close = line.find(')', k);
                if (close == std::string_view::npos) {
                    error = "a '(' is not closed";
                    return std::nullopt;
                }
                t.text.append(line.substr(k, close + 1 - k));
                k = close + 1;
            } else {
                t.text += line[k++];
            }
        }
        out.push_back(std::move(t));
    }
}

std::optional<Value> parseNumber(std::string_view text, std::string& error) {
    std::size_t k = 0;
    if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
    std::size_t digits = 0, point = 0;
    // This scan settles the form before any conversion: digits and at most one point after the
    // optional sign. It keeps exponents, hex, inf and nan away from strtod, which would accept
    // them.
    for (std::size_t j = k; j < text.size(); ++j) {
        if (std::isdigit(static_cast<unsigned char>(text[j])))
            ++digits;
        else if (text[j] == '.' && ++point == 1)
            continue;
        else
            return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    // from_chars takes a leading minus but no plus, so the plus is dropped. text[0] exists because
    // at least one digit was counted.
    const std::string s(text[0] == '+' ? text.substr(1) : text);
    if (point == 0) {
        std::int64_t i = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
        if (ec == std::errc::result_out_of_range) error = std::string(text) + " is out of range";
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return Value::ofInt(i);
    }
    const double d = std::strtod(s.c_str(), nullptr);
    // strtod answers overflow with an infinity, which becomes an error here.
    if (!std::isfinite(d)) {
        error = std::string(text) + " is out of range";
        return std::nullopt;
    }
    return Value::ofDouble(d);
}

std::optional<Value> parseVectorValue(std::string_view text, std::string& error) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    glm::vec3 v(0.0f);
    int axes = 0;
    // axes rises after the last part too: (1, 2) ends with 2. A fourth part is refused before v[3]
    // could be written, and (5) ends with 1 and reaches the final return.
    for (bool more = true; more; ++axes) {
        if (axes == 3) return std::nullopt;
        const std::size_t comma = text.find(',');
        more = comma != std::string_view::npos;
        std::string_view part = text.substr(0, comma);
        while (!part.empty() && blank(part.front())) part.remove_prefix(1);
        while (!part.empty() && blank(part.back())) part.remove_suffix(1);
        auto n = parseNumber(part, error);
        if (!n) return std::nullopt;
        // Has to come before the cast to float below. The assignment also leaves error empty when
        // the part fits.
        if (error = rangeError(ValueKind::Float, *n); !error.empty()) {
            error += " in a vector";
            return std::nullopt;
        }
        v[axes] = static_cast<float>(n->number());
        text = more ? text.substr(comma + 1) : std::string_view();
    }
    if (axes == 2) return Value::ofVec2(glm::vec2(v));
    if (axes == 3) return Value::ofVec3(v);
    return std::nullopt;
}

std::string rangeError(ValueKind want, const Value& v) {
    // Only magnitude is judged here, so a value that is no number gets the empty answer.
    if (!v.isNumber()) return {};
    switch (want) {
    case ValueKind::Int:
    case ValueKind::Enum:
        if (v.kind == ValueKind::Int && (v.i < -kMaxWhole - 1 || v.i > kMaxWhole))
            return fmt::format("{} is out of range for a 32-bit whole number", v.i);
        break;
    case ValueKind::Float:
        // Written as a negated <= so that NaN, for which <= is false, is refused too.
        if (!(std::fabs(v.number()) <= std::numeric_limits<float>::max()))
            return fmt::format("{} is out of range for a float", v.toString());
        break;
    default: break;
    }
    return {};
}

std::string unquote(std::string_view raw) {
    std::string out;
    bool inside = false;
    // Quotes flip the state and are dropped; a backslash outside them is ordinary text. "Main
    // Gate"/Door yields Main Gate/Door.
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] == '"') {
            inside = !inside;
        } else if (inside && raw[k] == '\\' && k + 1 < raw.size()) {
            out += raw[++k];
        } else {
            out += raw[k];
        }
    }
    return out;
}

bool startsWithTarget(const Token& token) {
    // A quoted token is literal text even when it spells a class name.
    if (token.quoted || token.text.empty()) return false;
    if (token.text.front() == '@') return true;
    const std::size_t end = token.text.find_first_of(".#[");
    // Gate#1.open looks up Gate. Without a separator, end is npos and the whole text is looked up.
    return TypeInfo::byName(std::string_view(token.text).substr(0, end)) != nullptr;
}

std::optional<Path> parsePath(std::string_view text, std::string& error) {
    Path p;
    p.text = unquote(text);
    std::size_t k = 0;
    if (!text.empty() && text.front() == '@') {
        p.fromObject = true;
        // The object path runs to the first '.' outside quotes.
        bool inside = false;
        // @"a.b"/c.open gives the root a.b/c and leaves open as a step. Without such a dot, k
        // stops at text.size().
        for (k = 1; k < text.size(); ++k) {
            if (text[k] == '"') inside = !inside;
            else if (text[k] == '.' && !inside) break;
        }
        p.root = unquote(text.substr(1, k - 1));
        if (p.root.empty()) {
            error = "an object path after '@' is empty";
            return std::nullopt;
        }
    } else {
        k = text.find('.');
        std::string_view head = text.substr(0, k);
        if (const std::size_t hash = head.find('#'); hash != std::string_view::npos) {
            if (!readIndex(head.substr(hash + 1), "after '#'", text, p.k, error)) return std::nullopt;
            head = head.substr(0, hash);
        }
        if (head.empty()) {
            error = "a target needs a class name or '@'";
            return std::nullopt;
        }
        p.root = std::string(head);
    }
    // No dot means no steps, and the path names the target itself. A trailing dot goes on and
    // fails below as an empty name.
    if (k == std::string_view::npos || k >= text.size()) return p;
    std::string_view rest = text.substr(k + 1);
    while (true) {
        const std::size_t dot = rest.find('.');
        std::string_view part = rest.substr(0, dot);
        PathStep step;
        // items[2] becomes the name items with index 2. For items[0][1], readIndex receives 0][1
        // and refuses it, so a step carries at most one index.
        if (const std::size_t open = part.find('['); open != std::string_view::npos) {
            std::size_t k = 0;
            if (part.back() != ']') {
                error = "expected NAME[k] with a whole number k in " + std::string(text);
                return std::nullopt;
            }
            if (!readIndex(part.substr(open + 1, part.size() - open - 2), "as k of NAME[k]", text, k, error)) return std::nullopt;
            step.index = k;
            part = part.substr(0, open);
        }
        // Tested after the index is cut off, so [0] without a name is caught as well as two dots
        // in a row.
        if (part.empty()) {
            error = "an empty name in " + std::string(text);
            return std::nullopt;
        }
        step.name = std::string(part);
        p.steps.push_back(std::move(step));
        if (dot == std::string_view::npos) return p;
        rest = rest.substr(dot + 1);
    }
}

}  // namespace cb::app::scenario
