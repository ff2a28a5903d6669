#pragma once
// Scene references that the code does not test: a missing one throws, and the hook boundary logs it.
#include <string>

#include "platform/core/entity.hpp"

namespace cb {

template <class T> T& need(T* p, const char* what) {
    if (!p) throw MissingReference(std::string("missing reference: ") + what);
    return *p;
}

// List entries the scene must supply; an index outside the list is a missing reference too.
template <class V> auto& entry(V& list, long long k, const char* what) {
    if (k < 0 || static_cast<std::size_t>(k) >= list.size())
        throw MissingReference(std::string("missing reference: ") + what + "[" + std::to_string(k) + "]");
    return list[static_cast<std::size_t>(k)];
}

}  // namespace cb
