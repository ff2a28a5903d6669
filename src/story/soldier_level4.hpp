#pragma once
// A camera cut of the checkpoint opening, at every "changeCam" contact.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class SoldierLevel4 : public Component {
    CB_CLASS(SoldierLevel4)
    Handle<SceneObject> cam1;
    Handle<SceneObject> cam2;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
