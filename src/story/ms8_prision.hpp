#pragma once
// The prisoner of level 8: "cameraSetting" lowers the prison camera, and "MS8_Prison_1" ends the
// opening and hands the helicopter over.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class MS8_Prision : public Component {
    CB_CLASS(MS8_Prision)
    Handle<SceneObject> prisonCamera;  // carries a TargetFollower
    Handle<SceneObject> prison;
    Handle<SceneObject> set1;
    Handle<SceneObject> helicopter;  // the parked stand-in
    Handle<SceneObject> dummies;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
