/*
 * Construction gives an entity a slot and its current generation; destruction frees the slot, and
 * freed slots are reused before the table grows. A handle stores that pair. Entity::find checks it
 * against the table through the two globals, so a stale handle reads null even after its slot has
 * a new owner.
 */
#include "platform/core/entity.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/core/reflection.hpp"

namespace cb {

namespace detail {
constinit const EntitySlot* entitySlots = nullptr;
// Zero until the first entity exists, so an earlier find returns null without touching the null
// table.
constinit std::uint32_t entitySlotCount = 0;
}  // namespace detail

namespace {
// Process-wide slot table, so handles held in statics stay checkable across scene loads.
using Slot = detail::EntitySlot;
struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
    std::vector<std::uint32_t> freeList;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

Entity::Entity() {
    auto& r = registry();
    std::uint32_t index;
    if (!r.freeList.empty()) {
        index = r.freeList.back();
        r.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(r.slots.size());
        r.slots.push_back({});
        // push_back may have moved the storage, so find needs the new address.
        detail::entitySlots = r.slots.data();
        detail::entitySlotCount = static_cast<std::uint32_t>(r.slots.size());
    }
    r.slots[index].ptr = this;
    id_ = {index, r.slots[index].generation};
}

Entity::~Entity() {
    auto& r = registry();
    auto& slot = r.slots[id_.index];
    slot.ptr = nullptr;
    // A handle {5, 1} stops matching once slot 5 reaches generation 2.
    ++slot.generation;  // every handle to this entity now reads empty
    r.freeList.push_back(id_.index);
}

const TypeInfo& Entity::staticType() {
    static const TypeInfo& info = TypeBuilder<Entity>::build("Entity", nullptr, [](TypeBuilder<Entity>&) {});
    return info;
}

const TypeInfo& Entity::type() const { return staticType(); }

std::string Entity::describe() const { return type().name(); }

std::string demangle(const char* name) {
    int status = 0;
    // The demangled buffer comes from malloc, hence std::free.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace cb
