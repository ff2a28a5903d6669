#pragma once
// Classes made only of static members (the analytics log) have no instance to look up. Each can
// register one stand-in entity whose field and operation table forwards to the statics, so
// by-name tools (today the scenario runner) reach the class by its name.
#include <string_view>

#include "platform/core/reflection.hpp"

namespace cb {

void registerStaticClass(Entity& standIn);
// The stand-in registered for the class of that name, or nullptr.
Entity* findStaticClass(std::string_view className);

// The stand-in of T, made and registered on first use: call it from T's CB_REGISTER file, e.g.
//   [[maybe_unused]] static auto& standIn = cb::staticClassStandIn<CustomAnalytics>();
template <class T> T& staticClassStandIn() {
    static T standIn;
    static const bool registered = (registerStaticClass(standIn), true);
    (void)registered;
    return standIn;
}

}  // namespace cb
