#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/physics/bullet_math.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"

namespace cb {

namespace {

// Broadphase groups. Two sides without a rigid body never pair; kinematic bodies touch
// triggers and dynamic bodies only. The table is symmetric, as Bullet's filter test needs.
constexpr int kDynamic = 1;
constexpr int kStatic = 2;
constexpr int kKinematic = 4;
constexpr int kFreeTrigger = 16;
constexpr int kBodyTrigger = 32;
constexpr int kAll = kDynamic | kStatic | kKinematic | kFreeTrigger | kBodyTrigger;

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

enum ObjectKind { kColliderObject = 1, kBodyObject = 2 };

// Wheels see only solid things other than their own chassis.
struct VehicleRaycaster final : btVehicleRaycaster {
    btDynamicsWorld* world;
    const btCollisionObject* self;
    VehicleRaycaster(btDynamicsWorld* w, const btCollisionObject* s) : world(w), self(s) {}

    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* self;
        Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // the default is a few cm off on boxes
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == self || !o->hasContactResponse()) return false;
            return ClosestRayResultCallback::needsCollision(proxy);
        }
    };

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Callback cb(from, to, self);
        world->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
        if (!body || !body->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    struct BodyRec;

    struct ColliderRec {
        Collider* component = nullptr;
        std::uint64_t seq = 0;
        bool removed = false;
        bool needsBuild = true;
        bool trigger = false;
        bool attached = false;
        BodyRec* owner = nullptr;  // the body it moves with (for triggers too)
        std::unique_ptr<btCollisionShape> shape;
        std::vector<btVector3> meshVertices;
        std::vector<int> meshIndices;
        std::unique_ptr<btTriangleIndexVertexArray> mesh;
        std::unique_ptr<btCollisionObject> object;  // own Bullet object: static scenery or trigger
        bool isRigid = false;                       // object is a btRigidBody
        int childIndex = -1;                        // in the owner's compound
        glm::vec3 lastPos{NAN};
        glm::quat lastRot{NAN, NAN, NAN, NAN};
    };

    struct BodyRec {
        RigidBody* component = nullptr;
        std::uint64_t seq = 0;
        bool removed = false;
        bool inWorld = false;
        bool needsShape = true;
        bool needsDef = true;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btSphereShape> placeholder;  // a body with no collider
        std::unique_ptr<btRigidBody> body;
        std::vector<ColliderRec*> parts;  // compound children in order
        int group = kDynamic;
        glm::vec3 lastPos{NAN};
        glm::quat lastRot{NAN, NAN, NAN, NAN};
    };

    struct CarRec {
        CarController* component = nullptr;
        bool removed = false;
        BodyRec* chassis = nullptr;
        std::unique_ptr<VehicleRaycaster> raycaster;
        std::unique_ptr<btRaycastVehicle> vehicle;
    };

    struct Pair {
        std::uint64_t a, b;  // collider seqs, a < b
        ColliderRec* ca;
        ColliderRec* cb;
        bool trigger;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };

    PhysicsSettings settings;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<CarRec>> cars;
    // Records removed while contacts may still name them; freed at the next step.
    std::vector<std::unique_ptr<ColliderRec>> deadColliders;
    std::vector<std::unique_ptr<BodyRec>> deadBodies;
    std::vector<std::unique_ptr<CarRec>> deadCars;

    std::vector<Pair> previous, current, ended, began;
    std::uint64_t nextSeq = 1;
    std::uint64_t steps = 0;
    bool structureDirty = false;
    bool dispatching = false;

    explicit Impl(PhysicsSettings s) : settings(s) {
        createWorld();
        previous.reserve(256);
        current.reserve(256);
        ended.reserve(64);
        began.reserve(64);
    }

    ~Impl() { clearAll(); }

    void createWorld() {
        config = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
        world->setGravity(toBt(settings.gravity));
    }

    void clearAll() {
        for (auto& c : cars) dropCar(*c);
        for (auto& c : colliders) detachCollider(*c);
        for (auto& b : bodies) {
            if (b->inWorld) world->removeRigidBody(b->body.get());
            b->inWorld = false;
            if (b->component) b->component->body_ = nullptr, b->component->world_ = nullptr;
        }
        for (auto& c : colliders)
            if (c->component) c->component->world_ = nullptr, c->component->proxy_ = nullptr;
        for (auto& c : cars)
            if (c->component) c->component->world_ = nullptr, c->component->vehicle_ = nullptr;
        cars.clear();
        colliders.clear();
        bodies.clear();
        deadCars.clear();
        deadColliders.clear();
        deadBodies.clear();
        previous.clear();
    }

    // ------------------------------------------------------------ lookup

    BodyRec* recOf(const RigidBody& rb) {
        for (auto& b : bodies)
            if (b->component == &rb) return b.get();
        return nullptr;
    }
    CarRec* recOf(const CarController& car) {
        for (auto& c : cars)
            if (c->component == &car) return c.get();
        return nullptr;
    }
    BodyRec* ownerOf(const Collider& c) {
        for (const SceneObject* o = &c.object(); o; o = o->parent())
            for (auto& comp : o->components())
                if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->world_)
                    if (BodyRec* rec = recOf(*rb)) return rec;
        return nullptr;
    }

    // ------------------------------------------------------------ building

    static glm::vec3 colliderPosition(const Collider& c) {
        const Transform& t = c.object().transform();
        if (c.center == glm::vec3(0.0f)) return t.position();
        return glm::vec3(t.worldMatrix() * glm::vec4(c.center, 1.0f));
    }

    void buildShape(ColliderRec& r) {
        Collider& c = *r.component;
        const glm::vec3 s = glm::abs(c.object().transform().lossyScale());
        r.mesh.reset();
        r.shape.reset();
        if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
            r.shape = std::make_unique<btBoxShape>(toBt(glm::abs(box->size) * 0.5f * s));
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
            r.shape = std::make_unique<btSphereShape>(std::abs(sphere->radius) * std::max({s.x, s.y, s.z}));
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
            const int axis = std::clamp(cap->axis, 0, 2);
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float radius = std::abs(cap->radius) * across;
            const float middle = std::max(0.0f, std::abs(cap->height) * along - 2.0f * radius);
            if (axis == 0) r.shape = std::make_unique<btCapsuleShapeX>(radius, middle);
            else if (axis == 1) r.shape = std::make_unique<btCapsuleShape>(radius, middle);
            else r.shape = std::make_unique<btCapsuleShapeZ>(radius, middle);
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
            const std::size_t tris = mesh->indices.size() / 3;
            r.meshVertices.clear();
            r.meshIndices.clear();
            for (glm::vec3 v : mesh->vertices) r.meshVertices.push_back(toBt(v * s));
            bool ok = tris > 0;
            for (std::size_t k = 0; k < tris * 3 && ok; ++k) {
                const int i = mesh->indices[k];
                ok = i >= 0 && static_cast<std::size_t>(i) < mesh->vertices.size();
                r.meshIndices.push_back(i);
            }
            if (!ok) {
                log::warningf("{}: mesh has no valid triangles; ignored", c.describe());
                return;
            }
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
            r.shape = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
        } else {
            log::warningf("{}: unknown collider kind; ignored", c.describe());
        }
    }

    void detachCollider(ColliderRec& r) {
        if (r.object) {
            world->removeCollisionObject(r.object.get());
            r.object.reset();
        }
        if (r.owner && r.childIndex >= 0 && !r.owner->removed) r.owner->needsShape = true;
        if (r.owner) std::erase(r.owner->parts, &r);  // the record may be freed before the rebuild
        r.childIndex = -1;
        r.owner = nullptr;
        r.isRigid = false;
        r.attached = false;
    }

    void attachCollider(ColliderRec& r, BodyRec* owner) {
        Collider& c = *r.component;
        r.trigger = c.isTrigger;
        r.owner = owner;
        r.attached = true;
        r.lastPos = glm::vec3(NAN);
        if (!r.shape) return;
        const bool concave = r.shape->isConcave();
        if (owner && !r.trigger) {
            if (concave && !owner->component->isKinematic()) {
                log::warningf("{}: a mesh cannot move with a dynamic body; ignored", c.describe());
                return;
            }
            owner->needsShape = true;
            return;
        }
        const btTransform pose = toBt(colliderPosition(c), c.object().transform().rotation());
        if (r.trigger) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(r.shape.get());
            o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
            o->setActivationState(DISABLE_DEACTIVATION);
            o->setWorldTransform(pose);
            r.object = std::move(o);
            r.isRigid = false;
            const int group = owner ? kBodyTrigger : kFreeTrigger;
            world->addCollisionObject(r.object.get(), group, maskOf(group));
        } else {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, r.shape.get());
            info.m_friction = c.friction;
            info.m_restitution = c.restitution;
            auto b = std::make_unique<btRigidBody>(info);
            b->setWorldTransform(pose);
            r.object = std::move(b);
            r.isRigid = true;
            world->addRigidBody(static_cast<btRigidBody*>(r.object.get()), kStatic, maskOf(kStatic));
        }
        r.object->setUserPointer(&r);
        r.object->setUserIndex(kColliderObject);
        r.lastPos = colliderPosition(c);
        r.lastRot = c.object().transform().rotation();
    }

    void rebuildBodyShape(BodyRec& b) {
        b.needsShape = false;
        RigidBody& rb = *b.component;
        const Transform& bt = rb.object().transform();
        const glm::vec3 bodyPos = bt.position();
        const glm::quat bodyRot = bt.rotation();
        const glm::quat inv = glm::inverse(bodyRot);

        for (ColliderRec* p : b.parts) p->childIndex = -1;
        b.parts.clear();
        for (auto& c : colliders)
            if (!c->removed && c->owner == &b && !c->trigger && c->shape && !c->object &&
                !(c->shape->isConcave() && !rb.isKinematic()))
                b.parts.push_back(c.get());

        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.parts.size()));
        float friction = 0.5f, restitution = 0.0f;
        for (std::size_t k = 0; k < b.parts.size(); ++k) {
            ColliderRec& p = *b.parts[k];
            const glm::vec3 local = inv * (colliderPosition(*p.component) - bodyPos);
            const glm::quat localRot = inv * p.component->object().transform().rotation();
            b.compound->addChildShape(toBt(local, localRot), p.shape.get());
            p.childIndex = static_cast<int>(k);
            if (k == 0) friction = p.component->friction, restitution = p.component->restitution;
        }
        const bool wasIn = b.inWorld;
        if (wasIn) world->removeRigidBody(b.body.get());
        b.inWorld = false;
        if (b.parts.empty()) {
            if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
            b.body->setCollisionShape(b.placeholder.get());
        } else {
            b.body->setCollisionShape(b.compound.get());
        }
        b.body->setFriction(friction);
        b.body->setRestitution(restitution);
        b.needsDef = true;
    }

    void applyDef(BodyRec& b) {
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
            const float mass = std::max(d.mass, 0.001f);
            btVector3 inertia(mass / 6.0f, mass / 6.0f, mass / 6.0f);
            if (!b.parts.empty()) b.compound->calculateLocalInertia(mass, inertia);
            body.setMassProps(mass, inertia);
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
        const int group = b.parts.empty() ? 0 : b.group;
        world->addRigidBody(&body, group, group ? maskOf(group) : 0);
        body.setGravity(d.affectedByGravity ? toBt(settings.gravity) : btVector3(0, 0, 0));
        b.inWorld = true;
    }

    void dropCar(CarRec& c) {
        if (c.vehicle) world->removeAction(c.vehicle.get());
        c.vehicle.reset();
        c.raycaster.reset();
        c.chassis = nullptr;
        if (c.component) c.component->vehicle_ = nullptr;
    }

    void buildCar(CarRec& c) {
        CarController& car = *c.component;
        RigidBody* rb = car.object().getComponent<RigidBody>();
        BodyRec* chassis = rb ? recOf(*rb) : nullptr;
        if (!chassis || !chassis->inWorld || rb->isKinematic()) return;
        const CarTuning& t = car.tuning;
        if (rb->def_.mass != t.mass) {
            rb->def_.mass = t.mass;
            applyDef(*chassis);
        }
        btRigidBody* body = chassis->body.get();
        body->setActivationState(DISABLE_DEACTIVATION);
        c.chassis = chassis;
        c.raycaster = std::make_unique<VehicleRaycaster>(world.get(), body);
        btRaycastVehicle::btVehicleTuning tuning;
        c.vehicle = std::make_unique<btRaycastVehicle>(tuning, body, c.raycaster.get());
        c.vehicle->setCoordinateSystem(0, 1, 2);
        const glm::vec3 o = t.wheelOffset;
        const glm::vec3 mounts[4] = {{-o.x, o.y, o.z}, {o.x, o.y, o.z}, {-o.x, o.y, -o.z}, {o.x, o.y, -o.z}};
        for (int k = 0; k < 4; ++k)
            c.vehicle->addWheel(toBt(mounts[k]), btVector3(0, -1, 0), btVector3(-1, 0, 0), t.suspensionRestLength, t.wheelRadius,
                                tuning, k < 2);
        applyWheelTuning(c);
        c.vehicle->resetSuspension();
        world->addAction(c.vehicle.get());
        car.vehicle_ = c.vehicle.get();
    }

    static void applyWheelTuning(CarRec& c) {
        const CarTuning& t = c.component->tuning;
        for (int k = 0; k < c.vehicle->getNumWheels(); ++k) {
            btWheelInfo& w = c.vehicle->getWheelInfo(k);
            w.m_suspensionStiffness = t.suspensionStiffness;
            w.m_wheelsDampingCompression = t.suspensionCompression;
            w.m_wheelsDampingRelaxation = t.suspensionDamping;
            w.m_frictionSlip = t.wheelFriction;
            w.m_rollInfluence = t.rollInfluence;
            w.m_maxSuspensionTravelCm = t.suspensionTravel * 100.0f;
            w.m_maxSuspensionForce = t.mass * 9.81f * 3.0f;
        }
    }

    void driveCar(CarRec& c, float dt) {
        CarController& car = *c.component;
        btRaycastVehicle& v = *c.vehicle;
        applyWheelTuning(c);
        if (v.getRigidBody()->getActivationState() != DISABLE_DEACTIVATION)
            v.getRigidBody()->forceActivationState(DISABLE_DEACTIVATION);
        const CarTuning& t = car.tuning;
        const bool on = car.enabled();
        const float throttle = on ? std::clamp(car.throttle, -1.0f, 1.0f) : 0.0f;
        const float brake = on ? std::clamp(car.brake, 0.0f, 1.0f) : 0.0f;
        const float steer = on ? std::clamp(car.steer, -1.0f, 1.0f) : 0.0f;
        const btVector3 fwd = v.getRigidBody()->getWorldTransform().getBasis().getColumn(2);
        const float speed = v.getRigidBody()->getLinearVelocity().dot(fwd);

        float force = throttle * t.engineForce;
        if (throttle > 0 && speed >= t.maxSpeed) force = 0;
        if (throttle < 0 && -speed >= t.maxSpeed / 3.0f) force = 0;
        if (brake > 0) force = 0;
        // Bullet brakes as an impulse per wheel and step; a little rolling resistance when coasting.
        const float brakeShare = std::max(brake, force == 0.0f ? 0.02f : 0.0f);
        const float brakeImpulse = brakeShare * t.brakeForce * dt / 4.0f;
        const int driven = t.fourWheelDrive ? 4 : 2;
        const float steering = steer * glm::radians(t.steeringAngle);
        for (int k = 0; k < 4; ++k) {
            const bool drives = t.fourWheelDrive || k >= 2;
            v.applyEngineForce(drives ? force / driven : 0.0f, k);
            v.setBrake(brakeImpulse, k);
            v.setSteeringValue(k < 2 ? steering : 0.0f, k);
        }
    }

    // ------------------------------------------------------------ the step

    void syncStructure() {
        structureDirty = false;
        for (auto& c : colliders) {
            ColliderRec& r = *c;
            BodyRec* owner = ownerOf(*r.component);
            if (r.attached && !r.needsBuild && owner == r.owner && r.trigger == r.component->isTrigger) continue;
            detachCollider(r);
            if (r.needsBuild) buildShape(r);
            r.needsBuild = false;
            attachCollider(r, owner);
        }
        for (auto& b : bodies)
            if (b->needsShape) rebuildBodyShape(*b);
        for (auto& b : bodies)
            if (b->needsDef) applyDef(*b);
        for (auto& c : cars) {
            if (c->vehicle && (!c->chassis || c->chassis->removed || !c->chassis->inWorld || c->chassis->component->isKinematic()))
                dropCar(*c);
            if (!c->vehicle) buildCar(*c);
        }
    }

    void pushPoses() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.inWorld) continue;
            const Transform& t = b.component->object().transform();
            const glm::vec3 p = t.position();
            const glm::quat q = t.rotation();
            if (p == b.lastPos && q == b.lastRot) continue;
            b.lastPos = p;
            b.lastRot = q;
            btRigidBody& body = *b.body;
            body.setWorldTransform(toBt(p, q));
            if (!b.component->isKinematic()) {
                body.setInterpolationWorldTransform(body.getWorldTransform());
                body.activate(true);
            }
        }
        for (auto& cp : colliders) {
            ColliderRec& r = *cp;
            if (!r.object) continue;
            const glm::vec3 p = colliderPosition(*r.component);
            const glm::quat q = r.component->object().transform().rotation();
            if (p == r.lastPos && q == r.lastRot) continue;
            r.lastPos = p;
            r.lastRot = q;
            const btTransform pose = toBt(p, q);
            r.object->setWorldTransform(pose);
            if (r.isRigid) static_cast<btRigidBody*>(r.object.get())->setInterpolationWorldTransform(pose);
        }
    }

    void pullPoses() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.inWorld || b.component->isKinematic()) continue;
            const btTransform& w = b.body->getWorldTransform();
            Transform& t = b.component->object().transform();
            t.setPosition(toGlm(w.getOrigin()));
            t.setRotation(toGlm(w.getRotation()));
            b.lastPos = t.position();
            b.lastRot = t.rotation();
        }
        for (auto& c : cars) {
            if (!c->vehicle) continue;
            auto& wheels = c->component->wheels;
            for (int k = 0; k < 4 && k < static_cast<int>(wheels.size()); ++k) {
                Transform* wt = wheels[k].get();
                if (!wt) continue;
                // The vehicle placed its wheels this step; recomputing would clear their contact flags.
                const btTransform& w = c->vehicle->getWheelInfo(k).m_worldTransform;
                wt->setPosition(toGlm(w.getOrigin()));
                wt->setRotation(toGlm(w.getRotation()));
            }
        }
    }

    ColliderRec* colliderAt(const btCollisionObject* o, int childIndex) {
        if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
        if (o->getUserIndex() != kBodyObject) return nullptr;
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (b->parts.empty()) return nullptr;
        if (childIndex >= 0 && childIndex < static_cast<int>(b->parts.size())) return b->parts[childIndex];
        return b->parts.front();
    }

    void gatherPairs() {
        current.clear();
        const int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (trigger && pt.getDistance() > 0.0f) continue;
                ColliderRec* a = colliderAt(o0, pt.m_index0);
                ColliderRec* b = colliderAt(o1, pt.m_index1);
                if (!a || !b || a == b) continue;
                if (a->seq > b->seq) std::swap(a, b);
                current.push_back({a->seq, b->seq, a, b, trigger});
            }
        }
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end()), current.end());
    }

    void diffPairs() {
        ended.clear();
        began.clear();
        std::size_t i = 0, j = 0;
        while (i < previous.size() || j < current.size()) {
            if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
                ended.push_back(previous[i++]);
            } else if (i == previous.size() || current[j] < previous[i]) {
                began.push_back(current[j++]);
            } else {
                ++i;
                ++j;
            }
        }
        previous.swap(current);
    }

    void erasePairsOf(const ColliderRec* r) {
        std::erase_if(previous, [&](const Pair& p) { return p.ca == r || p.cb == r; });
    }
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : engine_(engine), impl_(std::make_unique<Impl>(settings)) {}

PhysicsWorld::~PhysicsWorld() {
    engine_.removeSystem(*this);
    impl_.reset();
}

PhysicsWorld& PhysicsWorld::install(Engine& engine, PhysicsSettings settings) {
    PhysicsWorld& w = engine.addService(std::make_unique<PhysicsWorld>(engine, settings));
    engine.addSystem(w);
    return w;
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::setGravity(glm::vec3 g) {
    impl_->settings.gravity = g;
    impl_->world->setGravity(toBt(g));
}

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 from, glm::vec3 direction, float maxDistance, bool includeTriggers) const {
    if (glm::length(direction) < 1e-6f || maxDistance <= 0) return std::nullopt;
    if (impl_->structureDirty) impl_->syncStructure();  // colliders added since the last step
    const glm::vec3 dir = glm::normalize(direction);
    const btVector3 a = toBt(from), b = toBt(from + dir * maxDistance);
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        bool triggers;
        int child = -1;
        Callback(const btVector3& f, const btVector3& t, bool tr) : ClosestRayResultCallback(f, t), triggers(tr) {
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!triggers && !o->hasContactResponse()) return false;
            return o->getUserIndex() != 0;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    } cb(a, b, includeTriggers);
    impl_->world->rayTest(a, b, cb);
    if (!cb.hasHit()) return std::nullopt;
    const bool compound = cb.m_collisionObject->getUserIndex() == kBodyObject;
    Impl::ColliderRec* rec = impl_->colliderAt(cb.m_collisionObject, compound ? cb.child : -1);
    if (!rec) return std::nullopt;
    RayHit hit;
    hit.collider = rec->component;
    hit.object = &rec->component->object();
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return hit;
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::touchingPairCount() const { return impl_->previous.size(); }
std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::fixedStep(double dt) {
    Impl& m = *impl_;
    // A disabled car stays until its object goes inactive, which sends it no hook.
    for (std::size_t k = m.cars.size(); k-- > 0;)
        if (!m.cars[k]->component->object().activeInHierarchy()) remove(*m.cars[k]->component);
    if (m.structureDirty) m.syncStructure();
    // Removed records outlived the last dispatch; the rebuild above no longer points at them.
    m.deadColliders.clear();
    m.deadBodies.clear();
    m.deadCars.clear();
    m.pushPoses();
    for (auto& c : m.cars)
        if (c->vehicle) m.driveCar(*c, static_cast<float>(dt));
    const auto step = static_cast<btScalar>(dt);
    m.world->stepSimulation(step, 1, step);
    ++m.steps;
    m.pullPoses();
    m.gatherPairs();
    m.diffPairs();

    // Leaving before entering, each in pair order: runs repeat exactly.
    m.dispatching = true;
    auto deliver = [&](const Impl::Pair& p, bool begin) {
        if (p.ca->removed || p.cb->removed) return;
        const ContactKind kind = p.trigger ? (begin ? ContactKind::TriggerBegin : ContactKind::TriggerEnd)
                                           : (begin ? ContactKind::CollisionBegin : ContactKind::CollisionEnd);
        SceneObject& objA = p.ca->component->object();
        SceneObject& objB = p.cb->component->object();
        auto send = [&](Impl::ColliderRec& side, SceneObject& self, SceneObject& other) {
            engine_.sendContact(self, kind, other);
            if (side.removed) return;
            if (side.owner && !side.owner->removed) {
                SceneObject& bodyObject = side.owner->component->object();
                if (&bodyObject != &self) engine_.sendContact(bodyObject, kind, other);
            }
        };
        send(*p.ca, objA, objB);
        if (p.ca->removed || p.cb->removed) return;
        send(*p.cb, objB, objA);
    };
    for (std::size_t k = 0; k < m.ended.size(); ++k) deliver(m.ended[k], false);
    for (std::size_t k = 0; k < m.began.size(); ++k) deliver(m.began[k], true);
    m.dispatching = false;
}

void PhysicsWorld::sceneUnloading(Scene& scene) {
    Impl& m = *impl_;
    auto inScene = [&](const Component* c) { return &c->object().scene() == &scene; };
    for (std::size_t k = m.cars.size(); k-- > 0;)
        if (inScene(m.cars[k]->component)) remove(*m.cars[k]->component);
    for (std::size_t k = m.colliders.size(); k-- > 0;)
        if (inScene(m.colliders[k]->component)) remove(*m.colliders[k]->component);
    for (std::size_t k = m.bodies.size(); k-- > 0;)
        if (inScene(m.bodies[k]->component)) remove(*m.bodies[k]->component);
    // An empty world starts afresh, so a reloaded scene repeats the first run exactly.
    if (m.colliders.empty() && m.bodies.empty() && m.cars.empty()) {
        m.deadCars.clear();
        m.deadColliders.clear();
        m.deadBodies.clear();
        m.previous.clear();
        m.world.reset();
        m.solver.reset();
        m.broadphase.reset();
        m.dispatcher.reset();
        m.config.reset();
        m.createWorld();
        m.nextSeq = 1;
    }
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::add(RigidBody& rb) {
    Impl& m = *impl_;
    if (rb.world_ == this) return;
    auto rec = std::make_unique<Impl::BodyRec>();
    rec->component = &rb;
    rec->seq = m.nextSeq++;
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.def_.mass, 0.001f), nullptr, nullptr);
    rec->placeholder = std::make_unique<btSphereShape>(0.05f);
    info.m_collisionShape = rec->placeholder.get();
    rec->body = std::make_unique<btRigidBody>(info);
    const Transform& t = rb.object().transform();
    rec->body->setWorldTransform(toBt(t.position(), t.rotation()));
    rec->body->setInterpolationWorldTransform(rec->body->getWorldTransform());
    rec->body->setUserPointer(rec.get());
    rec->body->setUserIndex(kBodyObject);
    rec->lastPos = t.position();
    rec->lastRot = t.rotation();
    rb.world_ = this;
    rb.body_ = rec->body.get();
    m.bodies.push_back(std::move(rec));
    m.structureDirty = true;  // colliders below may now move with this body
}

void PhysicsWorld::remove(RigidBody& rb) {
    Impl& m = *impl_;
    if (rb.world_ != this) return;
    auto it = std::find_if(m.bodies.begin(), m.bodies.end(), [&](auto& b) { return b->component == &rb; });
    rb.world_ = nullptr;
    rb.body_ = nullptr;
    if (it == m.bodies.end()) return;
    Impl::BodyRec& b = **it;
    for (auto& c : m.cars)
        if (c->chassis == &b) m.dropCar(*c);
    if (b.inWorld) m.world->removeRigidBody(b.body.get());
    b.inWorld = false;
    b.removed = true;
    // Its colliders become scenery (or move with a body further up) at the next step.
    for (auto& c : m.colliders)
        if (c->owner == &b) m.detachCollider(*c);
    b.parts.clear();
    b.component = nullptr;
    m.deadBodies.push_back(std::move(*it));
    m.bodies.erase(it);
    m.structureDirty = true;
}

void PhysicsWorld::add(Collider& c) {
    Impl& m = *impl_;
    if (c.world_ == this) return;
    auto rec = std::make_unique<Impl::ColliderRec>();
    rec->component = &c;
    rec->seq = m.nextSeq++;
    c.world_ = this;
    c.proxy_ = rec.get();
    m.colliders.push_back(std::move(rec));
    m.structureDirty = true;
}

void PhysicsWorld::remove(Collider& c) {
    Impl& m = *impl_;
    if (c.world_ != this) return;
    auto it = std::find_if(m.colliders.begin(), m.colliders.end(), [&](auto& r) { return r->component == &c; });
    c.world_ = nullptr;
    c.proxy_ = nullptr;
    if (it == m.colliders.end()) return;
    Impl::ColliderRec& r = **it;
    m.detachCollider(r);
    r.removed = true;
    m.erasePairsOf(&r);
    m.deadColliders.push_back(std::move(*it));
    m.colliders.erase(it);
    m.structureDirty = true;
}

void PhysicsWorld::add(CarController& car) {
    Impl& m = *impl_;
    if (car.world_ == this) return;
    auto rec = std::make_unique<Impl::CarRec>();
    rec->component = &car;
    car.world_ = this;
    m.cars.push_back(std::move(rec));
    m.structureDirty = true;
}

void PhysicsWorld::remove(CarController& car) {
    Impl& m = *impl_;
    if (car.world_ != this) return;
    auto it = std::find_if(m.cars.begin(), m.cars.end(), [&](auto& r) { return r->component == &car; });
    car.world_ = nullptr;
    if (it == m.cars.end()) return;
    m.dropCar(**it);
    (*it)->removed = true;
    (*it)->component = nullptr;
    m.deadCars.push_back(std::move(*it));
    m.cars.erase(it);
}

void PhysicsWorld::bodyChanged(RigidBody& rb) {
    if (Impl::BodyRec* b = impl_->recOf(rb)) {
        b->needsDef = true;
        // A mesh collider may join or leave the compound with the kinematic flag.
        b->needsShape = true;
        impl_->structureDirty = true;
    }
}

void PhysicsWorld::colliderChanged(Collider& c) {
    if (auto* r = static_cast<Impl::ColliderRec*>(c.proxy_)) {
        r->needsBuild = true;
        impl_->structureDirty = true;
    }
}

void PhysicsWorld::syncBodyNow(RigidBody& rb) {
    Impl::BodyRec* b = impl_->recOf(rb);
    if (!b) return;
    const Transform& t = rb.object().transform();
    b->lastPos = t.position();
    b->lastRot = t.rotation();
    const btTransform pose = toBt(b->lastPos, b->lastRot);
    b->body->setWorldTransform(pose);
    b->body->setInterpolationWorldTransform(pose);
    if (!rb.isKinematic()) b->body->activate(true);
}

RigidBody* PhysicsWorld::bodyOf(const Collider& c) const {
    auto* r = static_cast<const Impl::ColliderRec*>(c.proxy_);
    return r && r->owner ? r->owner->component : nullptr;
}

}  // namespace cb
