#pragma once
// A prisoner of the truck levels' closing: seated at "PrisonSitPoint2", or standing at
// "PrisonStandPoint2" with the door opening.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class Prison3MS5 : public Component {
    CB_CLASS(Prison3MS5)
    Handle<SceneObject> dummy;
    Handle<SceneObject> dummy1;
    Handle<SceneObject> Door;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
