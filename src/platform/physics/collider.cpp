/*
 * Ties colliders to the engine's physics world, builds grid meshes and registers the shape values
 * with the component system. Activation hands a collider to the PhysicsWorld service, which sets
 * world_; until it leaves again, refresh, attachedBody and onDeactivate work through that pointer,
 * and without it they do nothing or return null.
 */
#include "platform/physics/collider.hpp"

#include "platform/physics/physics_world.hpp"

namespace cb {

void Collider::refresh() {
    if (world_) world_->colliderChanged(*this);
}

RigidBody* Collider::attachedBody() const { return world_ ? world_->bodyOf(*this) : nullptr; }

void Collider::onActivate() { engine().service<PhysicsWorld>().add(*this); }

void Collider::onDeactivate() {
    if (world_) world_->remove(*this);
}

void MeshCollider::makeGrid(int cols, int rows, float cell, const std::vector<float>& heights) {
    vertices.clear();
    indices.clear();
    if (cols <= 0 || rows <= 0) return;
    // With cols 2 and rows 1 this is 3 * 2 = 6. A height list of another length is not read and
    // leaves the grid flat.
    const std::size_t count = static_cast<std::size_t>(cols + 1) * static_cast<std::size_t>(rows + 1);
    const glm::vec3 origin(-0.5f * cell * static_cast<float>(cols), 0.0f, -0.5f * cell * static_cast<float>(rows));
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols + 1) + static_cast<std::size_t>(c);
            const float h = heights.size() == count ? heights[k] : 0.0f;
            vertices.push_back(origin + glm::vec3(cell * static_cast<float>(c), h, cell * static_cast<float>(r)));
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // With cols 2, the cell at r 0, c 1 has a 1, b 2, d 4 and e 5, giving triangles 1 4 2
            // and 2 4 5.
            const int a = r * (cols + 1) + c, b = a + 1, d = a + cols + 1, e = d + 1;
            // Counter-clockwise seen from above, so normals point up.
            indices.insert(indices.end(), {a, d, b, b, d, e});
        }
}

CB_REGISTER(Collider, Component) {
    t.field("center", &Collider::center);
    t.field("friction", &Collider::friction);
    t.field("restitution", &Collider::restitution);
    // A property instead of a field, so that setting it also asks for a refresh.
    t.property("isTrigger", [](const Collider& c) { return c.isTrigger; }, [](Collider& c, bool v) {
        c.isTrigger = v;
        c.refresh();
    });
    t.op("refresh", &Collider::refresh);
}

CB_REGISTER(BoxCollider, Collider) { t.field("size", &BoxCollider::size); }

CB_REGISTER(SphereCollider, Collider) { t.field("radius", &SphereCollider::radius); }

CB_REGISTER(CapsuleCollider, Collider) {
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("axis", &CapsuleCollider::axis);
}

CB_REGISTER(MeshCollider, Collider) {
    t.field("vertices", &MeshCollider::vertices);
    t.field("indices", &MeshCollider::indices);
}

}  // namespace cb
