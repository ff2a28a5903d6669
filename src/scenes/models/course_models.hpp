#pragma once
// The looks of the courses' solid pieces: the ramps and the gang's hideout. Meshes only; the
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

}  // namespace cb::scenes::models
