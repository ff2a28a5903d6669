/*
 * Runs a car by pairing the object's rigid body with a vehicle from the physics world. Activation
 * creates whatever is missing, hands over the tuning and any input set so far, and lets the
 * vehicle take input; deactivation only stops the input. While the vehicle exists its input is the
 * live one, and destruction copies it back before the vehicle goes. Tuning always stays in the
 * controller and is pushed to the vehicle on each change.
 */
#include "platform/packages/car_controller.hpp"

#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"

namespace cb {

namespace carPresets {

// The jeep is VehicleDef's own defaults, so changing those defaults changes this preset and the
// tuning a new controller starts with.
VehicleDef jeep() { return VehicleDef{}; }

// Starts from the defaults too: a field added to VehicleDef has the jeep's value here until it is
// set. Engine force over mass is 14000 / 4000 = 3.5, against 2 for the submarine hull.
VehicleDef truck() {
    VehicleDef t;
    t.mass = 4000.0f;
    t.engineForce = 14000.0f;
    t.brakeForce = 26000.0f;
    t.maxSpeed = 20.0f;
    t.steeringAngle = 25.0f;
    t.suspensionStiffness = 40.0f;
    t.suspensionCompression = 5.0f;
    t.suspensionDamping = 3.0f;
    t.suspensionRestLength = 0.5f;
    t.suspensionTravel = 0.35f;
    t.wheelRadius = 0.6f;
    t.wheelFriction = 2.5f;
    t.rollInfluence = 0.05f;
    t.fourWheelDrive = false;
    t.chassisSize = {2.4f, 1.4f, 7.0f};
    t.wheelOffset = {1.1f, -0.5f, 2.4f};
    return t;
}

// Next to the truck it has half the top speed, twice the suspension rest length (1.0 against 0.5)
// and much lower stiffness (15 against 40).
VehicleDef submarineHull() {
    VehicleDef t;
    t.mass = 6000.0f;
    t.engineForce = 12000.0f;
    t.brakeForce = 20000.0f;
    t.maxSpeed = 10.0f;
    t.steeringAngle = 20.0f;
    t.suspensionStiffness = 15.0f;
    t.suspensionCompression = 6.0f;
    t.suspensionDamping = 5.0f;
    t.suspensionRestLength = 1.0f;
    t.suspensionTravel = 0.6f;
    t.wheelRadius = 0.5f;
    t.wheelFriction = 1.5f;
    t.rollInfluence = 0.02f;
    t.fourWheelDrive = true;
    t.chassisSize = {3.0f, 2.5f, 10.0f};
    t.wheelOffset = {1.2f, -1.0f, 3.5f};
    return t;
}

}  // namespace carPresets

// The controller's copy is stored first and kept even without a vehicle, so a tuning chosen before
// activation is the one onActivate builds with.
void CarController::setTuning(const VehicleDef& t) {
    tuning_ = t;
    if (Vehicle* v = vehicle_.get()) v->setDef(t);
}

// An unknown name leaves the current tuning untouched.
void CarController::usePreset(std::string name) {
    if (name == "jeep") setTuning(carPresets::jeep());
    else if (name == "truck") setTuning(carPresets::truck());
    else if (name == "submarine") setTuning(carPresets::submarineHull());
    else log::errorf("{}: no car preset \"{}\"", describe(), name);
}

// Looked up on each call instead of cached; null until the object has a body, so callers check it.
RigidBody* CarController::chassis() const { return object().getComponent<RigidBody>(); }

// Can run many times over the car's life: the body and the vehicle are each made only when absent,
// so switching the car off and on keeps both.
void CarController::onActivate() {
    RigidBody* body = object().getComponent<RigidBody>();
    if (!body) {
        // An existing body is used as it is; the tuning's mass and chassis size go into a body and
        // box only when they are created here.
        RigidBodyDef def;
        def.mass = tuning_.mass;
        def.angularDamping = 0.1f;
        auto& box = object().addComponent<BoxCollider>();
        box.size = tuning_.chassisSize;
        body = &object().addComponent<RigidBody>(def);
    }
    if (!vehicle_) {
        Vehicle& v = engine().service<PhysicsWorld>().createVehicle(*body, tuning_);
        // Must be copied before vehicle_ is set: from then on input() returns the vehicle's input,
        // and a throttle set earlier would otherwise be lost.
        v.input = input_;
        vehicle_ = &v;
    }
    // Assigned on every activation, not just at creation, so wheels changed while the car was off
    // are picked up when it is switched on.
    vehicle_->wheels = wheels;
    vehicle_->inputEnabled = true;
}

void CarController::onDeactivate() {
    // Switched off, or its object hidden: it keeps its vehicle and wheels but takes no input.
    if (Vehicle* v = vehicle_.get()) v->inputEnabled = false;
}

void CarController::onDestroy() {
    if (Vehicle* v = vehicle_.get()) {
        // Saved while the vehicle still exists; once the handle is empty, input() falls back to
        // this copy.
        input_ = v->input;
        engine().service<PhysicsWorld>().destroyVehicle(*v);
    }
    vehicle_.reset();
}

void CarController::resetInPlace() {
    Transform& t = transform();
    glm::vec3 f = t.forward();
    f.y = 0.0f;
    if (glm::length(f) < 1e-3f) {  // nose straight up or down: the roof points the way it faced
        // A car facing +Z with its nose up has its roof towards -Z, so the sign is flipped to get
        // +Z back. With its nose down the roof already points to +Z.
        f = t.up() * (t.forward().y > 0 ? -1.0f : 1.0f);
        f.y = 0.0f;
    }
    const float heading = glm::length(f) < 1e-3f ? 0.0f : glm::degrees(std::atan2(f.x, f.z));
    const glm::quat upright = quatFromEuler({0.0f, heading, 0.0f});
    // With a body, the pose is set through it and both velocities are cleared, or the car would go
    // on moving or spinning from its upright pose.
    if (RigidBody* rb = chassis()) {
        rb->teleport(t.position(), upright);
        rb->setVelocity(glm::vec3(0.0f));
        rb->setAngularVelocity(glm::vec3(0.0f));
    } else {
        t.setRotation(upright);
    }
    if (Vehicle* v = vehicle_.get()) v->resetSuspension();
}

// Signed: negative in reverse, and sideways sliding adds nothing. A velocity of (3,0,4) with the
// nose along +Z gives 4. Without a body it is 0.
float CarController::forwardSpeed() const {
    const RigidBody* rb = chassis();
    return rb ? glm::dot(rb->velocity(), transform().forward()) : 0.0f;
}

int CarController::wheelsOnGround() const { return vehicle_ ? vehicle_->wheelsOnGround() : 0; }

// Asks for a built vehicle, not merely an existing one; until then the car's own position stands
// in for the wheel's.
glm::vec3 CarController::wheelPosition(int wheel) const {
    return hasVehicle() ? vehicle_->wheelPosition(wheel) : transform().position();
}

glm::quat CarController::wheelRotation(int wheel) const {
    return hasVehicle() ? vehicle_->wheelRotation(wheel) : transform().rotation();
}

// Defines a property named after the VehicleDef field, so renaming the field renames the property.
// The setter changes one field in a copy of the tuning and passes it through setTuning, so a
// running vehicle gets the change as well.
#define CB_TUNING(name)                                                                   \
    t.property(#name, [](const CarController& c) { return c.tuning().name; },             \
               [](CarController& c, decltype(VehicleDef::name) v) {                      \
                   VehicleDef d = c.tuning();                                              \
                   d.name = v;                                                             \
                   c.setTuning(d);                                                         \
               })

CB_REGISTER(CarController, Component) {
    // Goes through input(), so a write reaches the vehicle's input when there is one and the
    // controller's own copy otherwise.
    t.property("throttle", [](const CarController& c) { return c.input().throttle; },
               [](CarController& c, float v) { c.input().throttle = v; });
    t.property("brake", [](const CarController& c) { return c.input().brake; },
               [](CarController& c, float v) { c.input().brake = v; });
    t.property("steer", [](const CarController& c) { return c.input().steer; },
               [](CarController& c, float v) { c.input().steer = v; });
    t.field("wheels", &CarController::wheels);
    CB_TUNING(mass);
    CB_TUNING(engineForce);
    CB_TUNING(brakeForce);
    CB_TUNING(maxSpeed);
    CB_TUNING(steeringAngle);
    CB_TUNING(suspensionStiffness);
    CB_TUNING(suspensionCompression);
    CB_TUNING(suspensionDamping);
    CB_TUNING(suspensionRestLength);
    CB_TUNING(suspensionTravel);
    CB_TUNING(wheelRadius);
    CB_TUNING(wheelFriction);
    CB_TUNING(rollInfluence);
    CB_TUNING(fourWheelDrive);
    CB_TUNING(chassisSize);
    CB_TUNING(wheelOffset);
    // A null setter makes the property read-only; the value is worked out on each read.
    t.property("forwardSpeed", [](const CarController& c) { return c.forwardSpeed(); }, nullptr);
    t.property("wheelsOnGround", [](const CarController& c) { return c.wheelsOnGround(); }, nullptr);
    t.op("resetInPlace", &CarController::resetInPlace);
    t.op("usePreset", &CarController::usePreset);
}

#undef CB_TUNING

}  // namespace cb
