/*
 * Keeps one process-wide table of type descriptions by class name and answers lookups by name from
 * it. registerType fills the table and takes ownership, so the references and pointers handed out
 * lead into objects the table holds. Field and operation searches start at the class itself and
 * follow base_ upwards, so a derived entry hides a base entry of the same name.
 */
#include "platform/core/reflection.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace cb {

namespace {
// Built on first use, so a registration that runs during static initialization of another file
// still finds a constructed table.
std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> t;
    return t;
}
}  // namespace

const char* kindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::None: return "nothing";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::Double: return "double";
    case ValueKind::Text: return "text";
    case ValueKind::Vec2: return "2-vector";
    case ValueKind::Vec3: return "vector";
    case ValueKind::Ref: return "reference";
    case ValueKind::Enum: return "enumeration";
    case ValueKind::List: return "list";
    }
    return "?";
}

std::string Value::toString() const {
    switch (kind) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return b ? "true" : "false";
    case ValueKind::Int: return std::to_string(i);
    // Narrowed to float so the shortest text comes out: 0.1f widened to double would print as
    // 0.10000000149011612.
    case ValueKind::Float: return fmt::format("{}", static_cast<float>(f));
    case ValueKind::Double: return fmt::format("{}", f);
    case ValueKind::Text: return "\"" + s + "\"";
    case ValueKind::Vec2: return fmt::format("({},{})", v.x, v.y);
    case ValueKind::Vec3: return fmt::format("({},{},{})", v.x, v.y, v.z);
    case ValueKind::Enum: return s;
    case ValueKind::Ref: {
        Entity* e = Entity::find(ref);
        return e ? e->describe() : "none";
    }
    case ValueKind::List: {
        std::string out = "[";
        for (std::size_t k = 0; k < list.size(); ++k) out += (k ? ", " : "") + list[k].toString();
        return out + "]";
    }
    }
    return "?";
}

const FieldInfo* TypeInfo::field(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const FieldInfo& f : t->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

// Overloads differ by parameter count alone; with two of equal name and count in one class, the
// first listed wins.
const OperationInfo* TypeInfo::operation(std::string_view name, std::size_t arity) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const OperationInfo& o : t->operations_)
            if (o.name == name && o.params.size() == arity) return &o;
    return nullptr;
}

// A single map lookup without the walk through base_: an inherited operation is found only if
// noArgOps_ itself holds it.
const OperationInfo* TypeInfo::noArgOperation(std::string_view name) const {
    const auto it = noArgOps_.find(name);
    return it == noArgOps_.end() ? nullptr : it->second;
}

// Nearest class first; base entries stay in even when a derived class has one of the same arity.
std::vector<const OperationInfo*> TypeInfo::operations(std::string_view name) const {
    std::vector<const OperationInfo*> out;
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const OperationInfo& o : t->operations_)
            if (o.name == name) out.push_back(&o);
    return out;
}

const TypeInfo* TypeInfo::byName(std::string_view name) {
    auto& t = types();
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second.get();
}

const TypeInfo& registerType(std::unique_ptr<TypeInfo> info) {
    auto& t = types();
    // Copied before info is moved from, because the failure message below still needs the name.
    std::string name = info->name();
    auto [it, fresh] = t.emplace(name, std::move(info));
    // Two classes under one name would share one table, and by-name calls would then run on the
    // wrong class: a build fault, so it stops every program at start-up, tests included.
    if (!fresh) {
        std::fprintf(stderr, "class name registered twice: %s\n", name.c_str());
        std::abort();
    }
    return *it->second;
}

}  // namespace cb
