// The car world of bench/car_yard.hpp twice in one run, a step of each in turn: our engine's frame
// (one fixed step, the physics step timed inside it) and the same world written on Bullet directly,
// with nothing of ours around it. The ratio is our physics step over the raw one; the frame is
// what the peer engine's figure compares with (its frames hold one physics step each too).
#include <chrono>
#include <memory>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>
#include <glm/trigonometric.hpp>

#include "car_yard.hpp"
#include "timed_physics.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }

// What a plain Bullet program needs for wheels that drive through triggers: rays that skip the
// car itself and anything without contact response.
struct WheelRays final : btVehicleRaycaster {
    // Neither pointer is owned; RawYard declares its world before these rays, so the world is
    // destroyed after them.
    btDynamicsWorld* world;
    const btCollisionObject* self;
    WheelRays(btDynamicsWorld* w, const btCollisionObject* s) : world(w), self(s) {}
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* self;
        Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {
            // Rays against convex shapes use Bullet's GJK convex cast here instead of its default
            // sub-simplex one.
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        // Runs for each broadphase candidate before the exact ray test. Without the self check a
        // wheel could land on its own chassis, and without the response check it would ride up on
        // a trigger box. The base call still applies the group and mask test.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o != self && o->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
        }
    };
    // A null return tells the vehicle that this wheel has no ground under it, which is also the
    // answer when the nearest hit is not a rigid body. The fraction runs from 0 at from to 1 at
    // to, and the suspension length is derived from it.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Callback cb(from, to, self);
        world->rayTest(from, to, cb);
        const btRigidBody* body = cb.hasHit() ? btRigidBody::upcast(cb.m_collisionObject) : nullptr;
        if (!body) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }
};

// The yard on Bullet alone: the same shapes, poses, filter groups, car tuning and driving rule.
struct RawYard {
    // Bit flags: a pair collides only if each side's group is in the other's mask. Statics and
    // triggers accept group 1 alone, so they never pair among themselves; the car's mask is 1 | 2
    // | 16 = 19.
    static constexpr int kDynamicGroup = 1, kStaticGroup = 2, kTriggerGroup = 16;
    const cb::VehicleDef tuning = cbbench::yardCar();
    // Declaration order matters from here on: the world keeps pointers to the four objects before
    // it, and members are destroyed in reverse, so it goes first.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet does not own shapes or bodies. Shapes are declared before objects so that they
    // outlive the bodies using them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<WheelRays> rays;
    std::unique_ptr<btRaycastVehicle> vehicle;
    // Grows once per touching trigger pair in every step, warm-up included, so a car staying 10
    // steps in one zone adds 10. The engine's zones count only begins and ends, so the two totals
    // are not meant to match.
    long long triggerTouches = 0;

    btCollisionShape& box(glm::vec3 size) {
        // btBoxShape takes half extents: a box of size 2 is passed as 1.
        shapes.push_back(std::make_unique<btBoxShape>(bt(size * 0.5f)));
        return *shapes.back();
    }
    void addStatic(glm::vec3 pos, glm::vec3 size) {
        // Mass 0 makes the body static, and with no motion state its pose comes from
        // m_startWorldTransform.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &box(size));
        info.m_friction = 0.5f;
        info.m_startWorldTransform.setOrigin(bt(pos));
        auto body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(body.get(), kStaticGroup, kDynamicGroup);
        objects.push_back(std::move(body));
    }
    void addTrigger(glm::vec3 pos, glm::vec3 size) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&box(size));
        // Without contact response, overlaps still yield contact points for step() to count, but
        // nothing is pushed.
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        o->setActivationState(DISABLE_DEACTIVATION);
        o->getWorldTransform().setOrigin(bt(pos));
        world.addCollisionObject(o.get(), kTriggerGroup, kDynamicGroup);
        objects.push_back(std::move(o));
    }

    RawYard() {
        world.setGravity({0, -9.81f, 0});
        addStatic({0, -0.5f, 0}, {1000, 1, 1000});
        for (int k = 0; k < cbbench::kYardBoxes; ++k) addStatic(cbbench::yardBoxPosition(k), {2, 2, 2});
        for (int k = 0; k < cbbench::kYardTriggers; ++k) addTrigger(cbbench::yardTriggerPosition(k), {6, 2, 6});

        auto compound = std::make_unique<btCompoundShape>();
        btTransform identity;
        identity.setIdentity();
        compound->addChildShape(identity, &box(tuning.chassisSize));
        btVector3 inertia;
        // A dynamic body needs its inertia worked out from shape and mass; left at zero, it would
        // not turn under torque.
        compound->calculateLocalInertia(tuning.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(tuning.mass, nullptr, compound.get(), inertia);
        info.m_friction = 0.5f;
        info.m_angularDamping = 0.05f;
        info.m_startWorldTransform.setOrigin({0, 1.2f, 0});
        auto body = std::make_unique<btRigidBody>(info);
        chassis = body.get();
        // Keeps Bullet from putting the car to sleep when it moves slowly.
        chassis->setActivationState(DISABLE_DEACTIVATION);
        shapes.push_back(std::move(compound));
        world.addRigidBody(chassis, kDynamicGroup, kDynamicGroup | kStaticGroup | kTriggerGroup);
        objects.push_back(std::move(body));

        rays = std::make_unique<WheelRays>(&world, chassis);
        btRaycastVehicle::btVehicleTuning t;
        vehicle = std::make_unique<btRaycastVehicle>(t, chassis, rays.get());
        // Axis indices for right, up and forward: x, y, z. step() reads forward speed from column
        // 2 to match.
        vehicle->setCoordinateSystem(0, 1, 2);
        const glm::vec3 o = tuning.wheelOffset;
        // The two +z mounts come first, so k < 2 means a front wheel both here and in the steering
        // of step().
        const glm::vec3 mounts[4] = {{-o.x, o.y, o.z}, {o.x, o.y, o.z}, {-o.x, o.y, -o.z}, {o.x, o.y, -o.z}};
        for (int k = 0; k < 4; ++k) {
            btWheelInfo& w = vehicle->addWheel(bt(mounts[k]), {0, -1, 0}, {-1, 0, 0}, tuning.suspensionRestLength,
                                               tuning.wheelRadius, t, k < 2);
            w.m_suspensionStiffness = tuning.suspensionStiffness;
            w.m_wheelsDampingCompression = tuning.suspensionCompression;
            w.m_wheelsDampingRelaxation = tuning.suspensionDamping;
            w.m_frictionSlip = tuning.wheelFriction;
            w.m_rollInfluence = tuning.rollInfluence;
            // Bullet wants this one in centimetres: a travel of 0.3 becomes 30.
            w.m_maxSuspensionTravelCm = tuning.suspensionTravel * 100.0f;
            // Each wheel may carry up to three times the car's weight, so 1000 kg gives 29430 N.
            w.m_maxSuspensionForce = tuning.mass * 9.81f * 3.0f;
        }
        vehicle->resetSuspension();
        world.addAction(vehicle.get());
        // Six simulated seconds of settling, as many steps as Yard runs, so timing starts from
        // comparable states.
        for (int k = 0; k < 300; ++k) step();
    }
    // Everything is unregistered while it still exists; the vehicle and bodies are destroyed
    // before the world, which would otherwise be left with dangling pointers.
    ~RawYard() {
        world.removeAction(vehicle.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    void step() {
        const float speed = chassis->getLinearVelocity().dot(chassis->getWorldTransform().getBasis().getColumn(2));
        const float force = speed >= tuning.maxSpeed ? 0.0f : cbbench::kYardThrottle * tuning.engineForce;
        // Bullet's brake is an impulse limit per step, hence the factor kStep. Each wheel gets
        // 0.02 * 0.02 / 4 = 0.0001 of brakeForce, and only while the throttle is cut at top speed.
        const float brake = force == 0.0f ? 0.02f * tuning.brakeForce * kStep / 4.0f : 0.0f;
        for (int k = 0; k < 4; ++k) {
            vehicle->applyEngineForce(force / 4.0f, k);
            vehicle->setBrake(brake, k);
            vehicle->setSteeringValue(k < 2 ? cbbench::kYardSteer * glm::radians(tuning.steeringAngle) : 0.0f, k);
        }
        // Elapsed time equals the substep length, so each call runs one full step with no
        // remainder to interpolate.
        world.stepSimulation(kStep, 1, kStep);
        // The least a trigger needs: which of the touching pairs hold one.
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* p = dispatcher.getManifoldByIndexInternal(m);
            // A manifold can exist while only the bounding boxes overlap, so an empty one is no
            // touch.
            if (p->getNumContacts() > 0 && (!p->getBody0()->hasContactResponse() || !p->getBody1()->hasContactResponse()))
                ++triggerTouches;
        }
    }
};

using cbbench::TimedPhysics;

void BM_CarWorldAgainstRawBullet(benchmark::State& state) {
    cbbench::Yard yard;
    auto& world = yard.engine.service<cb::PhysicsWorld>();
    TimedPhysics timed(world);
    // The wrapper takes the world's place in the engine, so physics is not stepped twice; Yard's
    // warm-up ran before this and is not timed.
    yard.engine.removeSystem(world);
    yard.engine.addSystem(timed);
    RawYard raw;
    Clock::duration ours{}, bare{};
    long long steps = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        yard.engine.frame(kStep);
        const auto b = Clock::now();
        raw.step();
        // The clock is read before either sum is updated, which keeps the bookkeeping outside both
        // spans.
        bare += Clock::now() - b;
        ours += b - a;
        ++steps;
    }
    // The wrapper is destroyed before the yard, so the engine must have its own world back by
    // then.
    yard.engine.removeSystem(timed);
    yard.engine.addSystem(world);
    auto us = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(steps); };
    state.counters["frame_us"] = us(ours);
    state.counters["step_us"] = us(timed.spent);
    state.counters["raw_us"] = us(bare);
    state.counters["ratio"] = us(timed.spent) / us(bare);
    // Both cars still drive: the same world, not one that came to rest.
    state.counters["speed"] = yard.car->forwardSpeed();
    // Full velocity length, so sideways and vertical motion count too.
    state.counters["raw_speed"] = raw.chassis->getLinearVelocity().length();
    state.counters["zone_contacts"] = static_cast<double>(yard.zoneContacts());
    state.counters["raw_zone_touches"] = static_cast<double>(raw.triggerTouches);
}
// A fixed count of 3000 steps covers 60 simulated seconds, the same stretch of driving in each
// run.
BENCHMARK(BM_CarWorldAgainstRawBullet)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
