#pragma once
// The truck's goal gauge: fills per frame inside a "Level5" zone, empties on leaving it, and when
// full hands the level to the closing story set `set2`.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"

namespace cb::game {

class truckController : public Component {
    CB_CLASS(truckController)
    Handle<SceneObject> obj;  // the "Level5" zone entered last
    bool successPoint = false;
    Handle<Image> checkSuccess;
    Handle<SceneObject> set2;

    void onFrame() override;
    void onTriggerBegin(const Contact& c) override;
    void onTriggerEnd(const Contact& c) override;
};

}  // namespace cb::game
