#pragma once
// Building blocks for the game's models: parts are meshes placed on an object (several per
// object), painted with materials made here. Models are composites of primitives, made by code.
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/scene.hpp"
#include "platform/render/mesh.hpp"

namespace cb::scenes::models {

struct Placement {
    glm::vec3 at{0.0f};
    glm::vec3 size{1.0f};
    glm::vec3 euler{0.0f};  // degrees, our order (roll, pitch, then yaw)
};

// A plain-coloured material kept by the scene.
Material& paint(Scene& s, const std::string& name, glm::vec4 colour);

MeshRenderer& part(SceneObject& o, const std::shared_ptr<const Mesh>& mesh, Material& material, const Placement& p);
MeshRenderer& box(SceneObject& o, Material& m, glm::vec3 at, glm::vec3 size, glm::vec3 euler = {});
// A cylinder whose axis runs along X (wheels, axles), Y (posts) or Z (hulls, booms).
MeshRenderer& cylinderX(SceneObject& o, Material& m, glm::vec3 at, float diameter, float length);
MeshRenderer& cylinderY(SceneObject& o, Material& m, glm::vec3 at, float diameter, float length);
MeshRenderer& cylinderZ(SceneObject& o, Material& m, glm::vec3 at, float diameter, float length);
MeshRenderer& ball(SceneObject& o, Material& m, glm::vec3 at, glm::vec3 size);

// The first object of the scene with that name, or null.
SceneObject* findNamed(Scene& s, const std::string& name);
// The child of `parent` with that name, made at `at` when there is none.
SceneObject& childNamed(Scene& s, SceneObject& parent, const std::string& name, glm::vec3 at);

}  // namespace cb::scenes::models
