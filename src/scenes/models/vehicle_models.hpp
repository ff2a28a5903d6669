#pragma once
// Models of the four vehicles and of the story figures, made of primitives. Each builder puts its
// meshes on the object it is given (and on the children that move on their own: wheels, rotors,
// limbs), so the physics bodies and controllers stay as they are.
#include <glm/vec4.hpp>

#include "platform/core/scene.hpp"

namespace cb::scenes::models {

// The cars' wheel children are named "<Vehicle> Wheel Front Left" and so on; the car places them
// every step, so the wheel meshes turn and steer with them.
void jeepModel(Scene& s, SceneObject& jeep);
void truckModel(Scene& s, SceneObject& truck);
void submarineModel(Scene& s, SceneObject& hull);
// Body meshes on the helicopter; blades under its "Main Rotor" and "Tail Rotor" children (made
// where the flight set-up has not made them), whose local rotation the rotor spinners drive.
void helicopterModel(Scene& s, SceneObject& helicopter);
// A standing figure with its feet `feet` above the object's origin: capsule body, sphere head, and
// limbs on direct children named "Left Arm", "Right Arm", "Left Leg", "Right Leg" (the names the
// story clips key). A figure with an animation controller is swung by its clips; any other one
// swings its limbs itself while it moves.
void figureModel(Scene& s, SceneObject& figure, glm::vec4 clothes, float feet = 0.0f);

}  // namespace cb::scenes::models
