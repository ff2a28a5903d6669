#pragma once
// An avatar: the figure rig an animation controller drives. Scenes swap avatars between figures.
#include <string>

#include "platform/core/reflection.hpp"

namespace cb {

class Avatar : public Entity {
    CB_CLASS(Avatar)
    Avatar() = default;
    explicit Avatar(std::string name) : name(std::move(name)) {}
    std::string name;
    std::string describe() const override { return "Avatar '" + name + "'"; }
};

}  // namespace cb
