/*
 * Checks the length, then parses with exceptions off and a callback that watches nesting; each
 * refusal comes back as a discarded value.
 */
#include "platform/core/bounded_json.hpp"

#include <fmt/format.h>

namespace cb {

nlohmann::json parseBoundedJson(std::string_view text, std::size_t maxBytes, int maxDepth, std::string& error) {
    error.clear();
    if (text.size() > maxBytes) {
        error = fmt::format("larger than {} bytes", maxBytes);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    bool tooDeep = false;
    auto depthGuard = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        using E = nlohmann::json::parse_event_t;
        // Depth counts the containers already open, so with maxDepth 2 the text [[1]] passes at
        // depths 0 and 1, and a third bracket sets the flag.
        if ((event == E::object_start || event == E::array_start) && depth >= maxDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), depthGuard, false);
    if (tooDeep) {
        error = fmt::format("nested deeper than {} levels", maxDepth);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    if (j.is_discarded()) error = "not valid JSON";
    return j;
}

}  // namespace cb
