/*
 * Puts primitive meshes on scene objects and finds objects by name. The box, cylinder and ball
 * helpers pick a primitive and a rotation and pass them to part(), which adds the renderer and
 * builds its offset matrix. Materials come from paint() first, because a renderer holds only a
 * pointer to its material.
 */
#include "scenes/models/model_kit.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.hpp"

namespace cb::scenes::models {

Material& paint(Scene& s, const std::string& name, glm::vec4 colour) {
    Material& m = s.createAsset<Material>(name);
    m.color = colour;
    return m;
}

MeshRenderer& part(SceneObject& o, const std::shared_ptr<const Mesh>& mesh, Material& material, const Placement& p) {
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = &material;
    // Applied right to left: size, rotation, then position, so size is measured along the mesh's
    // own axes before any turn.
    r.offset = glm::translate(glm::mat4(1.0f), p.at) * glm::mat4_cast(quatFromEuler(p.euler)) * glm::scale(glm::mat4(1.0f), p.size);
    return r;
}

MeshRenderer& box(SceneObject& o, Material& m, glm::vec3 at, glm::vec3 size, glm::vec3 euler) {
    return part(o, primitives::box(), m, {at, size, euler});
}

MeshRenderer& cylinderX(SceneObject& o, Material& m, glm::vec3 at, float d, float length) {
    // The primitive stands along Y, so its length goes in the Y size and the quarter turn about Z
    // then lays it along X.
    return part(o, primitives::cylinder(), m, {at, {d, length, d}, {0, 0, 90}});
}
MeshRenderer& cylinderY(SceneObject& o, Material& m, glm::vec3 at, float d, float length) {
    return part(o, primitives::cylinder(), m, {at, {d, length, d}, {}});
}
MeshRenderer& cylinderZ(SceneObject& o, Material& m, glm::vec3 at, float d, float length) {
    return part(o, primitives::cylinder(), m, {at, {d, length, d}, {90, 0, 0}});
}
MeshRenderer& ball(SceneObject& o, Material& m, glm::vec3 at, glm::vec3 size) {
    return part(o, primitives::sphere(), m, {at, size, {}});
}

SceneObject* findNamed(Scene& s, const std::string& name) {
    for (auto& o : s.objects())
        if (o->name() == name && !o->markedForDestroy()) return o.get();
    return nullptr;
}

SceneObject& childNamed(Scene& s, SceneObject& parent, const std::string& name, glm::vec3 at) {
    // Only direct children are searched, and one that is found keeps its own position.
    for (Transform* c : parent.transform().children())
        if (c->object().name() == name) return c->object();
    SceneObject& o = s.createObject(name, &parent);
    o.transform().setLocalPosition(at);
    return o;
}

}  // namespace cb::scenes::models
