#pragma once
// What the "GamePlay" scene looks like: the prison, roads, harbour, helipads, depot, barracks and
// hills, the sun and sky, and the models of the vehicles, figures, goal markers and guide arrows.
// It finds the scene's objects by name after the builders made them, and only adds meshes and
// looks: no collider, body or game component changes.
#include "platform/core/scene.hpp"

namespace cb::scenes::models {

void dressGameplay(Scene& s);

}  // namespace cb::scenes::models
