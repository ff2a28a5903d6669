/*
 * Turns held on-screen controls into a fresh VehicleInput for each car at every fixed step,
 * replacing the whole previous input. `holding_` carries the last step's state, so that letting go
 * writes one neutral input and then leaves the cars alone.
 */
#include "vehicles/drive_buttons.hpp"

namespace cb::game {

CB_REGISTER(DriveButtons, Component) {
    t.field("throttle", &DriveButtons::throttle);
    t.field("brake", &DriveButtons::brake);
    t.field("steerLeft", &DriveButtons::steerLeft);
    t.field("steerRight", &DriveButtons::steerRight);
    t.field("cars", &DriveButtons::cars);
    t.field("reverseBelow", &DriveButtons::reverseBelow);
}

namespace {
bool held(const Handle<PointerDownCheck>& c) { return c->pressing; }
}  // namespace

void DriveButtons::onFixedStep() {
    const bool gas = held(throttle), stop = held(brake), left = held(steerLeft), right = held(steerRight);
    const bool any = gas || stop || left || right;
    // Only while a control is held, and once on letting go: keys or a script may drive meanwhile.
    if (!any && !holding_) return;
    holding_ = any;
    // Right alone gives 1, left alone -1, and both together cancel to 0.
    const float steer = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    for (const Handle<CarController>& h : cars) {
        CarController* car = h.get();
        if (!car) continue;
        VehicleInput in;
        in.steer = steer;
        // The brake pedal wins over gas when both are held. With reverseBelow at 1, a speed of 5
        // gives brake 1, while 0.5 or -3 gives throttle -1.
        if (stop && car->forwardSpeed() > reverseBelow) in.brake = 1.0f;
        else if (stop) in.throttle = -1.0f;
        else if (gas) in.throttle = 1.0f;
        car->input() = in;
    }
}

void DriveButtons::onDeactivate() {
    // Without this test, hiding the controls would wipe an input that keys or a script had set.
    if (!holding_) return;
    holding_ = false;
    for (const Handle<CarController>& h : cars)
        if (CarController* car = h.get()) car->input() = VehicleInput{};
}

}  // namespace cb::game
