#pragma once
// A prisoner of the truck levels' closing: seated at "PrisonSitPoint", or standing at
// "PrisonStandPoint" with the door opening; whichever comes first, once.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class Prison1MS5 : public Component {
    CB_CLASS(Prison1MS5)
    Handle<SceneObject> dummy;   // the seated figure
    Handle<SceneObject> dummy1;  // the standing figure
    Handle<SceneObject> Door;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
