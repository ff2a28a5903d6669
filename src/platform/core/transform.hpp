#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
// Y is up and +Z is forward; Euler angles are degrees applied roll (Z), pitch (X), then yaw (Y).
//
// The world matrix and rotation are cached: a change of the local values or of the parent marks
// the transform and everything under it, and the next read works them out again, from the top.
// The cached values are the very ones the walk up the parents would give, bit for bit.
#include <cstdint>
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

// Kept by a hook that turns its object every frame: the turn it worked out last, reused while
// the direction, the up and the parent's pose are the very ones it came from (a walker on a
// straight leg), so the result is the same bits without the square roots.
struct LookAtMemo {
    glm::vec3 direction{0.0f};
    glm::vec3 up{0.0f};
    std::uint64_t parentRevision = 0;
    glm::quat local{1.0f, 0.0f, 0.0f, 0.0f};
    bool valid = false;
};

class Transform final : public Entity {
    CB_CLASS(Transform)
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& object() const { return *owner_; }
    std::string describe() const override;

    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        changed();
    }
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = glm::normalize(q);
        changed();
    }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(glm::vec3 s) {
        localScale_ = s;
        changed();
    }
    // Puts a rotation of unit length as it is (what quatFromEuler gives, or another transform's
    // localRotation()): normalising it again could move its last bit.
    void setLocalRotationAsIs(const glm::quat& unit) {
        localRotation_ = unit;
        changed();
    }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(glm::vec3 degrees) {
        localRotation_ = quatFromEuler(degrees);
        changed();
    }

    glm::vec3 position() const;
    void setPosition(glm::vec3 world);
    glm::quat rotation() const;
    // The same bits as rotation(), without working out this transform's world matrix when its
    // pose changed: for a hook that reads its turn back and then turns it again.
    glm::quat rotationAlone() const;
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
    void lookAt(glm::vec3 point, glm::vec3 worldUp, LookAtMemo& memo);

    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const {
        refresh();
        return world_;
    }
    // Changes whenever the world pose may have changed since it was last read: a reader that keeps
    // the number it saw can skip an unchanged transform (the physics world does). No two poses of
    // any transforms share a number.
    std::uint64_t poseRevision() const {
        refresh();
        return revision_;
    }

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t k) const { return k < children_.size() ? children_[k] : nullptr; }
    // Re-parents; keepWorld keeps the world pose, else the local values stay.
    void setParent(Transform* parent, bool keepWorld = false);
    bool isDescendantOf(const Transform& other) const;
    // Changes whenever an object anywhere gains, loses or reorders a child, or is renamed: what
    // finds objects by name may keep what it found while this stays the same.
    static std::uint64_t treeRevision() { return treeRevision_; }

private:
    friend class SceneObject;
    friend class Engine;
    // Marks this transform and its subtree; a marked one has its whole subtree marked already.
    void changed() {
        if (!dirty_) markSubtree();
    }
    void markSubtree();
    void refresh() const {
        if (dirty_) recompute();
    }
    void recompute() const;
    const glm::mat4& inverseWorld() const;
    // Leaves the parent without touching the parent's list (the caller has done that).
    void dropParent();
    static void treeChanged() { ++treeRevision_; }
    inline static std::uint64_t treeRevision_ = 0;

    SceneObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 inverseWorld_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;
    mutable std::uint64_t revision_ = 0;
};

}  // namespace cb
