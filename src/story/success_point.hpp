#pragma once
// The submarine level's goal: contact with "Level3" wins the level, on every contact.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class successPoint : public Component {
    CB_CLASS(successPoint)
    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
