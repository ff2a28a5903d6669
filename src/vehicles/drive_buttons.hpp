#pragma once
// The on-screen driving pedals and steering buttons: each fixed step while one is held, what their
// hold controls report becomes the input of the cars they drive; letting go of all clears it.
// The brake pedal brakes while the car rolls forward and reverses once it has (nearly) stopped.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/packages/car_controller.hpp"
#include "vehicles/pointer_down_check.hpp"

namespace cb::game {

class DriveButtons : public Component {
    CB_CLASS(DriveButtons)
    Handle<PointerDownCheck> throttle;
    Handle<PointerDownCheck> brake;
    Handle<PointerDownCheck> steerLeft;
    Handle<PointerDownCheck> steerRight;
    std::vector<Handle<CarController>> cars;  // hidden ones take the input too but do not move
    float reverseBelow = 1.0f;  // forward speed under which the brake pedal reverses

    void onFixedStep() override;
    // Controls hidden with the canvas let go of the cars.
    void onDeactivate() override;

private:
    bool holding_ = false;  // a control was held at the last step
};

}  // namespace cb::game
