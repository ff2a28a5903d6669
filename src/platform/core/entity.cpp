#include "platform/core/entity.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/core/reflection.hpp"

namespace cb {

namespace {
// Process-wide slot table, so handles held in statics stay checkable across scene loads.
struct Slot {
    Entity* ptr = nullptr;
    std::uint32_t generation = 1;
};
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
    }
    r.slots[index].ptr = this;
    id_ = {index, r.slots[index].generation};
}

Entity::~Entity() {
    auto& r = registry();
    auto& slot = r.slots[id_.index];
    slot.ptr = nullptr;
    ++slot.generation;  // every handle to this entity now reads empty
    r.freeList.push_back(id_.index);
}

Entity* Entity::find(EntityId id) {
    if (id.index == 0) return nullptr;
    auto& r = registry();
    if (id.index >= r.slots.size()) return nullptr;
    const Slot& slot = r.slots[id.index];
    return slot.generation == id.generation ? slot.ptr : nullptr;
}

const TypeInfo& Entity::staticType() {
    static const TypeInfo& info = TypeBuilder<Entity>::build("Entity", nullptr, [](TypeBuilder<Entity>&) {});
    return info;
}

const TypeInfo& Entity::type() const { return staticType(); }

std::string Entity::describe() const { return type().name(); }

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace cb
