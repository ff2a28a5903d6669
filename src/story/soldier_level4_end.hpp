#pragma once
// The gate soldier of the jeep levels' closing: his clip opens the gate (`RRDoor`), then lets him
// idle and starts the prisoner (`stopAnim`), who stands on his marker half a second later.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class SoldierLevel4_End : public Component {
    CB_CLASS(SoldierLevel4_End)
    Handle<SceneObject> RR_Door;
    Handle<SceneObject> prison;
    Handle<Transform> prisonPosition;

    void RRDoor();
    void stopAnim();
    void storyEnds();
};

}  // namespace cb::game
