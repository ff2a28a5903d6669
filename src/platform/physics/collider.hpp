#pragma once
// Collision shapes. A collider belongs to the nearest rigid body on its object or above it;
// with none it is static scenery. A trigger reports overlaps and pushes nothing.
//
// Contacts reach the live components of both sides (onTriggerBegin/End, onCollisionBegin/End),
// each told the other collider's object. A collider on a child of a rigid body reports to the
// child and to the body's object. Two sides without rigid bodies never report each other, so a
// figure that walks into a trigger zone needs a rigid body (kinematic is fine).
//
// Shape values (size, radius, ...) are read when the collider enters the world; call refresh()
// after changing them later. The object's scale at that moment scales the shape.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.hpp"

namespace cb {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
    CB_CLASS(Collider)
    glm::vec3 center{0.0f};  // in the object's local axes
    float friction = 0.5f;
    float restitution = 0.0f;
    bool isTrigger = false;

    // Re-reads the shape values and the object's scale before the next step.
    void refresh();
    // The rigid body this collider moves with; null for static colliders and while outside the world.
    RigidBody* attachedBody() const;
    bool inWorld() const { return world_ != nullptr; }

    void onActivate() override;
    void onDeactivate() override;

protected:
    Collider() = default;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    void* proxy_ = nullptr;  // the world's record of this collider
};

class BoxCollider : public Collider {
    CB_CLASS(BoxCollider)
    glm::vec3 size{1.0f};  // full edge lengths
};

class SphereCollider : public Collider {
    CB_CLASS(SphereCollider)
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
    CB_CLASS(CapsuleCollider)
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int axis = 1;         // 0: X, 1: Y, 2: Z
};

// Triangles for ground and other static scenery; on a moving body it is ignored with a warning.
class MeshCollider : public Collider {
    CB_CLASS(MeshCollider)
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;  // three per triangle

    // A flat-shaded grid of cols x rows cells of `cell` size centred on the origin; heights are
    // (cols + 1) * (rows + 1) values, row by row along +Z. Empty heights give a flat grid.
    void makeGrid(int cols, int rows, float cell, const std::vector<float>& heights = {});
};

}  // namespace cb
