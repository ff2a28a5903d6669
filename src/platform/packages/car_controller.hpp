#pragma once
// Vehicle package: a four-wheeled car, a component over the physics world's raycast vehicle.
//
// The chassis is the RigidBody on the car's own object; when the object has none, the car adds
// one and a box collider of the tuning's chassisSize on activation. The controller only feeds the
// vehicle: its input (throttle, brake, steer, each -1..1), its tuning and whether it takes input.
// A disabled car takes no input and gets no engine force, yet keeps its wheels.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/vehicle.hpp"

namespace cb {

class RigidBody;

// The package's cars.
namespace carPresets {
VehicleDef jeep();
VehicleDef truck();
VehicleDef submarineHull();  // a heavy, slow hull on long soft "wheels" over the sea floor
}  // namespace carPresets

class CarController : public Component {
    CB_CLASS(CarController)
    CarController() = default;
    explicit CarController(const VehicleDef& t) : tuning_(t) {}

    // Optional visual wheels: front left, front right, rear left, rear right.
    std::vector<Handle<Transform>> wheels;

    // What keys, a gamepad or the on-screen hold controls ask for; kept across activations.
    VehicleInput& input() { return vehicle_ ? vehicle_->input : input_; }
    const VehicleInput& input() const { return vehicle_ ? vehicle_->input : input_; }

    const VehicleDef& tuning() const { return tuning_; }
    void setTuning(const VehicleDef& t);
    // Loads the tuning of "jeep", "truck" or "submarine"; logs an error for other names.
    void usePreset(std::string name);

    // Upright at its position with its heading kept, all velocities zero.
    void resetInPlace();

    float forwardSpeed() const;  // along the car's forward axis, world units per second
    int wheelsOnGround() const;
    glm::vec3 wheelPosition(int wheel) const;
    glm::quat wheelRotation(int wheel) const;
    RigidBody* chassis() const;
    // On its wheels in the world.
    bool hasVehicle() const { return vehicle_ && vehicle_->isBuilt(); }
    Vehicle* vehicle() const { return vehicle_.get(); }

    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;

private:
    VehicleDef tuning_ = carPresets::jeep();
    VehicleInput input_;  // until the vehicle exists
    Handle<Vehicle> vehicle_;
};

}  // namespace cb
