#pragma once
// How `expect` and `expect-exact` compare a found value with the one a script wrote.
#include "app/scenario_script.hpp"
#include "platform/core/value.hpp"

namespace cb::app::scenario {

// `written` is the token the expected value came from: a bare word also matches a text as written.
// Loose numbers are equal within 1e-4 (or 1e-6 of the larger magnitude), but an integer against a
// written integer always compares exactly; exact ones are compared in the found value's own type.
bool same(const Value& found, const Value& expected, const Token& written, bool exact);

}  // namespace cb::app::scenario
