#pragma once
// The prisoner who ends the truck levels: seated at "PrisonSitPoint1", or standing at
// "PrisonStandPoint1", which opens the door and wins the level.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class Prison2MS5 : public Component {
    CB_CLASS(Prison2MS5)
    Handle<SceneObject> dummy;
    Handle<SceneObject> dummy1;
    Handle<SceneObject> Door;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
