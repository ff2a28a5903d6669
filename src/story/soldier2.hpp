#pragma once
// A walking soldier who stops at "soldier1" and idles, on every contact.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class soldier2 : public Component {
    CB_CLASS(soldier2)
    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
