#pragma once
// Vehicle package: a third-person camera that trails its target car behind and above, turning
// with it smoothly, and looks at it. Runs after all per-frame updates.
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"
#include "platform/packages/car_controller.hpp"

namespace cb {

class FollowCamera : public Component {
    CB_CLASS(FollowCamera)
    Handle<CarController> target;
    float distance = 8.0f;  // behind the car
    float height = 3.0f;    // above the car
    float rotationDamping = 3.0f;  // per second; higher turns with the car sooner
    float heightDamping = 2.0f;
    glm::vec3 lookOffset{0.0f, 1.0f, 0.0f};  // point looked at, relative to the car

    void setTarget(CarController& car) { target = Handle<CarController>(car); }
    // Jumps to the trailing pose at once on the next update (after cuts).
    void snap() { snapNext_ = true; }

    void onAfterFrame() override;

private:
    bool snapNext_ = true;
    CarController* lastTarget_ = nullptr;
    float yaw_ = 0.0f;      // degrees, the heading the camera trails along
    float cameraY_ = 0.0f;  // smoothed height
};

}  // namespace cb
