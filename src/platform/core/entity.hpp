#pragma once
// Entities (scene objects, components, assets) and the generation-checked handles that refer to them.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace cb {

class TypeInfo;

struct EntityId {
    std::uint32_t index = 0;  // 0 is the empty handle
    std::uint32_t generation = 0;
    friend bool operator==(EntityId, EntityId) = default;
};

// Thrown when an empty handle is dereferenced; the hook boundary logs it.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Entity;

namespace detail {
// The process-wide slot table's storage, read by the inlined Entity::find; the table sets both
// again whenever it grows. Slot 0 stays empty.
struct EntitySlot {
    Entity* ptr = nullptr;
    std::uint32_t generation = 1;
};
extern const EntitySlot* entitySlots;
extern std::uint32_t entitySlotCount;
}  // namespace detail

class Entity {
public:
    Entity();
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    EntityId id() const { return id_; }
    static const TypeInfo& staticType();
    virtual const TypeInfo& type() const;
    // Short text for log lines: the class and, for scene things, the object's name.
    virtual std::string describe() const;

    // Inline: every handle read comes through here.
    static Entity* find(EntityId id) {
        if (id.index >= detail::entitySlotCount) return nullptr;
        const detail::EntitySlot& slot = detail::entitySlots[id.index];
        return slot.generation == id.generation ? slot.ptr : nullptr;
    }

private:
    EntityId id_;
};

std::string demangle(const char* name);

template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : id_(p ? static_cast<const Entity*>(p)->id() : EntityId{}) {}
    Handle(T& p) : Handle(&p) {}
    template <class U> requires std::is_base_of_v<T, U> Handle(const Handle<U>& other) : Handle(other.get()) {}

    // The referenced entity, or nullptr once it was destroyed (or never set).
    T* get() const { return static_cast<T*>(Entity::find(id_)); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    T& deref() const {
        if (T* p = get()) return *p;
        throw MissingReference("missing reference: " + demangle(typeid(T).name()) +
                               (id_.index ? " (destroyed)" : " (not set)"));
    }
    void reset() { id_ = {}; }
    EntityId id() const { return id_; }
    static Handle fromId(EntityId id) {
        Handle h;
        if (dynamic_cast<T*>(Entity::find(id))) h.id_ = id;
        return h;
    }
    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    EntityId id_;
};

}  // namespace cb
