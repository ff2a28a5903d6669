#include "app/scenario_compare.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/scenario_path.hpp"

namespace cb::app::scenario {

namespace {

bool looseEqual(double a, double b) {
    const double diff = std::fabs(a - b);
    // The absolute bound rules up to a magnitude of 100, the relative one above it: 1000 and
    // 1000.0005 are equal (0.0005 against 0.001), 1 and 1.0005 are not.
    return diff <= 1e-4 || diff <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

bool isEmptyRef(const Value& v) { return v.kind == ValueKind::None || (v.kind == ValueKind::Ref && !Entity::find(v.ref)); }

// The written number converted to the found value's own type, compared exactly.
bool exactNumber(const Value& found, const Value& expected) {
    const double e = expected.number();
    switch (found.kind) {
    // A number past the found type's range cannot equal it, and converting it would be undefined.
    case ValueKind::Float:
        return std::fabs(e) <= std::numeric_limits<float>::max() && static_cast<float>(found.f) == static_cast<float>(e);
    case ValueKind::Double: return found.f == e;
    default:
        // A written 3.0 can equal the integer 3, while 3.5 fails the floor test.
        if (expected.kind == ValueKind::Float || expected.kind == ValueKind::Double)
            return std::floor(e) == e && e >= -0x1p63 && e < 0x1p63 && static_cast<std::int64_t>(e) == found.i;
        return expected.i == found.i;
    }
}

bool sameRef(const Value& found, const Value& expected) {
    if (isEmptyRef(found) || isEmptyRef(expected)) return isEmptyRef(found) && isEmptyRef(expected);
    if (found.kind != ValueKind::Ref || expected.kind != ValueKind::Ref) return false;
    if (found.ref == expected.ref) return true;
    // An object and its transform stand for each other and for any of its components; two
    // different components of one object stay different.
    Entity *a = Entity::find(found.ref), *b = Entity::find(expected.ref);
    const auto standsForObject = [](Entity* e) { return dynamic_cast<SceneObject*>(e) || dynamic_cast<Transform*>(e); };
    return (standsForObject(a) || standsForObject(b)) && objectOf(a) == objectOf(b);
}

}  // namespace

bool same(const Value& found, const Value& expected, const Token& written, bool exact) {
    if (found.kind == ValueKind::Ref || found.kind == ValueKind::None || expected.kind == ValueKind::None ||
        expected.kind == ValueKind::Ref)
        return sameRef(found, expected);
    switch (found.kind) {
    case ValueKind::Bool: return expected.kind == ValueKind::Bool && found.b == expected.b;
    case ValueKind::Int:
    case ValueKind::Float:
    case ValueKind::Double:
        if (!expected.isNumber()) return false;
        // Two whole numbers have no rounding to forgive: a count of 1000000 is not 1000001.
        if (exact || (found.kind == ValueKind::Int && expected.kind == ValueKind::Int)) return exactNumber(found, expected);
        return looseEqual(found.number(), expected.number());
    case ValueKind::Enum:
        if (expected.kind == ValueKind::Text || expected.kind == ValueKind::Enum) return found.s == expected.s;
        return expected.kind == ValueKind::Int && expected.i == found.i;
    case ValueKind::Text:
        if (expected.kind == ValueKind::Text) return found.s == expected.s;
        // A bare 42 arrives as a number, so its spelling is compared with the found text.
        return !written.quoted && found.s == written.text;
    case ValueKind::Vec2:
    case ValueKind::Vec3:
        if (expected.kind != found.kind) return false;
        for (int k = 0; k < 3; ++k)
            if (exact ? found.v[k] != expected.v[k] : !looseEqual(found.v[k], expected.v[k])) return false;
        return true;
    // Lists are compared through their printed form, so a script writes the whole list as one
    // text.
    case ValueKind::List: return found.toString() == (expected.kind == ValueKind::Text ? expected.s : expected.toString());
    default: return false;
    }
}

}  // namespace cb::app::scenario
