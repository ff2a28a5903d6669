#pragma once
// Keys and a gamepad played by hand: the device-independent controls become what a finger does,
// on the same hold controls, throttle lever, stick and buttons, so the game sees one path.
#include "platform/core/engine.hpp"
#include "platform/video/input_devices.hpp"

namespace cb::game {
class DriveButtons;
class HelicopterController;
}  // namespace cb::game

namespace cb::app {

class HandControls {
public:
    // Once a frame, before the engine's frame: takes the presses and maps what is held.
    void apply(Engine& engine, Controls& controls);

private:
    void drive(game::DriveButtons& pads, const Controls& c);
    void release(game::DriveButtons* pads);  // lets go of what the keys hold on them
    void fly(game::HelicopterController& heli, const Controls& c);
    void confirm(Engine& engine);
    void back(Engine& engine, bool pauseOnly);
    void focusLost(Engine& engine);

    Handle<game::DriveButtons> pads_;
    bool held_[4] = {};  // throttle, brake, left, right: what the keys last set
    bool flying_ = false, steering_ = false;  // lever / stick last set by keys or a pad
    bool muted_ = false;
};

}  // namespace cb::app
