#pragma once
// A dynamically typed value for the by-name field and operation tables.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/entity.hpp"

namespace cb {

enum class ValueKind { None, Bool, Int, Float, Double, Text, Vec2, Vec3, Ref, Enum, List };

const char* kindName(ValueKind kind);

struct Value {
    ValueKind kind = ValueKind::None;
    bool b = false;
    std::int64_t i = 0;  // Int, Enum
    double f = 0.0;      // Float, Double
    std::string s;       // Text, Enum name
    glm::vec3 v{0.0f};   // Vec3; Vec2 uses x and y and keeps z at 0
    EntityId ref;
    std::vector<Value> list;

    static Value ofBool(bool x) { Value r; r.kind = ValueKind::Bool; r.b = x; return r; }
    static Value ofInt(std::int64_t x) { Value r; r.kind = ValueKind::Int; r.i = x; return r; }
    static Value ofFloat(float x) { Value r; r.kind = ValueKind::Float; r.f = x; return r; }
    static Value ofDouble(double x) { Value r; r.kind = ValueKind::Double; r.f = x; return r; }
    static Value ofText(std::string x) { Value r; r.kind = ValueKind::Text; r.s = std::move(x); return r; }
    static Value ofVec2(glm::vec2 x) { Value r; r.kind = ValueKind::Vec2; r.v = glm::vec3(x, 0.0f); return r; }
    static Value ofVec3(glm::vec3 x) { Value r; r.kind = ValueKind::Vec3; r.v = x; return r; }
    static Value ofRef(EntityId x) { Value r; r.kind = ValueKind::Ref; r.ref = x; return r; }
    static Value ofEnum(std::int64_t x, std::string name) { Value r; r.kind = ValueKind::Enum; r.i = x; r.s = std::move(name); return r; }

    bool isNumber() const { return kind == ValueKind::Int || kind == ValueKind::Float || kind == ValueKind::Double || kind == ValueKind::Enum; }
    double number() const { return (kind == ValueKind::Float || kind == ValueKind::Double) ? f : kind == ValueKind::Bool ? (b ? 1.0 : 0.0) : static_cast<double>(i); }
    // Readable form for log lines and failed expectations.
    std::string toString() const;
};

}  // namespace cb
