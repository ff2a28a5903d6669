#pragma once
// Straightens an object named "prison" that passes through its trigger (by name, not tag).
#include "platform/core/component.hpp"

namespace cb::game {

class reSize : public Component {
    CB_CLASS(reSize)
    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
