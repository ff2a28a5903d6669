/*
 * Maps class names to borrowed entity pointers, so a registered entity must outlive its lookups;
 * registering a name again replaces the earlier entry.
 */
#include "platform/system/static_class.hpp"

#include <map>
#include <string>

namespace cb {

namespace {
// Built on first use, so static initializers elsewhere can register in any order.
std::map<std::string, Entity*, std::less<>>& standIns() {
    static std::map<std::string, Entity*, std::less<>> m;
    return m;
}
}  // namespace

void registerStaticClass(Entity& standIn) { standIns()[standIn.type().name()] = &standIn; }

Entity* findStaticClass(std::string_view className) {
    auto& m = standIns();
    auto it = m.find(className);
    return it == m.end() ? nullptr : it->second;
}

}  // namespace cb
