#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
// Y is up and +Z is forward; Euler angles are degrees applied roll (Z), pitch (X), then yaw (Y).
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/reflection.hpp"

namespace cb {

class SceneObject;

glm::quat quatFromEuler(glm::vec3 degrees);
glm::vec3 eulerFromQuat(const glm::quat& q);  // each angle in [0, 360)
// The rotation that turns +Z along `forward`, keeping +Y as close to worldUp as it can; nothing
// for a zero direction, which has no rotation to give.
std::optional<glm::quat> lookRotation(glm::vec3 forward, glm::vec3 worldUp = glm::vec3(0, 1, 0));

class Transform final : public Entity {
    CB_CLASS(Transform)
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& object() const { return *owner_; }
    std::string describe() const override;

    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(glm::vec3 p) { localPosition_ = p; }
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(glm::vec3 s) { localScale_ = s; }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(glm::vec3 degrees) { localRotation_ = quatFromEuler(degrees); }

    glm::vec3 position() const;
    void setPosition(glm::vec3 world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(glm::vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Turns +Z towards the point, keeping +Y as close to worldUp as it can; a point at the
    // object's own position leaves the rotation as it is.
    void lookAt(glm::vec3 point, glm::vec3 worldUp = glm::vec3(0, 1, 0));

    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t k) const { return k < children_.size() ? children_[k] : nullptr; }
    // Re-parents; keepWorld keeps the world pose, else the local values stay.
    void setParent(Transform* parent, bool keepWorld = false);
    bool isDescendantOf(const Transform& other) const;

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace cb
