#pragma once
// A soldier of level 8, replaced by his figure at "MS8_Soldier_1", once.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class MS8_Soldier1 : public Component {
    CB_CLASS(MS8_Soldier1)
    Handle<SceneObject> soldier;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
