#pragma once
// The boarding trigger of the submarine story, on the walking soldier: a "reset" contact stands
// him upright, and reaching "soldiertrigger2" seats him, opens the submarine door and, 2 seconds
// later, hands the submarine to the player (`storyEnd`).
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class ResetPos : public Component {
    CB_CLASS(ResetPos)
    Handle<SceneObject> soldiersit;
    Handle<SceneObject> submarinDoor;
    Handle<SceneObject> set2;
    Handle<SceneObject> submarin;  // the submarine body

    void storyEnd();

    void onTriggerBegin(const Contact& c) override;
};

// The straightening rule of the "reset" and "prison" contacts: the rotation's first two quaternion
// components, read as Euler degrees (x, y, 0): always within a degree and a half of upright and
// facing world forward.
void standUpright(Transform& t);

}  // namespace cb::game
