#pragma once
// The physics world's records of bodies, colliders, vehicles and touching pairs, shared by its
// sources: physics_world.cpp (registration and the step), physics_shapes.cpp (shapes, compounds and
// body definitions), physics_contacts.cpp (pairs and their delivery), vehicle.cpp (vehicles).
// Not for use outside src/platform/physics.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/broadphase.hpp"
#include "platform/physics/compound_pairs.hpp"
#include "platform/physics/physics_world.hpp"

namespace cb {

// Broadphase groups. Two sides without a rigid body never pair; kinematic bodies touch
// triggers and dynamic bodies only. The table is symmetric, as Bullet's filter test needs.
constexpr int kDynamic = 1;
constexpr int kStatic = 2;
constexpr int kKinematic = 4;
constexpr int kFreeTrigger = 16;
constexpr int kBodyTrigger = 32;
constexpr int kAll = kDynamic | kStatic | kKinematic | kFreeTrigger | kBodyTrigger;

int maskOf(int group);
// Removes every child, leaving the compound as a new one (physics_shapes.cpp).
void emptyCompound(btCompoundShape& compound);

enum ObjectKind { kColliderObject = 1, kBodyObject = 2 };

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
        btCollisionShape* shape = nullptr;  // one of the two below
        // Primitive shapes live in the record, so a collider that joins mid-level in a record kept
        // from an earlier one allocates nothing for its shape.
        std::variant<std::monostate, btBoxShape, btSphereShape, btCapsuleShape, btCapsuleShapeX, btCapsuleShapeZ> primitive;
        std::unique_ptr<btBvhTriangleMeshShape> meshShape;
        std::vector<btVector3> meshVertices;
        std::vector<int> meshIndices;
        std::unique_ptr<btTriangleIndexVertexArray> mesh;
        std::unique_ptr<btCollisionObject> object;  // own Bullet object: static scenery or trigger
        bool isRigid = false;                       // object is a btRigidBody
        // Own objects out of the world, one of each kind: the next one of that kind is built afresh
        // in its storage, so a collider hidden and shown again allocates nothing.
        std::unique_ptr<btCollisionObject> keptTrigger;
        std::unique_ptr<btRigidBody> keptStatic;
        int childIndex = -1;                        // in the owner's compound
        glm::vec3 lastPos{NAN};
        glm::quat lastRot{NAN, NAN, NAN, NAN};
        std::uint64_t poseRevision = 0;  // of its Transform when lastPos was read; 0: not read
    };

    struct BodyRec {
        RigidBody* component = nullptr;
        std::uint64_t seq = 0;
        bool removed = false;
        bool inWorld = false;
        bool needsShape = true;
        bool needsDef = true;
        std::unique_ptr<btCompoundShape> compound;  // emptied and refilled when the shape changes
        std::unique_ptr<btRigidBody> body;          // made afresh in place for each new component
        std::vector<ColliderRec*> parts;  // compound children in order
        int group = kDynamic;
        glm::vec3 lastPos{NAN};
        glm::quat lastRot{NAN, NAN, NAN, NAN};
        std::uint64_t poseRevision = 0;  // of its Transform when lastPos was read; 0: not read
    };

    struct VehicleRec {
        std::unique_ptr<Vehicle> vehicle;
        BodyRec* chassis = nullptr;  // while built
        // Made with the record, so a chassis that starts driving mid-level allocates nothing.
        std::unique_ptr<btVehicleRaycaster> raycaster;
        std::optional<btRaycastVehicle> raycast;  // while built
        // The Bullet vehicle's wheel and friction arrays live here, four wheels each.
        alignas(btWheelInfo) unsigned char wheelRoom[4 * sizeof(btWheelInfo)];
        btVector3 forwardRoom[4], axleRoom[4];
        btScalar forwardImpulseRoom[4], sideImpulseRoom[4];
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
    std::unique_ptr<CompoundPairs> compoundPairs;  // outlives the world, whose pairs use it
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<RecyclingBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<VehicleRec>> vehicles;
    // Records removed while contacts may still name them; freed at the next step.
    std::vector<std::unique_ptr<ColliderRec>> deadColliders;
    std::vector<std::unique_ptr<BodyRec>> deadBodies;
    // Records to reuse, with their Bullet objects' storage: dead ones and a few made with the world,
    // so a story hand-over that brings in bodies and colliders allocates nothing for them.
    std::vector<std::unique_ptr<ColliderRec>> spareColliders;
    std::vector<std::unique_ptr<BodyRec>> spareBodies;
    btSphereShape placeholder{0.05f};  // the shape of every body with no collider

    std::vector<Pair> previous, current, ended, began;
    std::uint64_t nextSeq = 1;
    std::uint64_t steps = 0;
    bool structureDirty = false;
    bool dispatching = false;

    explicit Impl(PhysicsSettings s);
    ~Impl();
    // Bullet's world is built when the first body, collider or vehicle joins, not before: a scene
    // without physics never pays for its pools.
    void ensureWorld();
    void dropWorld();
    void clearAll();

    // Records (physics_world.cpp)
    std::unique_ptr<ColliderRec> newColliderRec();
    std::unique_ptr<BodyRec> newBodyRec();
    void reuseDeadRecords();

    // Look-up (physics_world.cpp)
    BodyRec* recOf(const RigidBody& rb);
    BodyRec* ownerOf(const Collider& c);

    // Shapes and bodies (physics_shapes.cpp)
    static glm::vec3 colliderPosition(const Collider& c);
    void buildShape(ColliderRec& r);
    void detachCollider(ColliderRec& r);
    void attachCollider(ColliderRec& r, BodyRec* owner);
    void rebuildBodyShape(BodyRec& b);
    void applyDef(BodyRec& b);

    // Vehicles (vehicle.cpp)
    void prepareVehicle(VehicleRec& v);
    void dropVehicle(VehicleRec& v);
    void buildVehicle(VehicleRec& v);
    void driveVehicle(VehicleRec& v, float dt);
    void placeWheels(VehicleRec& v);

    // The step (physics_world.cpp)
    void syncStructure();
    void pushPoses();
    void pullPoses();

    // Contacts (physics_contacts.cpp)
    ColliderRec* colliderAt(const btCollisionObject* o, int childIndex);
    void gatherPairs();
    void diffPairs();
    void erasePairsOf(const ColliderRec* r);
    // Leaving before entering, each in pair order: runs repeat exactly.
    void deliverContacts(Engine& engine);
};

}  // namespace cb
