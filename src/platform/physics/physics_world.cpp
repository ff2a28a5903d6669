/*
 * Keeps a Bullet world in step with the scene's bodies, colliders and vehicles. Adding, removing
 * or changing one mostly edits records and sets structureDirty; the next fixedStep or raycast then
 * brings shapes, bodies and vehicles up to date in syncStructure. Each step pushes moved
 * transforms into Bullet, advances it once, pulls the results back and delivers contacts. The
 * Bullet world is built when something first joins and dropped when a scene unload leaves it
 * empty. Removed records wait in the dead lists until the next step, then become spares for later
 * additions.
 */
#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/scene_object.hpp"
#include "platform/physics/bullet_access.hpp"
#include "platform/physics/bullet_math.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/physics/vehicle.hpp"

namespace cb {

namespace {

// Room made when Bullet's world is built, so a level's first overlaps and contacts find it there
// instead of growing Bullet's arrays in the middle of play. Capacity only: nothing simulated
// depends on it, so runs repeat exactly as before.
constexpr int kPairRoom = 2048;
// Serves the dispatcher's list and the island arrays alike, since the same manifolds pass through
// both.
constexpr int kManifoldRoom = 512;
constexpr int kSolverBodyRoom = 256;
constexpr int kContactRoom = 1024;
constexpr int kObjectRoom = 1024;
constexpr int kActionRoom = 16;
// Pairs with a compound side that can exist at once before CompoundPairs allocates another block.
constexpr int kCompoundPairRoom = 256;
// Records made in advance, with their Bullet objects; together with kSpareBodies this also sizes
// the broadphase's store.
constexpr int kSpareColliders = 64;
constexpr int kSpareBodies = 32;
constexpr int kCompoundChildRoom = 8;

// Derived only to reach the protected manifold array; it overrides nothing, so collision results
// are Bullet's own.
struct RoomyDispatcher final : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    void makeRoom() { m_manifoldsPtr.reserve(kManifoldRoom); }
};

// The pools are protected members too, hence a subclass. They are emptied and refilled by the
// solver, which keeps their capacity.
struct RoomySolver final : btSequentialImpulseConstraintSolver {
    void makeRoom() {
        m_tmpSolverBodyPool.reserve(kSolverBodyRoom);
        m_tmpSolverContactConstraintPool.reserve(kContactRoom);
        // Room for two friction rows per contact: 1024 contacts take 2048.
        m_tmpSolverContactFrictionConstraintPool.reserve(kContactRoom * 2);
        m_orderTmpConstraintPool.reserve(kContactRoom);
        m_orderFrictionConstraintPool.reserve(kContactRoom * 2);
    }
};

// The fields of the world's island callback, which gathers each step's awake islands for the
// solver in arrays of its own. Bullet defines it in its source only; this mirrors the fields after
// its vtable pointer, and the world checks the ones it knows before it touches the arrays.
struct IslandBatchFields {
    // Order and types must match Bullet's class exactly, because makeRoom reads this memory
    // through a cast and the compiler checks nothing.
    btContactSolverInfo* solverInfo;
    btConstraintSolver* solver;
    btTypedConstraint** sortedConstraints;
    int numConstraints;
    btIDebugDraw* debugDrawer;
    btDispatcher* dispatcher;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> constraints;
};

// Room for a level's objects, bodies, island bookkeeping and vehicles, so bodies and cars that
// join mid-level find it there.
struct RoomyWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Meant to run once, right after construction and before any object joins.
    void makeRoom() {
        // The fields start behind the base callback, which is no more than its vtable pointer.
        auto* batch = m_solverIslandCallback ? reinterpret_cast<IslandBatchFields*>(reinterpret_cast<char*>(m_solverIslandCallback) +
                                                                                  sizeof(btSimulationIslandManager::IslandCallback))
                                             : nullptr;
        // The solver and dispatcher must be the very ones this world was given, and the arrays
        // untouched. If anything differs, the layout is not the expected one and the arrays are
        // left to grow by themselves.
        if (batch && batch->solver == m_constraintSolver && batch->dispatcher == m_dispatcher1 && batch->numConstraints == 0 &&
            batch->bodies.size() == 0 && batch->bodies.capacity() == 0) {
            batch->bodies.reserve(kSolverBodyRoom);
            batch->manifolds.reserve(kManifoldRoom);
            batch->constraints.reserve(kActionRoom);
        }
        m_collisionObjects.reserve(kObjectRoom);
        m_nonStaticRigidBodies.reserve(kSolverBodyRoom);
        m_actions.reserve(kActionRoom);
        // Sized to the objects at every step; shrinking keeps the capacity.
        getSimulationIslandManager()->getUnionFind().allocate(kObjectRoom);
        getSimulationIslandManager()->getUnionFind().allocate(0);
        btSimulationIslandManager& islands = *getSimulationIslandManager();
        (islands.*member(bullet_access::IslandManifolds{})).reserve(kManifoldRoom);
        (islands.*member(bullet_access::IslandBodies{})).reserve(kObjectRoom);
    }
};

// The pair cache only grows as pairs are added: a chain of stand-in proxies is paired and
// unpaired once, which leaves its array and hash tables at their size and the cache empty.
void makePairRoom(btOverlappingPairCache& cache, btDispatcher& dispatcher) {
    // A chain needs one proxy more than it has pairs: 2049 proxies give 0-1, 1-2 and so on up to
    // 2047-2048.
    std::vector<btBroadphaseProxy> proxies(kPairRoom + 1);
    for (int k = 0; k <= kPairRoom; ++k) {
        proxies[k].m_clientObject = nullptr;
        // All bits set, so the cache's group and mask test lets every pair in.
        proxies[k].m_collisionFilterGroup = proxies[k].m_collisionFilterMask = -1;
        // The cache hashes pairs by these ids, so each proxy needs its own.
        proxies[k].m_uniqueId = k + 1;
    }
    for (int k = 0; k < kPairRoom; ++k) cache.addOverlappingPair(&proxies[k], &proxies[k + 1]);
    // The proxies die with this function, so each pair has to go before it returns. No collision
    // algorithm was made for them, which leaves the dispatcher nothing to free.
    for (int k = 0; k < kPairRoom; ++k) cache.removeOverlappingPair(&proxies[k], &proxies[k + 1], &dispatcher);
}

}  // namespace

// Only the record lists get their room here; Bullet's world waits for ensureWorld.
PhysicsWorld::Impl::Impl(PhysicsSettings s) : settings(s) {
    previous.reserve(256);
    current.reserve(256);
    ended.reserve(64);
    began.reserve(64);
    // A story hand-over brings in or removes a handful at once, mid-level.
    colliders.reserve(1024);
    bodies.reserve(512);
    vehicles.reserve(16);
    deadColliders.reserve(64);
    deadBodies.reserve(64);
}

// The body of the destructor runs while the world still exists, so objects can leave it in order
// before the members go.
PhysicsWorld::Impl::~Impl() { clearAll(); }

// Called by every add and by createVehicle; once a world exists it returns at once. The order
// follows the raw pointers: the dispatcher needs the configuration and the compound store, and the
// world needs all that come before it.
void PhysicsWorld::Impl::ensureWorld() {
    if (world) return;
    compoundPairs = std::make_unique<CompoundPairs>(kCompoundPairRoom);
    config = std::make_unique<btDefaultCollisionConfiguration>();
    auto roomyDispatcher = std::make_unique<RoomyDispatcher>(config.get());
    roomyDispatcher->makeRoom();
    // The dispatcher's constructor filled its table from the configuration; this overwrites the
    // compound entries, and has to happen before the first pair is created.
    compoundPairs->install(*roomyDispatcher);
    dispatcher = std::move(roomyDispatcher);
    broadphase = std::make_unique<RecyclingBroadphase>(kSpareBodies + kSpareColliders);
    // A ray's walk of the tree keeps its stack; the first ray of a level would size it.
    broadphase->m_rayTestStacks[0].reserve(btDbvt::DOUBLE_STACKSIZE);
    makePairRoom(*broadphase->getOverlappingPairCache(), *dispatcher);
    auto roomySolver = std::make_unique<RoomySolver>();
    roomySolver->makeRoom();
    solver = std::move(roomySolver);
    auto roomyWorld = std::make_unique<RoomyWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    roomyWorld->makeRoom();
    world = std::move(roomyWorld);
    world->setGravity(toBt(settings.gravity));
    // Removed records come back to these lists, so they get room beyond the first filling: 64 * 4
    // = 256 colliders and 32 * 4 = 128 bodies.
    spareColliders.reserve(kSpareColliders * 4);
    spareBodies.reserve(kSpareBodies * 4);
    for (int k = 0; k < kSpareColliders; ++k) {
        // Triggers are what comes and goes mid-level (checkpoints, story zones).
        auto rec = std::make_unique<ColliderRec>();
        rec->keptTrigger = std::make_unique<btCollisionObject>();
        spareColliders.push_back(std::move(rec));
    }
    for (int k = 0; k < kSpareBodies; ++k) {
        auto rec = std::make_unique<BodyRec>();
        rec->compound = std::make_unique<btCompoundShape>(false, kCompoundChildRoom);
        // Mass and shape here are provisional: add constructs the real body in this one's place.
        rec->body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &placeholder));
        rec->parts.reserve(kCompoundChildRoom);
        spareBodies.push_back(std::move(rec));
    }
}

// Users go before what they use. The world's destructor still calls the broadphase and dispatcher,
// and compound algorithms return their blocks to compoundPairs, so that store outlasts the
// dispatcher. No live record may still be in the world.
void PhysicsWorld::Impl::dropWorld() {
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
    compoundPairs.reset();
    spareColliders.clear();
    spareBodies.clear();
}

// Vehicles go first because they hang on a chassis body, then colliders, then bodies. After a
// dropWorld the lists are empty, so the null world is not touched.
void PhysicsWorld::Impl::clearAll() {
    for (auto& v : vehicles) dropVehicle(*v);
    for (auto& c : colliders) detachCollider(*c);
    for (auto& b : bodies) {
        if (b->inWorld) world->removeRigidBody(b->body.get());
        b->inWorld = false;
        // With its world_ cleared, a component that outlives this world and is removed later
        // returns at the first check.
        if (b->component) b->component->body_ = nullptr, b->component->world_ = nullptr;
    }
    for (auto& c : colliders)
        if (c->component) c->component->world_ = nullptr, c->component->proxy_ = nullptr;
    vehicles.clear();
    colliders.clear();
    bodies.clear();
    deadColliders.clear();
    deadBodies.clear();
    previous.clear();
}

// ---------------------------------------------------------------- records

std::unique_ptr<PhysicsWorld::Impl::ColliderRec> PhysicsWorld::Impl::newColliderRec() {
    // With no spare left a plain new record does the same job; it just has no parked object to
    // reuse.
    if (spareColliders.empty()) return std::make_unique<ColliderRec>();
    std::unique_ptr<ColliderRec> r = std::move(spareColliders.back());
    spareColliders.pop_back();
    // As a new record, keeping the vectors' room.
    r->component = nullptr;
    r->seq = 0;
    r->removed = false;
    r->needsBuild = true;
    r->trigger = false;
    r->attached = false;
    r->owner = nullptr;
    r->shape = nullptr;
    r->primitive.emplace<std::monostate>();
    r->meshShape.reset();
    r->meshVertices.clear();
    r->meshIndices.clear();
    r->mesh.reset();
    // keptTrigger and keptStatic are left alone on purpose: they are the memory attachCollider
    // builds the next object in.
    r->object.reset();
    r->isRigid = false;
    r->childIndex = -1;
    r->lastPos = glm::vec3(NAN);
    r->lastRot = glm::quat(NAN, NAN, NAN, NAN);
    r->poseRevision = 0;
    return r;
}

std::unique_ptr<PhysicsWorld::Impl::BodyRec> PhysicsWorld::Impl::newBodyRec() {
    // As with colliders, an empty spare list costs only allocations. Such a record has neither
    // body nor compound yet; add and rebuildBodyShape make them.
    if (spareBodies.empty()) return std::make_unique<BodyRec>();
    std::unique_ptr<BodyRec> b = std::move(spareBodies.back());
    spareBodies.pop_back();
    b->component = nullptr;
    b->seq = 0;
    b->removed = false;
    b->inWorld = false;
    b->needsShape = true;
    b->needsDef = true;
    // The old children point at shapes of colliders that may be gone; emptying drops them and
    // keeps the array's room. The old body stays for add to build over.
    if (b->compound) emptyCompound(*b->compound);
    b->parts.clear();
    b->group = kDynamic;
    b->lastPos = glm::vec3(NAN);
    b->lastRot = glm::quat(NAN, NAN, NAN, NAN);
    b->poseRevision = 0;
    return b;
}

// Only the owning list changes, not a record's address. The contents are reset later, when
// newColliderRec or newBodyRec hands the record out.
void PhysicsWorld::Impl::reuseDeadRecords() {
    for (auto& c : deadColliders) spareColliders.push_back(std::move(c));
    for (auto& b : deadBodies) spareBodies.push_back(std::move(b));
    deadColliders.clear();
    deadBodies.clear();
}

// ---------------------------------------------------------------- look-up

PhysicsWorld::Impl::BodyRec* PhysicsWorld::Impl::recOf(const RigidBody& rb) {
    for (auto& b : bodies)
        if (b->component == &rb) return b.get();
    return nullptr;
}

// Walks from the collider's own object towards the root, and the nearest registered body wins: for
// a collider below a car that is itself below a ferry, both with bodies, that is the car. Bodies
// not registered here are passed over; null means the collider stands alone.
PhysicsWorld::Impl::BodyRec* PhysicsWorld::Impl::ownerOf(const Collider& c) {
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->world_)
                if (BodyRec* rec = recOf(*rb)) return rec;
    return nullptr;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Impl::syncStructure() {
    // Each pass feeds the next: attaching colliders sets needsShape on their owners, rebuilding
    // sets needsDef, and applyDef puts the body into the world, where a vehicle needs its chassis.
    // Separate passes also mean one rebuild per body, however many of its colliders changed.
    structureDirty = false;
    for (auto& c : colliders) {
        ColliderRec& r = *c;
        BodyRec* owner = ownerOf(*r.component);
        // Colliders whose owner, trigger flag and shape are all current are skipped, so a sync
        // redoes only what changed.
        if (r.attached && !r.needsBuild && owner == r.owner && r.trigger == r.component->isTrigger) continue;
        // Has to come before buildShape, which frees the shape the old object uses.
        detachCollider(r);
        if (r.needsBuild) buildShape(r);
        r.needsBuild = false;
        attachCollider(r, owner);
    }
    for (auto& b : bodies)
        if (b->needsShape) rebuildBodyShape(*b);
    for (auto& b : bodies)
        if (b->needsDef) applyDef(*b);
    for (auto& v : vehicles) {
        // A vehicle needs a dynamic chassis that is in the world. One that loses it is dropped but
        // stays in the list, and every later sync tries to build it again.
        if (v->raycast && (!v->chassis || v->chassis->removed || !v->chassis->inWorld || v->chassis->component->isKinematic()))
            dropVehicle(*v);
        if (!v->raycast) buildVehicle(*v);
    }
}

// Carries over poses that game code changed since the last step. Bodies and colliders with an
// object of their own are handled; a compound's children have none and move with their body.
void PhysicsWorld::Impl::pushPoses() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.inWorld) continue;
        const Transform& t = b.component->object().transform();
        // Unmoved since lastPos was read: nothing to compare, nothing to push.
        const std::uint64_t revision = t.poseRevision();
        if (revision == b.poseRevision) continue;
        b.poseRevision = revision;
        const glm::vec3 p = t.position();
        const glm::quat q = t.rotation();
        // A new revision with the same pose stops here, so a sleeping body is not woken for
        // nothing.
        if (p == b.lastPos && q == b.lastRot) continue;
        b.lastPos = p;
        b.lastRot = q;
        btRigidBody& body = *b.body;
        body.setWorldTransform(toBt(p, q));
        // Moving a dynamic body by hand is a jump, so its interpolation pose jumps along and it
        // wakes. A kinematic body keeps the old interpolation pose, because Bullet derives its
        // velocity from the difference, and that is what lets it push and carry others.
        if (!b.component->isKinematic()) {
            body.setInterpolationWorldTransform(body.getWorldTransform());
            body.activate(true);
        }
    }
    for (auto& cp : colliders) {
        ColliderRec& r = *cp;
        if (!r.object) continue;
        const std::uint64_t revision = r.component->object().transform().poseRevision();
        if (revision == r.poseRevision) continue;
        r.poseRevision = revision;
        // The collider's center counts in, so turning or scaling the object can move this point
        // even when its position stays.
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

void PhysicsWorld::Impl::pullPoses() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        // Kinematic bodies are led by their transforms, so nothing is read back for them.
        if (!b.inWorld || b.component->isKinematic()) continue;
        const btTransform& w = b.body->getWorldTransform();
        Transform& t = b.component->object().transform();
        t.setPosition(toGlm(w.getOrigin()));
        t.setRotation(toGlm(w.getRotation()));
        // Read back from the transform instead of taken from Bullet, since the conversion may
        // round. pushPoses then finds exactly these values and does not mistake the simulation's
        // own motion for a jump.
        b.lastPos = t.position();
        b.lastRot = t.rotation();
        b.poseRevision = t.poseRevision();
    }
    for (auto& v : vehicles)
        if (v->raycast) placeWheels(*v);
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : engine_(engine), impl_(std::make_unique<Impl>(settings)) {}

PhysicsWorld::~PhysicsWorld() {
    // The engine must stop stepping this system before its state goes.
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
    // Stored in any case, so a world built later, and bodies defined later, start with the new
    // value.
    impl_->settings.gravity = g;
    if (impl_->world) impl_->world->setGravity(toBt(g));
}

// The direction may have any length above the tiny limit; distance is always measured in world
// units along it. Because a pending structure change is applied first, a ray sees colliders added
// in the same frame, though moved transforms only count after the next pushPoses.
std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 from, glm::vec3 direction, float maxDistance, bool includeTriggers) const {
    if (glm::length(direction) < 1e-6f || maxDistance <= 0) return std::nullopt;
    if (impl_->structureDirty) impl_->syncStructure();  // colliders added since the last step
    if (!impl_->world) return std::nullopt;  // nothing has joined
    const glm::vec3 dir = glm::normalize(direction);
    const btVector3 a = toBt(from), b = toBt(from + dir * maxDistance);
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        bool triggers;
        int child = -1;
        Callback(const btVector3& f, const btVector3& t, bool tr) : ClosestRayResultCallback(f, t), triggers(tr) {
            // Chooses Bullet's GJK cast against convex shapes in place of its default subsimplex
            // cast.
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        // The base version is not called, so groups and masks play no part in a ray; only contact
        // response and the user index decide.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!triggers && !o->hasContactResponse()) return false;
            return o->getUserIndex() != 0;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // Bullet reports a convex child of a compound by its index in m_triangleIndex. Hits
            // arrive only when closer than the last, so the value kept belongs to the closest one.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    } cb(a, b, includeTriggers);
    impl_->world->rayTest(a, b, cb);
    if (!cb.hasHit()) return std::nullopt;
    // The number means a child only for a body's compound. On a static mesh it is a triangle, so
    // -1 is passed instead.
    const bool compound = cb.m_collisionObject->getUserIndex() == kBodyObject;
    Impl::ColliderRec* rec = impl_->colliderAt(cb.m_collisionObject, compound ? cb.child : -1);
    if (!rec) return std::nullopt;
    RayHit hit;
    hit.collider = rec->component;
    hit.object = &rec->component->object();
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
    // The fraction runs from 0 to 1 along the ray: 0.25 of a 40 long ray is 10.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return hit;
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::vehicleCount() const { return impl_->vehicles.size(); }
std::size_t PhysicsWorld::touchingPairCount() const { return impl_->previous.size(); }
std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::fixedStep(double dt) {
    Impl& m = *impl_;
    if (m.structureDirty) m.syncStructure();
    // Removed records outlived the last dispatch; the rebuild above no longer points at them.
    m.reuseDeadRecords();
    if (!m.world) {  // nothing has joined since the world was last emptied: an empty step
        ++m.steps;
        return;
    }
    m.pushPoses();
    for (auto& v : m.vehicles)
        if (v->raycast) m.driveVehicle(*v, static_cast<float>(dt));
    const auto step = static_cast<btScalar>(dt);
    // One substep of exactly dt: each call advances the simulation by one tick and leaves no
    // remainder for Bullet to interpolate.
    m.world->stepSimulation(step, 1, step);
    ++m.steps;
    // Transforms are written before contacts are delivered, so whoever receives a contact sees the
    // poses after the step.
    m.pullPoses();
    m.gatherPairs();
    m.diffPairs();
    m.deliverContacts(engine_);
}

void PhysicsWorld::sceneUnloading(Scene& scene) {
    Impl& m = *impl_;
    auto inScene = [&](const Component* c) { return &c->object().scene() == &scene; };
    // Vehicles go before the bodies they ride on. The loops run backwards because removal erases
    // from the list and moves only entries already visited.
    for (std::size_t k = m.vehicles.size(); k-- > 0;) {
        const RigidBody* chassis = m.vehicles[k]->vehicle->chassis();
        // A vehicle that has lost its chassis belongs to no scene any more and goes as well.
        if (!chassis || inScene(chassis)) destroyVehicle(*m.vehicles[k]->vehicle);
    }
    for (std::size_t k = m.colliders.size(); k-- > 0;)
        if (inScene(m.colliders[k]->component)) remove(*m.colliders[k]->component);
    for (std::size_t k = m.bodies.size(); k-- > 0;)
        if (inScene(m.bodies[k]->component)) remove(*m.bodies[k]->component);
    // An empty world starts afresh, so a reloaded scene repeats the first run exactly. It is built
    // again only when something joins (the next scene may have no physics, the run may be ending).
    if (m.colliders.empty() && m.bodies.empty() && m.vehicles.empty()) {
        // These are destroyed instead of becoming spares, since ensureWorld makes a fresh set with
        // the next world.
        m.deadColliders.clear();
        m.deadBodies.clear();
        m.previous.clear();
        m.dropWorld();
        m.nextSeq = 1;
    }
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::add(RigidBody& rb) {
    Impl& m = *impl_;
    if (rb.world_ == this) return;
    m.ensureWorld();
    std::unique_ptr<Impl::BodyRec> rec = m.newBodyRec();
    rec->component = &rb;
    rec->seq = m.nextSeq++;
    // The floor keeps a mass of 0 from making the body static; applyDef uses the same one.
    const btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.def_.mass, 0.001f), nullptr, &m.placeholder);
    if (rec->body) {  // a kept record: a new body in the old one's place
        rec->body->~btRigidBody();
        new (rec->body.get()) btRigidBody(info);
    } else {
        rec->body = std::make_unique<btRigidBody>(info);
    }
    const Transform& t = rb.object().transform();
    rec->body->setWorldTransform(toBt(t.position(), t.rotation()));
    rec->body->setInterpolationWorldTransform(rec->body->getWorldTransform());
    // The record's address holds while the lists move its unique_ptr around, so Bullet may keep
    // it.
    rec->body->setUserPointer(rec.get());
    rec->body->setUserIndex(kBodyObject);
    // Matches the pose just given to Bullet, so the first pushPoses does not treat it as a move.
    rec->lastPos = t.position();
    rec->lastRot = t.rotation();
    rec->poseRevision = t.poseRevision();
    rb.world_ = this;
    rb.body_ = rec->body.get();
    // The body is not in Bullet's world yet; needsShape and needsDef are set in a new record, and
    // the next sync brings it in.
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
    // Vehicles let go of the chassis while it is still in the world.
    for (auto& v : m.vehicles)
        if (v->chassis == &b) m.dropVehicle(*v);
    if (b.inWorld) m.world->removeRigidBody(b.body.get());
    b.inWorld = false;
    // Set before the colliders are detached, so detachCollider does not ask a body that is leaving
    // for a new shape.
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
    m.ensureWorld();
    std::unique_ptr<Impl::ColliderRec> rec = m.newColliderRec();
    rec->component = &c;
    rec->seq = m.nextSeq++;
    c.world_ = this;
    c.proxy_ = rec.get();
    // No shape is built yet: needsBuild leaves that to the next sync, so fields set between now
    // and then still count.
    m.colliders.push_back(std::move(rec));
    m.structureDirty = true;
}

void PhysicsWorld::remove(Collider& c) {
    Impl& m = *impl_;
    if (c.world_ != this) return;
    auto it = std::find_if(m.colliders.begin(), m.colliders.end(), [&](auto& r) { return r->component == &c; });
    // Cleared before the search result is checked, so the component is unlinked even when no
    // record is found.
    c.world_ = nullptr;
    c.proxy_ = nullptr;
    if (it == m.colliders.end()) return;
    Impl::ColliderRec& r = **it;
    m.detachCollider(r);
    r.removed = true;
    m.erasePairsOf(&r);
    // The record must not be freed here: a body's compound may point at its shape until the next
    // sync rebuilds it.
    m.deadColliders.push_back(std::move(*it));
    m.colliders.erase(it);
    m.structureDirty = true;
}

// The returned reference survives growth of the list, as each vehicle is held by pointer. It ends
// with destroyVehicle or when the chassis's scene unloads.
Vehicle& PhysicsWorld::createVehicle(RigidBody& chassis, const VehicleDef& def) {
    Impl& m = *impl_;
    m.ensureWorld();
    auto rec = std::make_unique<Impl::VehicleRec>();
    rec->vehicle.reset(new Vehicle(chassis, def));
    m.prepareVehicle(*rec);
    Vehicle& v = *rec->vehicle;
    m.vehicles.push_back(std::move(rec));
    m.structureDirty = true;  // built on its chassis before the next step
    return v;
}

void PhysicsWorld::destroyVehicle(Vehicle& vehicle) {
    Impl& m = *impl_;
    auto it = std::find_if(m.vehicles.begin(), m.vehicles.end(), [&](auto& r) { return r->vehicle.get() == &vehicle; });
    // A vehicle this world does not know is ignored.
    if (it == m.vehicles.end()) return;
    m.dropVehicle(**it);
    m.vehicles.erase(it);
}

void PhysicsWorld::bodyChanged(RigidBody& rb) {
    // Only marks the record, so several changes before a step cost one rebuild. A body that is not
    // registered is ignored.
    if (Impl::BodyRec* b = impl_->recOf(rb)) {
        b->needsDef = true;
        // A mesh collider may join or leave the compound with the kinematic flag.
        b->needsShape = true;
        impl_->structureDirty = true;
    }
}

void PhysicsWorld::colliderChanged(Collider& c) {
    // proxy_ is null while the collider is in no world, and then there is nothing to rebuild.
    if (auto* r = static_cast<Impl::ColliderRec*>(c.proxy_)) {
        r->needsBuild = true;
        impl_->structureDirty = true;
    }
}

// Unlike pushPoses this acts at once and compares nothing, so a dynamic body always wakes. The
// interpolation pose follows for kinematic bodies too, so the jump gives them no velocity. The
// velocities set on the body stay as they are.
void PhysicsWorld::syncBodyNow(RigidBody& rb) {
    Impl::BodyRec* b = impl_->recOf(rb);
    if (!b) return;
    const Transform& t = rb.object().transform();
    b->lastPos = t.position();
    b->lastRot = t.rotation();
    b->poseRevision = t.poseRevision();
    const btTransform pose = toBt(b->lastPos, b->lastRot);
    b->body->setWorldTransform(pose);
    b->body->setInterpolationWorldTransform(pose);
    if (!rb.isKinematic()) b->body->activate(true);
}

// The owner dates from the last sync, so a collider added since then has none yet. Triggers below
// a body report that body too.
RigidBody* PhysicsWorld::bodyOf(const Collider& c) const {
    auto* r = static_cast<const Impl::ColliderRec*>(c.proxy_);
    return r && r->owner ? r->owner->component : nullptr;
}

}  // namespace cb
