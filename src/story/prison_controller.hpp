#pragma once
// The prisoner of the jeep levels 2 and 7: stops at "Prison1" and idles; his idle clip seats him
// (`SittingAnimation`) and opens the door (`EndProcess`), and a second later the jeep is handed over.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class prisonController : public Component {
    CB_CLASS(prisonController)
    Handle<SceneObject> RR_Door;
    Handle<Transform> prisonPosition;  // where SittingAnimation puts him

    void SittingAnimation();
    void EndProcess();
    void completeProcess();

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
