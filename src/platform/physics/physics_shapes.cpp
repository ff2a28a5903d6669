// Building Bullet shapes from colliders, placing them as scenery, triggers or compound children of
// their body, and applying a body's definition.
#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/bullet_math.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/rigid_body.hpp"

namespace cb {

// Bullet's default filter keeps a pair only when each side's group is in the other's mask, so the
// table has to stay symmetric: kStatic lists kBodyTrigger, and kBodyTrigger's kAll covers kStatic.
// Dropping one direction drops the pair. An unknown group gets 0 and meets nothing.
int maskOf(int group) {
    switch (group) {
    case kDynamic: return kAll;
    case kStatic: return kDynamic | kBodyTrigger;
    case kKinematic: return kDynamic | kFreeTrigger | kBodyTrigger;
    case kFreeTrigger: return kDynamic | kKinematic | kBodyTrigger;
    case kBodyTrigger: return kAll;
    default: return 0;
    }
}

// The center is a point in the object's own space, so scale and rotation act on it: center (1, 0,
// 0) on an unrotated object at (5, 0, 0) with scale 2 gives (7, 0, 0).
glm::vec3 PhysicsWorld::Impl::colliderPosition(const Collider& c) {
    const Transform& t = c.object().transform();
    if (c.center == glm::vec3(0.0f)) return t.position();
    return glm::vec3(t.worldMatrix() * glm::vec4(c.center, 1.0f));
}

// r.shape only points into r.primitive or r.meshShape, and stays null for a bad mesh or an unknown
// kind, which attachCollider checks. Call this after detachCollider, so that no collision object
// of the record still uses the shape freed here.
void PhysicsWorld::Impl::buildShape(ColliderRec& r) {
    Collider& c = *r.component;
    const glm::vec3 s = glm::abs(c.object().transform().lossyScale());
    r.shape = nullptr;
    r.primitive.emplace<std::monostate>();
    r.meshShape.reset();
    r.mesh.reset();
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        // Bullet wants half extents: size (2, 4, 2) at scale (1, 0.5, 3) gives (1, 1, 3).
        r.shape = &r.primitive.emplace<btBoxShape>(toBt(glm::abs(box->size) * 0.5f * s));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        // A sphere cannot stretch, so the largest scale wins: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        r.shape = &r.primitive.emplace<btSphereShape>(std::abs(sphere->radius) * std::max({s.x, s.y, s.z}));
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        const int axis = std::clamp(cap->axis, 0, 2);
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = std::abs(cap->radius) * across;
        // Bullet's capsule height leaves out the two round ends. Axis 1, height 2, radius 0.5 and
        // scale (1, 2, 1) give 4 - 1 = 3. A capsule shorter than its ends gets 0, which is a
        // sphere.
        const float middle = std::max(0.0f, std::abs(cap->height) * along - 2.0f * radius);
        if (axis == 0) r.shape = &r.primitive.emplace<btCapsuleShapeX>(radius, middle);
        else if (axis == 1) r.shape = &r.primitive.emplace<btCapsuleShape>(radius, middle);
        else r.shape = &r.primitive.emplace<btCapsuleShapeZ>(radius, middle);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        const std::size_t tris = mesh->indices.size() / 3;
        r.meshVertices.clear();
        r.meshIndices.clear();
        for (glm::vec3 v : mesh->vertices) r.meshVertices.push_back(toBt(v * s));
        bool ok = tris > 0;
        // One index out of range ends the copy and rejects the whole mesh, as Bullet would read
        // past the vertices with it.
        for (std::size_t k = 0; k < tris * 3 && ok; ++k) {
            const int i = mesh->indices[k];
            ok = i >= 0 && static_cast<std::size_t>(i) < mesh->vertices.size();
            r.meshIndices.push_back(i);
        }
        if (!ok) {
            log::warningf("{}: mesh has no valid triangles; ignored", c.describe());
            return;
        }
        // Bullet keeps these pointers and copies nothing, so meshVertices and meshIndices must not
        // change while the shape exists.
        btIndexedMesh im;
        im.m_numTriangles = static_cast<int>(tris);
        im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(r.meshIndices.data());
        im.m_triangleIndexStride = 3 * sizeof(int);
        im.m_numVertices = static_cast<int>(r.meshVertices.size());
        im.m_vertexBase = reinterpret_cast<const unsigned char*>(r.meshVertices.data());
        im.m_vertexStride = sizeof(btVector3);
        im.m_vertexType = PHY_FLOAT;
        r.mesh = std::make_unique<btTriangleIndexVertexArray>();
        r.mesh->addIndexedMesh(im, PHY_INTEGER);
        r.meshShape = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
        r.shape = r.meshShape.get();
    } else {
        log::warningf("{}: unknown collider kind; ignored", c.describe());
    }
}

// The collision object is not destroyed but parked in keptStatic or keptTrigger, where the next
// attachCollider finds its memory. Detaching a record that is already detached changes nothing.
void PhysicsWorld::Impl::detachCollider(ColliderRec& r) {
    if (r.object) {
        world->removeCollisionObject(r.object.get());
        if (r.isRigid) r.keptStatic.reset(static_cast<btRigidBody*>(r.object.release()));
        else r.keptTrigger = std::move(r.object);
    }
    // A childIndex of 0 or more means the owner's compound still holds this shape, so it must be
    // rebuilt; a removed owner never will be.
    if (r.owner && r.childIndex >= 0 && !r.owner->removed) r.owner->needsShape = true;
    if (r.owner) std::erase(r.owner->parts, &r);  // the record may be freed before the rebuild
    r.childIndex = -1;
    r.owner = nullptr;
    r.isRigid = false;
    r.attached = false;
}

// A solid collider with an owner gets no object of its own and only marks the body for
// rebuildBodyShape. Triggers, owned or not, and ownerless solids get an object here. attached is
// set even without a shape, so syncStructure does not try a failed collider again until something
// changes.
void PhysicsWorld::Impl::attachCollider(ColliderRec& r, BodyRec* owner) {
    Collider& c = *r.component;
    r.trigger = c.isTrigger;
    r.owner = owner;
    r.attached = true;
    r.lastPos = glm::vec3(NAN);
    r.poseRevision = 0;
    if (!r.shape) return;
    const bool concave = r.shape->isConcave();
    if (owner && !r.trigger) {
        // The owner stays set, so if the body turns kinematic later, rebuildBodyShape takes the
        // mesh in without another attach.
        if (concave && !owner->component->isKinematic()) {
            log::warningf("{}: a mesh cannot move with a dynamic body; ignored", c.describe());
            return;
        }
        owner->needsShape = true;
        return;
    }
    const btTransform pose = toBt(colliderPosition(c), c.object().transform().rotation());
    if (r.trigger) {
        if (r.keptTrigger) {
            r.object = std::move(r.keptTrigger);
            // Destroying and constructing in place gives a fresh object with nothing left from its
            // last use, and no allocation. The unique_ptr keeps owning the same address.
            r.object->~btCollisionObject();
            new (r.object.get()) btCollisionObject();
        } else {
            r.object = std::make_unique<btCollisionObject>();
        }
        btCollisionObject* o = r.object.get();
        o->setCollisionShape(r.shape);
        // No contact response means overlaps are found but nothing is pushed; raycast tells
        // triggers by the same flag.
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        o->setActivationState(DISABLE_DEACTIVATION);
        o->setWorldTransform(pose);
        r.isRigid = false;
        const int group = owner ? kBodyTrigger : kFreeTrigger;
        world->addCollisionObject(r.object.get(), group, maskOf(group));
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, r.shape);
        info.m_friction = c.friction;
        info.m_restitution = c.restitution;
        if (r.keptStatic) {
            // Ownership is released before the destructor runs and taken up again by r.object once
            // the new body stands at the same address.
            btRigidBody* kept = r.keptStatic.release();
            kept->~btRigidBody();
            r.object.reset(new (kept) btRigidBody(info));
        } else {
            r.object = std::make_unique<btRigidBody>(info);
        }
        r.object->setWorldTransform(pose);
        r.isRigid = true;
        world->addRigidBody(static_cast<btRigidBody*>(r.object.get()), kStatic, maskOf(kStatic));
    }
    r.object->setUserPointer(&r);
    r.object->setUserIndex(kColliderObject);
    // With the pose noted, pushPoses leaves the object alone until its transform's revision
    // changes.
    r.lastPos = colliderPosition(c);
    r.lastRot = c.object().transform().rotation();
    r.poseRevision = c.object().transform().poseRevision();
}

// Children go from the back, so none is moved into a gap. The bounds need the explicit reset
// because adding a child only ever widens them, and the old extent would stay.
void emptyCompound(btCompoundShape& compound) {
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    compound.recalculateLocalAabb();
}

void PhysicsWorld::Impl::rebuildBodyShape(BodyRec& b) {
    b.needsShape = false;
    RigidBody& rb = *b.component;
    const Transform& bt = rb.object().transform();
    const glm::vec3 bodyPos = bt.position();
    const glm::quat bodyRot = bt.rotation();
    const glm::quat inv = glm::inverse(bodyRot);

    // A collider that is not gathered again must not keep its old index, or detachCollider would
    // ask for a needless rebuild.
    for (ColliderRec* p : b.parts) p->childIndex = -1;
    b.parts.clear();
    for (auto& c : colliders)
        if (!c->removed && c->owner == &b && !c->trigger && c->shape && !c->object &&
            !(c->shape->isConcave() && !rb.isKinematic()))
            b.parts.push_back(c.get());

    // Out of the world before its compound changes; the compound is emptied and refilled.
    if (b.inWorld) world->removeRigidBody(b.body.get());
    b.inWorld = false;
    if (b.compound) emptyCompound(*b.compound);
    else b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.parts.size()));
    // Bullet has one friction and restitution per body, so the first part's values count for all
    // of them.
    float friction = 0.5f, restitution = 0.0f;
    for (std::size_t k = 0; k < b.parts.size(); ++k) {
        ColliderRec& p = *b.parts[k];
        // Position relative to the body, turned into its axes: an unrotated body at (10, 0, 0) and
        // a collider at (12, 1, 0) give (2, 1, 0). The body's scale is not divided out, as the
        // shapes are built at world scale.
        const glm::vec3 local = inv * (colliderPosition(*p.component) - bodyPos);
        const glm::quat localRot = inv * p.component->object().transform().rotation();
        b.compound->addChildShape(toBt(local, localRot), p.shape);
        p.childIndex = static_cast<int>(k);
        if (k == 0) friction = p.component->friction, restitution = p.component->restitution;
    }
    if (b.parts.empty()) {
        b.body->setCollisionShape(&placeholder);
    } else {
        b.body->setCollisionShape(b.compound.get());
    }
    b.body->setFriction(friction);
    b.body->setRestitution(restitution);
    // The body is out of the world now and its inertia depends on the new parts; applyDef settles
    // both.
    b.needsDef = true;
}

// Bullet takes group and mask only when a body is added, so the body leaves the world, changes and
// joins again.
void PhysicsWorld::Impl::applyDef(BodyRec& b) {
    b.needsDef = false;
    RigidBody& rb = *b.component;
    const RigidBodyDef& d = rb.def_;
    btRigidBody& body = *b.body;
    if (b.inWorld) world->removeRigidBody(&body);
    b.inWorld = false;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (d.isKinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setActivationState(DISABLE_DEACTIVATION);
        b.group = kKinematic;
    } else {
        body.setCollisionFlags(flags);
        // Zero mass would make Bullet treat the body as static.
        const float mass = std::max(d.mass, 0.001f);
        btVector3 inertia(mass / 6.0f, mass / 6.0f, mass / 6.0f);
        if (!b.parts.empty()) b.compound->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        // Bullet's setActivationState refuses to leave DISABLE_DEACTIVATION, so a body that was
        // kinematic has to be forced out of it before it can sleep again.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
        b.group = kDynamic;
    }
    body.setDamping(std::clamp(d.linearDamping, 0.0f, 1.0f), std::clamp(d.angularDamping, 0.0f, 1.0f));
    body.setAngularFactor(d.freezeRotation ? 0.0f : 1.0f);
    if (d.affectedByGravity)
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.updateInertiaTensor();
    // A body without parts still moves, but group 0 and mask 0 keep its placeholder from touching
    // anything.
    const int group = b.parts.empty() ? 0 : b.group;
    world->addRigidBody(&body, group, group ? maskOf(group) : 0);
    // This comes after setMassProps, as Bullet turns the acceleration into a force with the mass,
    // and after addRigidBody, which may set the world's gravity. Zero clears a pull left from an
    // earlier definition.
    body.setGravity(d.affectedByGravity ? toBt(settings.gravity) : btVector3(0, 0, 0));
    b.inWorld = true;
}

}  // namespace cb
