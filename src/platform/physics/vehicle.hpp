#pragma once
// A four-wheeled raycast vehicle, created on a chassis body and owned and stepped by the physics
// world. Each fixed step, before the world moves, the vehicle turns its input into drive force,
// brakes and steering; after it, it places its visual wheels.
//
// The Bullet vehicle is built whenever the chassis is a dynamic body in the world and dropped when
// it leaves (deactivated, made kinematic); the Vehicle itself, its definition and its input stay.
// Axes: +Z forward, +Y up, +X right; steer +1 turns right.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/entity.hpp"
#include "platform/core/reflection.hpp"
#include "platform/core/transform.hpp"

class btRaycastVehicle;

namespace cb {

class PhysicsWorld;
class RigidBody;

// Definition of a vehicle, with the defaults of a mid-sized car. Forces in newtons, speeds in
// world units (metres) per second. Read every step, so a change applies at once (mass at the
// next build).
struct VehicleDef {
    float mass = 1200.0f;
    float engineForce = 6000.0f;  // total drive force at full throttle
    float brakeForce = 9000.0f;   // total brake force at full brake
    float maxSpeed = 28.0f;       // no drive force beyond this speed (reverse: a third of it)
    float steeringAngle = 30.0f;  // degrees at full steer
    float suspensionStiffness = 30.0f;   // per unit of chassis mass
    float suspensionCompression = 4.4f;  // damping while compressing
    float suspensionDamping = 2.3f;      // damping while relaxing
    float suspensionRestLength = 0.4f;
    float suspensionTravel = 0.3f;  // maximum travel
    float wheelRadius = 0.45f;
    float wheelFriction = 2.0f;   // grip; higher slides less
    float rollInfluence = 0.1f;   // lower keeps the car from rolling in turns
    bool fourWheelDrive = true;
    glm::vec3 chassisSize{1.8f, 0.8f, 4.0f};  // full size of a chassis box made for it
    // Wheel mount: x half track, y mount height from the chassis origin, z half wheelbase.
    glm::vec3 wheelOffset{0.85f, -0.2f, 1.35f};
};

// What the driver asks for, each in [-1, 1] (clamped when used). A negative brake counts as none;
// throttle -1 is full reverse.
struct VehicleInput {
    float throttle = 0.0f;
    float brake = 0.0f;
    float steer = 0.0f;  // -1 left .. +1 right
};

class Vehicle final : public Entity {
    CB_CLASS(Vehicle)
    ~Vehicle() override;

    VehicleInput input;
    // Off: no drive force, brake or steering (its owner is switched off), yet it keeps its wheels.
    bool inputEnabled = true;
    // Optional visual wheels the step places: front left, front right, rear left, rear right.
    std::vector<Handle<Transform>> wheels;

    const VehicleDef& def() const { return def_; }
    void setDef(const VehicleDef& def) { def_ = def; }
    RigidBody* chassis() const;
    // On its wheels in the world: the chassis is a dynamic body there.
    bool isBuilt() const { return raycast_ != nullptr; }

    float forwardSpeed() const;  // along the chassis' forward axis
    int wheelsOnGround() const;
    // A wheel's pose after the last step; the chassis pose while not built or for a bad index.
    glm::vec3 wheelPosition(int wheel) const;
    glm::quat wheelRotation(int wheel) const;
    // Springs back to rest length (after a teleport).
    void resetSuspension();

private:
    friend class PhysicsWorld;
    Vehicle(RigidBody& chassis, const VehicleDef& def);

    Handle<RigidBody> chassis_;
    VehicleDef def_;
    btRaycastVehicle* raycast_ = nullptr;  // the world's, while built
};

}  // namespace cb
