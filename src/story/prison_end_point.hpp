#pragma once
// A walker of a closing scene: "PrisonTrigger" shows `prison` and wins the level;
// "SoldierTrigger1" and "SoldierTrigger" show it (the latter opening the jail door). Once.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class PrisonEndPoint : public Component {
    CB_CLASS(PrisonEndPoint)
    Handle<SceneObject> prison;
    Handle<SceneObject> jailDoor;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
