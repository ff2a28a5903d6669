#pragma once
// Turns its object every frame to look at `target`, with the world up as up.
#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

namespace cb::game {

class follow_Target : public Component {
    CB_CLASS(follow_Target)
    Handle<Transform> target;

    void onFrame() override;

private:
    bool warned_ = false;
};

}  // namespace cb::game
