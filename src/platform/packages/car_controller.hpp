#pragma once
// Vehicle package: a four-wheeled car on Bullet's raycast vehicle.
//
// The chassis is the RigidBody on the car's own object; when the object has none, the car adds
// one and a box collider of chassisSize on activation. The physics world drives the car each
// fixed step from the inputs throttle, brake and steer (each clamped to -1..1; a negative brake
// counts as none). A disabled car takes no input and gets no engine force, yet keeps its wheels.
// Axes: +Z forward, +Y up, +X right; steer +1 turns right.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

class btRaycastVehicle;

namespace cb {

class PhysicsWorld;
class RigidBody;

// Tuning of one car. Forces in newtons, speeds in world units (metres) per second.
struct CarTuning {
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
    glm::vec3 chassisSize{1.8f, 0.8f, 4.0f};  // full size of the added box collider
    // Wheel mount: x half track, y mount height from the chassis origin, z half wheelbase.
    glm::vec3 wheelOffset{0.85f, -0.2f, 1.35f};

    static CarTuning jeep();
    static CarTuning truck();
    static CarTuning submarineHull();
};

class CarController : public Component {
    CB_CLASS(CarController)
    CarController() = default;
    explicit CarController(const CarTuning& t) : tuning(t) {}

    CarTuning tuning = CarTuning::jeep();
    float throttle = 0.0f;  // -1 full reverse .. +1 full forward
    float brake = 0.0f;     // 0 .. 1
    float steer = 0.0f;     // -1 left .. +1 right
    // Optional visual wheels: front left, front right, rear left, rear right.
    std::vector<Handle<Transform>> wheels;

    // Upright at its position with its heading kept, all velocities zero.
    void resetInPlace();
    // Loads the tuning of "jeep", "truck" or "submarine"; logs an error for other names.
    void usePreset(std::string name);

    float forwardSpeed() const;  // along the car's forward axis, world units per second
    int wheelsOnGround() const;
    glm::vec3 wheelPosition(int wheel) const;
    glm::quat wheelRotation(int wheel) const;
    RigidBody* chassis() const;
    bool hasVehicle() const { return vehicle_ != nullptr; }

    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    btRaycastVehicle* vehicle_ = nullptr;  // owned by the world
};

}  // namespace cb
