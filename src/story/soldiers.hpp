#pragma once
// A walking soldier who stops at "soldier" and opens a door: "OpenDoor" at once, the door a
// tenth of a second later; his clip's `idlePos` lets him idle. On every contact.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class Soldiers : public Component {
    CB_CLASS(Soldiers)
    Handle<SceneObject> RR_Door;

    void RRDoor();
    void idlePos();

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
