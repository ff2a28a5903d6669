#pragma once
// A camera cut: a figure tagged "Prison1", "soldier" or "soldier1" arriving switches
// `Cam1` for `Cam2` and is turned to face world forward.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class endPoint : public Component {
    CB_CLASS(endPoint)
    Handle<SceneObject> Cam1;
    Handle<SceneObject> Cam2;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
