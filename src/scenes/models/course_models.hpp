#pragma once
// The looks of the courses' solid pieces: the ramps, the gang's hideout and the map's edges. Meshes only; the
// course builder gives them their colliders.
#include "platform/core/scene.hpp"
#include "scenes/level_table.hpp"

namespace cb::scenes::models {

// On a ramp's slab object (tipped along its length, local +Z up the slope): the slab, chevrons
// painted up its top, and the lip's warning stripe.
void rampModel(Scene& s, SceneObject& slab, float length, float width, float thickness);

// On `at`, in world places: the house with its door, windows and pitched roof, the yard's walls
// either side of the gate's opening, and a lamp over the door.
void hideoutModel(Scene& s, SceneObject& at, const Hideout& h);

// On a map edge's barrier object (centred, `size` its collider's): a concrete wall with a red band
// along its top, so a car that stops there shows why.
void mapEdgeModel(Scene& s, SceneObject& wall, glm::vec3 size);

}  // namespace cb::scenes::models
