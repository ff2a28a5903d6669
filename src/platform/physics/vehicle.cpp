/*
 * Builds a four-wheeled Bullet raycast vehicle on a chassis body, drives it from the player-facing
 * input and copies its wheel poses back to visual transforms. prepareVehicle makes the ray caster
 * that buildVehicle needs. Once built, driveVehicle sets engine, brake and steering values for the
 * step, and placeWheels reads the resulting poses after it. The record holds the Bullet vehicle,
 * while the Vehicle keeps only a raw pointer that is null when not built. The query methods test
 * that pointer and fall back to the chassis pose or zero, and dropVehicle clears it.
 */
#include "platform/physics/vehicle.hpp"

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/scene_object.hpp"
#include "platform/physics/bullet_access.hpp"
#include "platform/physics/bullet_math.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/rigid_body.hpp"

namespace cb {

namespace {

// Wheels see only solid things other than their own chassis.
struct VehicleRaycaster final : btVehicleRaycaster {
    btDynamicsWorld* world = nullptr;
    const btCollisionObject* self = nullptr;  // set when the vehicle is built on its chassis

    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* self;
        Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // the default is a few cm off on boxes
        }
        // The chassis is refused here because a wheel ray starts at its mount and could otherwise
        // hit its own car first. Objects without contact response, such as triggers, are refused
        // too, before Bullet's group and mask filter.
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
        // Null tells Bullet that the wheel has no ground, so a hit on something that is not a
        // rigid body counts as a miss.
        if (!body || !body->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        // Bullet multiplies this fraction by rest length plus radius. With the defaults the ray is
        // 0.85 long, so 0.8 means 0.68 to the ground and, less the radius of 0.45, a suspension
        // length of 0.23.
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }
};

// Runs at the build and again in each driveVehicle call, which is how a new definition reaches
// existing wheels. Rest length, radius and mounts are not among these values: they are passed to
// addWheel and change only with a rebuild.
void applyWheelTuning(btRaycastVehicle& v, const VehicleDef& t) {
    for (int k = 0; k < v.getNumWheels(); ++k) {
        btWheelInfo& w = v.getWheelInfo(k);
        w.m_suspensionStiffness = t.suspensionStiffness;
        w.m_wheelsDampingCompression = t.suspensionCompression;
        w.m_wheelsDampingRelaxation = t.suspensionDamping;
        w.m_frictionSlip = t.wheelFriction;
        w.m_rollInfluence = t.rollInfluence;
        // Bullet takes the travel in centimetres, so 0.3 becomes 30.
        w.m_maxSuspensionTravelCm = t.suspensionTravel * 100.0f;
        // Caps each wheel's spring at three times the weight of the whole car: 1200 kg gives about
        // 35,316 N.
        w.m_maxSuspensionForce = t.mass * 9.81f * 3.0f;
    }
}

}  // namespace

// ---------------------------------------------------------------- Vehicle

Vehicle::Vehicle(RigidBody& chassis, const VehicleDef& def) : chassis_(chassis), def_(def) {}

Vehicle::~Vehicle() = default;

RigidBody* Vehicle::chassis() const { return chassis_.get(); }

// Projects the velocity on the forward axis, so sideways sliding adds nothing and reversing gives
// a negative speed.
float Vehicle::forwardSpeed() const {
    const RigidBody* rb = chassis();
    return rb ? glm::dot(rb->velocity(), rb->object().transform().forward()) : 0.0f;
}

int Vehicle::wheelsOnGround() const {
    if (!raycast_) return 0;
    int n = 0;
    for (int k = 0; k < raycast_->getNumWheels(); ++k)
        if (raycast_->getWheelInfo(k).m_raycastInfo.m_isInContact) ++n;
    return n;
}

glm::vec3 Vehicle::wheelPosition(int wheel) const {
    // Bullet guards the wheel index only with an assertion, so the range is tested here before
    // getWheelInfo is called.
    if (!raycast_ || wheel < 0 || wheel >= raycast_->getNumWheels()) {
        const RigidBody* rb = chassis();
        return rb ? rb->object().transform().position() : glm::vec3(0.0f);
    }
    return toGlm(raycast_->getWheelInfo(wheel).m_worldTransform.getOrigin());
}

glm::quat Vehicle::wheelRotation(int wheel) const {
    if (!raycast_ || wheel < 0 || wheel >= raycast_->getNumWheels()) {
        const RigidBody* rb = chassis();
        return rb ? rb->object().transform().rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    return toGlm(raycast_->getWheelInfo(wheel).m_worldTransform.getRotation());
}

void Vehicle::resetSuspension() {
    if (raycast_) raycast_->resetSuspension();
}

// The inputs are stored as given and clamped only in driveVehicle, so a read returns the unclamped
// value. The last two entries are computed and have no setter.
CB_REGISTER(Vehicle, Entity) {
    t.property("throttle", [](const Vehicle& v) { return v.input.throttle; }, [](Vehicle& v, float x) { v.input.throttle = x; });
    t.property("brake", [](const Vehicle& v) { return v.input.brake; }, [](Vehicle& v, float x) { v.input.brake = x; });
    t.property("steer", [](const Vehicle& v) { return v.input.steer; }, [](Vehicle& v, float x) { v.input.steer = x; });
    t.field("inputEnabled", &Vehicle::inputEnabled);
    t.property("forwardSpeed", [](const Vehicle& v) { return v.forwardSpeed(); }, nullptr);
    t.property("wheelsOnGround", [](const Vehicle& v) { return v.wheelsOnGround(); }, nullptr);
}

// ---------------------------------------------------------------- in the world

void PhysicsWorld::Impl::prepareVehicle(VehicleRec& v) { v.raycaster = std::make_unique<VehicleRaycaster>(); }

// The world holds a plain pointer to the action, so it must be removed before the vehicle is
// destroyed. The ray caster stays in the record for the next build. A record that was never built
// passes through unharmed.
void PhysicsWorld::Impl::dropVehicle(VehicleRec& v) {
    if (v.raycast) world->removeAction(&*v.raycast);
    v.raycast.reset();
    v.chassis = nullptr;
    v.vehicle->raycast_ = nullptr;
}

// Returns with nothing built unless the chassis is a dynamic body in the world. The record must
// not hold a built vehicle, since no old action is removed here.
void PhysicsWorld::Impl::buildVehicle(VehicleRec& v) {
    RigidBody* rb = v.vehicle->chassis();
    BodyRec* chassis = rb ? recOf(*rb) : nullptr;
    if (!chassis || !chassis->inWorld || rb->isKinematic()) return;
    const VehicleDef& t = v.vehicle->def();
    // The vehicle's mass overrides the body's own, and is applied before the wheels are added.
    if (rb->def_.mass != t.mass) {
        rb->def_.mass = t.mass;
        applyDef(*chassis);
    }
    btRigidBody* body = chassis->body.get();
    // A sleeping body would not answer the throttle, so the chassis is kept from falling asleep.
    body->setActivationState(DISABLE_DEACTIVATION);
    v.chassis = chassis;
    auto& raycaster = static_cast<VehicleRaycaster&>(*v.raycaster);
    raycaster.world = world.get();
    raycaster.self = body;
    btRaycastVehicle::btVehicleTuning tuning;
    btRaycastVehicle& car = v.raycast.emplace(tuning, body, v.raycaster.get());
    // The wheel arrays use storage in the record, starting empty with room for four, so adding
    // four wheels needs no allocation. This must precede addWheel, and the storage must outlive
    // the vehicle. The other four arrays are private to Bullet, hence the accessors.
    car.m_wheelInfo.initializeFromBuffer(v.wheelRoom, 0, 4);
    (car.*member(bullet_access::WheelForwards{})).initializeFromBuffer(v.forwardRoom, 0, 4);
    (car.*member(bullet_access::WheelAxles{})).initializeFromBuffer(v.axleRoom, 0, 4);
    (car.*member(bullet_access::WheelForwardImpulses{})).initializeFromBuffer(v.forwardImpulseRoom, 0, 4);
    (car.*member(bullet_access::WheelSideImpulses{})).initializeFromBuffer(v.sideImpulseRoom, 0, 4);
    // Axis indices for right, up and forward: X, Y and Z.
    v.raycast->setCoordinateSystem(0, 1, 2);
    const glm::vec3 o = t.wheelOffset;
    // Front left, front right, rear left, rear right: the order of the visual wheels. Steering and
    // drive rely on indices 0 and 1 being the front.
    const glm::vec3 mounts[4] = {{-o.x, o.y, o.z}, {o.x, o.y, o.z}, {-o.x, o.y, -o.z}, {o.x, o.y, -o.z}};
    for (int k = 0; k < 4; ++k)
        v.raycast->addWheel(toBt(mounts[k]), btVector3(0, -1, 0), btVector3(-1, 0, 0), t.suspensionRestLength, t.wheelRadius,
                            tuning, k < 2);
    // The wheels were added with Bullet's default tuning, which this replaces before the first
    // step.
    applyWheelTuning(*v.raycast, t);
    v.raycast->resetSuspension();
    world->addAction(&car);
    v.vehicle->raycast_ = &car;
}

// The record must hold a built vehicle, as the pointer is used unchecked. The values set here stay
// on the wheels until the next call, so each one is written every time, zeros included.
void PhysicsWorld::Impl::driveVehicle(VehicleRec& rec, float dt) {
    const Vehicle& vehicle = *rec.vehicle;
    btRaycastVehicle& v = *rec.raycast;
    const VehicleDef& t = vehicle.def();
    applyWheelTuning(v, t);
    // Something else may have changed the state since the build. forceActivationState sets it
    // unconditionally, while setActivationState would leave a body with simulation disabled as it
    // is.
    if (v.getRigidBody()->getActivationState() != DISABLE_DEACTIVATION)
        v.getRigidBody()->forceActivationState(DISABLE_DEACTIVATION);
    const bool on = vehicle.inputEnabled;
    const VehicleInput& in = vehicle.input;
    const float throttle = on ? std::clamp(in.throttle, -1.0f, 1.0f) : 0.0f;
    const float brake = on ? std::clamp(in.brake, 0.0f, 1.0f) : 0.0f;
    const float steer = on ? std::clamp(in.steer, -1.0f, 1.0f) : 0.0f;
    const btVector3 fwd = v.getRigidBody()->getWorldTransform().getBasis().getColumn(2);
    const float speed = v.getRigidBody()->getLinearVelocity().dot(fwd);

    // The speed limits cut only force that would add speed in the same direction: at 30 forward,
    // reverse throttle still pushes. With maxSpeed 28, reverse drive ends at about 9.3. Any
    // braking cancels the drive.
    float force = throttle * t.engineForce;
    if (throttle > 0 && speed >= t.maxSpeed) force = 0;
    if (throttle < 0 && -speed >= t.maxSpeed / 3.0f) force = 0;
    if (brake > 0) force = 0;
    // Bullet brakes as an impulse per wheel and step; a little rolling resistance when coasting.
    const float brakeShare = std::max(brake, force == 0.0f ? 0.02f : 0.0f);
    // Multiplying by dt turns the force into an impulse. At dt 0.02, full brake gives 9000 * 0.02
    // / 4 = 45 per wheel, and coasting gives 0.9.
    const float brakeImpulse = brakeShare * t.brakeForce * dt / 4.0f;
    const int driven = t.fourWheelDrive ? 4 : 2;
    const float steering = steer * glm::radians(t.steeringAngle);
    // At full throttle, four driven wheels get 1500 N each; with rear drive, wheels 2 and 3 get
    // 3000 N each.
    for (int k = 0; k < 4; ++k) {
        const bool drives = t.fourWheelDrive || k >= 2;
        v.applyEngineForce(drives ? force / driven : 0.0f, k);
        v.setBrake(brakeImpulse, k);
        v.setSteeringValue(k < 2 ? steering : 0.0f, k);
    }
}

// Needs a built vehicle. The list may be shorter than four or hold empty handles; those wheels are
// simply not drawn from here.
void PhysicsWorld::Impl::placeWheels(VehicleRec& rec) {
    auto& wheels = rec.vehicle->wheels;
    for (int k = 0; k < 4 && k < static_cast<int>(wheels.size()); ++k) {
        Transform* wt = wheels[k].get();
        if (!wt) continue;
        // The vehicle placed its wheels this step; recomputing would clear their contact flags.
        const btTransform& w = rec.raycast->getWheelInfo(k).m_worldTransform;
        wt->setPosition(toGlm(w.getOrigin()));
        wt->setRotation(toGlm(w.getRotation()));
    }
}

}  // namespace cb
