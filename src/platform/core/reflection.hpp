#pragma once
// Per-class tables of fields and operations by name. Buttons, animation events, delayed calls
// and the scenario runner all find members through these tables (so would an inspector, which
// is planned but not built).
//
// A class declares CB_CLASS(T) in its body and describes itself once in its source file:
//   CB_REGISTER(Missions, cb::Component) {
//       t.field("mission1", &Missions::mission1);
//       t.op("DeActiveUIlable", &Missions::DeActiveUIlable);
//       t.op("StartMissionMessage", static_cast<void (Missions::*)(float, std::string)>(&Missions::StartMissionMessage));
//   }
#include <functional>
#include <map>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "platform/core/entity.hpp"
#include "platform/core/value.hpp"

namespace cb {

class Component;

// The per-step hooks of a component class, as bits: the engine calls each hook only on the live
// components whose class overrides it, so an idle class costs nothing per step.
enum StepHook : unsigned { kFixedStepHook = 1u, kFrameHook = 2u, kAfterFrameHook = 4u, kAllStepHooks = 7u };
// Runs one per-step hook on `count` components of one class, in order, each inside the hook
// boundary and only while live after its first frame. A class's own runner calls its override
// directly: a run of like components costs one indirect call, not one each.
using StepRunner = void (*)(Component* const* run, std::size_t count, StepHook hook);

// Names for the values of an enumeration field: specialise for each enum a component exposes.
template <class E> struct EnumNames {
    static std::vector<std::string> names() { return {}; }
};

template <class T, class = void> struct ValueTraits;

template <> struct ValueTraits<bool> {
    static constexpr ValueKind kind = ValueKind::Bool;
    static Value to(bool x) { return Value::ofBool(x); }
    static bool from(const Value& v, bool& out) {
        if (v.kind != ValueKind::Bool) return false;
        out = v.b;
        return true;
    }
};
template <class I> struct ValueTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr ValueKind kind = ValueKind::Int;
    static Value to(I x) { return Value::ofInt(static_cast<std::int64_t>(x)); }
    static bool from(const Value& v, I& out) {
        if (v.kind != ValueKind::Int && v.kind != ValueKind::Enum) return false;
        out = static_cast<I>(v.i);
        return true;
    }
};
template <> struct ValueTraits<float> {
    static constexpr ValueKind kind = ValueKind::Float;
    static Value to(float x) { return Value::ofFloat(x); }
    static bool from(const Value& v, float& out) {
        if (!v.isNumber()) return false;
        out = static_cast<float>(v.number());
        return true;
    }
};
template <> struct ValueTraits<double> {
    static constexpr ValueKind kind = ValueKind::Double;
    static Value to(double x) { return Value::ofDouble(x); }
    static bool from(const Value& v, double& out) {
        if (!v.isNumber()) return false;
        out = v.number();
        return true;
    }
};
template <> struct ValueTraits<std::string> {
    static constexpr ValueKind kind = ValueKind::Text;
    static Value to(const std::string& x) { return Value::ofText(x); }
    static bool from(const Value& v, std::string& out) {
        if (v.kind != ValueKind::Text) return false;
        out = v.s;
        return true;
    }
};
template <> struct ValueTraits<glm::vec2> {
    static constexpr ValueKind kind = ValueKind::Vec2;
    static Value to(glm::vec2 x) { return Value::ofVec2(x); }
    static bool from(const Value& v, glm::vec2& out) {
        if (v.kind != ValueKind::Vec2) return false;
        out = glm::vec2(v.v);
        return true;
    }
};
template <> struct ValueTraits<glm::vec3> {
    static constexpr ValueKind kind = ValueKind::Vec3;
    static Value to(glm::vec3 x) { return Value::ofVec3(x); }
    static bool from(const Value& v, glm::vec3& out) {
        if (v.kind != ValueKind::Vec3) return false;
        out = v.v;
        return true;
    }
};
template <class U> struct ValueTraits<Handle<U>> {
    static constexpr ValueKind kind = ValueKind::Ref;
    static Value to(const Handle<U>& x) { return Value::ofRef(x.get() ? x.id() : EntityId{}); }
    static bool from(const Value& v, Handle<U>& out) {
        if (v.kind == ValueKind::None) { out.reset(); return true; }
        if (v.kind != ValueKind::Ref) return false;
        out = Handle<U>::fromId(v.ref);
        return v.ref.index == 0 || static_cast<bool>(out);
    }
};
template <class E> struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr ValueKind kind = ValueKind::Enum;
    static Value to(E x) {
        auto names = EnumNames<E>::names();
        auto n = static_cast<std::size_t>(x);
        return Value::ofEnum(static_cast<std::int64_t>(x), n < names.size() ? names[n] : std::to_string(n));
    }
    static bool from(const Value& v, E& out) {
        if (v.kind == ValueKind::Int || v.kind == ValueKind::Enum) { out = static_cast<E>(v.i); return true; }
        if (v.kind == ValueKind::Text) {
            auto names = EnumNames<E>::names();
            for (std::size_t k = 0; k < names.size(); ++k)
                if (names[k] == v.s) { out = static_cast<E>(k); return true; }
        }
        return false;
    }
};

struct FieldInfo {
    std::string name;
    ValueKind kind = ValueKind::None;
    ValueKind elementKind = ValueKind::None;  // for lists
    bool isProperty = false;                  // an accessor rather than a stored field
    std::function<Value(const Entity&)> get;
    // Returns an error text, empty on success. Null for read-only properties.
    std::function<std::string(Entity&, const Value&)> set;
    // Lists only.
    std::function<std::size_t(const Entity&)> size;
    std::function<Value(const Entity&, std::size_t)> getAt;
    std::function<std::string(Entity&, std::size_t, const Value&)> setAt;
};

struct OperationInfo {
    std::string name;
    std::vector<ValueKind> params;
    std::function<void(Entity&, std::span<const Value>)> invoke;
};

class TypeInfo {
public:
    TypeInfo(std::string name, const TypeInfo* base) : name_(std::move(name)), base_(base) {}
    const std::string& name() const { return name_; }
    const TypeInfo* base() const { return base_; }
    bool isA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base_)
            if (t == &other) return true;
        return false;
    }

    // Searches this class, then its bases.
    const FieldInfo* field(std::string_view name) const;
    const OperationInfo* operation(std::string_view name, std::size_t arity) const;
    std::vector<const OperationInfo*> operations(std::string_view name) const;
    const std::vector<FieldInfo>& ownFields() const { return fields_; }
    const std::vector<OperationInfo>& ownOperations() const { return operations_; }

    // A no-argument operation by name, this class first, then its bases: what a delayed call runs.
    // Indexed once when the class registers, so scheduling a call does not walk the tables.
    const OperationInfo* noArgOperation(std::string_view name) const;

    // Orders hooks between classes (lower first); creation order breaks ties.
    int order() const { return order_; }

    // Which per-step hooks the class overrides (StepHook bits); 0 for classes that are no component.
    unsigned stepHooks() const { return stepHooks_; }
    StepRunner stepRunner() const { return stepRunner_; }  // null for classes that are no component
    // The C++ class the table was registered for. An object of a subclass that did not register
    // its own table reports this table, so its hooks cannot be known from it.
    const std::type_info& cppType() const { return *cppType_; }

    static const TypeInfo* byName(std::string_view name);
    template <class T> static const TypeInfo& get() { return T::staticType(); }

private:
    template <class T> friend class TypeBuilder;
    friend const TypeInfo& registerType(std::unique_ptr<TypeInfo>);
    std::string name_;
    const TypeInfo* base_;
    std::vector<FieldInfo> fields_;
    std::vector<OperationInfo> operations_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, const OperationInfo*, NameHash, std::equal_to<>> noArgOps_;
    int order_ = 0;
    unsigned stepHooks_ = 0;
    StepRunner stepRunner_ = nullptr;
    const std::type_info* cppType_ = &typeid(void);
};

const TypeInfo& registerType(std::unique_ptr<TypeInfo> info);

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <class A> A argFrom(const Value& v, std::size_t k) {
    std::decay_t<A> out{};
    if (!ValueTraits<std::decay_t<A>>::from(v, out))
        throw std::invalid_argument(fmt::format("argument {} is {}, expected {}", k + 1, kindName(v.kind),
                                                kindName(ValueTraits<std::decay_t<A>>::kind)));
    return out;
}
}  // namespace detail

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M> TypeBuilder& field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        if constexpr (detail::IsVector<M>::value) {
            using E = typename detail::IsVector<M>::Element;
            f.kind = ValueKind::List;
            f.elementKind = ValueTraits<E>::kind;
            f.get = [member](const Entity& e) {
                Value r;
                r.kind = ValueKind::List;
                for (const E& x : static_cast<const T&>(e).*member) r.list.push_back(ValueTraits<E>::to(x));
                return r;
            };
            f.set = [member](Entity& e, const Value& v) -> std::string {
                if (v.kind != ValueKind::List) return "expected a list";
                M out;
                for (const Value& x : v.list) {
                    E item{};
                    if (!ValueTraits<E>::from(x, item)) return "list element of the wrong kind";
                    out.push_back(std::move(item));
                }
                static_cast<T&>(e).*member = std::move(out);
                return {};
            };
            f.size = [member](const Entity& e) { return (static_cast<const T&>(e).*member).size(); };
            f.getAt = [member](const Entity& e, std::size_t k) {
                const M& list = static_cast<const T&>(e).*member;
                return k < list.size() ? ValueTraits<E>::to(list[k]) : Value{};
            };
            f.setAt = [member](Entity& e, std::size_t k, const Value& v) -> std::string {
                M& list = static_cast<T&>(e).*member;
                if (k >= list.size()) return fmt::format("index {} is outside the list of {}", k, list.size());
                E item{};
                if (!ValueTraits<E>::from(v, item)) return fmt::format("expected {}", kindName(ValueTraits<E>::kind));
                list[k] = std::move(item);
                return {};
            };
        } else {
            f.kind = ValueTraits<M>::kind;
            f.get = [member](const Entity& e) { return ValueTraits<M>::to(static_cast<const T&>(e).*member); };
            f.set = [member](Entity& e, const Value& v) -> std::string {
                M out{};
                if (!ValueTraits<M>::from(v, out)) return fmt::format("expected {}", kindName(ValueTraits<M>::kind));
                static_cast<T&>(e).*member = std::move(out);
                return {};
            };
        }
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    // An accessor pair; pass a null setter for a read-only property.
    template <class G, class S> TypeBuilder& property(std::string name, G getter, S setter) {
        using R = std::decay_t<std::invoke_result_t<G, const T&>>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = ValueTraits<R>::kind;
        f.isProperty = true;
        f.get = [getter](const Entity& e) { return ValueTraits<R>::to(getter(static_cast<const T&>(e))); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            f.set = [setter](Entity& e, const Value& v) -> std::string {
                R out{};
                if (!ValueTraits<R>::from(v, out)) return fmt::format("expected {}", kindName(ValueTraits<R>::kind));
                setter(static_cast<T&>(e), out);
                return {};
            };
        }
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    template <class R, class... A> TypeBuilder& op(std::string name, R (T::*fn)(A...)) {
        OperationInfo o;
        o.name = std::move(name);
        o.params = {ValueTraits<std::decay_t<A>>::kind...};
        o.invoke = [fn](Entity& e, std::span<const Value> args) {
            if (args.size() != sizeof...(A))
                throw std::invalid_argument(fmt::format("takes {} arguments, got {}", sizeof...(A), args.size()));
            invokeWith(static_cast<T&>(e), fn, args, std::index_sequence_for<A...>{});
        };
        info_.operations_.push_back(std::move(o));
        return *this;
    }

    TypeBuilder& order(int value) {
        info_.order_ = value;
        return *this;
    }

    template <class F> static const TypeInfo& build(const char* name, const TypeInfo* base, F describe) {
        auto info = std::make_unique<TypeInfo>(name, base);
        if (base) info->order_ = base->order();
        info->cppType_ = &typeid(T);
        info->stepHooks_ = stepHooksOf();
        if constexpr (std::is_base_of_v<Component, T>) info->stepRunner_ = &TypeBuilder::runStepHook;
        TypeBuilder builder(*info);
        describe(builder);
        // Own operations first, in the order given, then the base's: as operation(name, 0) finds them.
        for (const OperationInfo& o : info->operations_)
            if (o.params.empty()) info->noArgOps_.emplace(o.name, &o);
        if (base)
            for (const auto& [opName, op] : base->noArgOps_) info->noArgOps_.emplace(opName, op);
        return registerType(std::move(info));
    }

private:
    // Defined with Component (component.hpp), which every component's source includes.
    static void runStepHook(Component* const* run, std::size_t count, StepHook hook);

    // A hook the class leaves alone still names Component's own; an override names the class that
    // declares it. Here, as a friend of T, so a protected override is seen too.
    static constexpr unsigned stepHooksOf() {
        if constexpr (std::is_base_of_v<Component, T>) {
            using Plain = void (Component::*)();
            return (std::is_same_v<decltype(&T::onFixedStep), Plain> ? 0u : kFixedStepHook) |
                   (std::is_same_v<decltype(&T::onFrame), Plain> ? 0u : kFrameHook) |
                   (std::is_same_v<decltype(&T::onAfterFrame), Plain> ? 0u : kAfterFrameHook);
        } else {
            return 0u;
        }
    }

    template <class R, class... A, std::size_t... I>
    static void invokeWith(T& self, R (T::*fn)(A...), [[maybe_unused]] std::span<const Value> args,
                           std::index_sequence<I...>) {
        (self.*fn)(detail::argFrom<A>(args[I], I)...);
    }

    TypeInfo& info_;
};

}  // namespace cb

#define CB_CLASS(T)                                                             \
public:                                                                         \
    static const ::cb::TypeInfo& staticType();                                  \
    const ::cb::TypeInfo& type() const override { return staticType(); }        \
                                                                                \
private:                                                                        \
    friend class ::cb::TypeBuilder<T>;                                          \
                                                                                \
public:

#define CB_REGISTER(T, Base)                                                              \
    static void cbDescribe_##T(::cb::TypeBuilder<T>& t);                                  \
    const ::cb::TypeInfo& T::staticType() {                                               \
        static const ::cb::TypeInfo& info =                                               \
            ::cb::TypeBuilder<T>::build(#T, &Base::staticType(), cbDescribe_##T);         \
        return info;                                                                      \
    }                                                                                     \
    [[maybe_unused]] static const ::cb::TypeInfo& cbRegistered_##T = T::staticType();     \
    static void cbDescribe_##T([[maybe_unused]] ::cb::TypeBuilder<T>& t)
