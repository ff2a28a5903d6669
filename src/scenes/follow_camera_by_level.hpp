#pragma once
// Scene set-up: on the submarine and truck levels the play camera trails that vehicle; the jeep's
// controller aims it on the jeep levels, and level 8 flies with the helicopter's own camera.
#include "platform/core/component.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/follow_camera.hpp"

namespace cb::scenes {

class FollowCameraByLevel : public Component {
    CB_CLASS(FollowCameraByLevel)
    Handle<FollowCamera> camera;
    Handle<CarController> submarine;  // level 3
    Handle<CarController> truck;      // levels 5 and 10
    float truckDistance = 11.0f;
    float truckHeight = 4.0f;

    void onFirstFrame() override;
};

}  // namespace cb::scenes
