#pragma once
// A walking prisoner: his clip's `endPoint` swaps the scenery 2 seconds later (`startPoint`),
// and at "prisontrigger1" the seated figure takes his place.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class Prison1 : public Component {
    CB_CLASS(Prison1)
    Handle<SceneObject> set1;  // hidden by startPoint
    Handle<SceneObject> set2;  // shown by startPoint
    Handle<SceneObject> prisonSit;

    void endPoint();
    void startPoint();

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
