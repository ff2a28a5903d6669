/*
 * Defines three hooks that leave the objects passed in unchanged.
 */
#include "levelflow/vehicle_links.hpp"

namespace cb::game {

void setRadarTarget(Component&, Transform&) {}
void switchCarControllerOff(SceneObject&) {}
void resetCarInPlace(SceneObject&) {}

}  // namespace cb::game
