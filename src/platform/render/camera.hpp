#pragma once
// Camera component: renders while enabled; cameras draw in ascending depth order.
#include <glm/mat4x4.hpp>

#include "platform/core/component.hpp"

namespace cb {

class Camera : public Component {
    CB_CLASS(Camera)
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    int depth = 0;

    // Enabled and on an active object.
    bool isRendering() const { return isLive(); }
    glm::mat4 projection(float aspect) const;
    glm::mat4 view() const;  // eye space: the object's right is +x, its up +y, its forward -z
};

}  // namespace cb
