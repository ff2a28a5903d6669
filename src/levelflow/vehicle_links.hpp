#pragma once
// The gameplay manager's three uses of the vehicle and minimap packages.
#include "platform/core/scene_object.hpp"

namespace cb::game {

void setRadarTarget(Component& radar, Transform& target);
// The car controller on this object itself.
void switchCarControllerOff(SceneObject& body);
// The car controller on this object or its descendants.
void resetCarInPlace(SceneObject& vehicle);

}  // namespace cb::game
