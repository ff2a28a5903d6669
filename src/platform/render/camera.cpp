#include "platform/render/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.hpp"

namespace cb {

glm::mat4 Camera::projection(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect > 0.0f ? aspect : 1.0f, nearClip, farClip);
}

glm::mat4 Camera::view() const {
    // Our axes have +X to the right of +Z forward; GL's eye space looks down -Z with +X right,
    // so the rows are right, up and back (a mirror of the world's handedness, hence clockwise
    // front faces on screen).
    const Transform& t = transform();
    const glm::vec3 eye = t.position(), r = t.right(), u = t.up(), f = t.forward();
    glm::mat4 v(1.0f);
    for (int c = 0; c < 3; ++c) {
        v[c][0] = r[c];
        v[c][1] = u[c];
        v[c][2] = -f[c];
    }
    v[3][0] = -glm::dot(r, eye);
    v[3][1] = -glm::dot(u, eye);
    v[3][2] = glm::dot(f, eye);
    return v;
}

CB_REGISTER(Camera, Component) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClip", &Camera::nearClip);
    t.field("farClip", &Camera::farClip);
    t.field("depth", &Camera::depth);
}

}  // namespace cb
