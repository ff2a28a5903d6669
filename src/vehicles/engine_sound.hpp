#pragma once
// A car's engine note: its looping sound's pitch rises with the car's speed, idling at `idlePitch`
// and reaching `idlePitch + pitchRange` at `topSpeed` (either way, so reversing revs too).
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/packages/car_controller.hpp"

namespace cb::game {

class EngineSound : public Component {
    CB_CLASS(EngineSound)
    Handle<AudioSource> sound;
    Handle<CarController> car;
    float idlePitch = 0.7f;
    float pitchRange = 1.1f;
    float topSpeed = 20.0f;  // units a second

    void onFrame() override;
};

// The pitch for a speed, clamped to the range.
float enginePitch(float speed, float idle, float range, float top);

}  // namespace cb::game
