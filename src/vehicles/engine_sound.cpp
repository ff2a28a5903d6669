/*
 * Derives a pitch from the car's speed each frame and sends it to the audio source; it does
 * nothing while either handle is empty.
 */
#include "vehicles/engine_sound.hpp"

#include <algorithm>
#include <cmath>

namespace cb::game {

CB_REGISTER(EngineSound, Component) {
    t.field("sound", &EngineSound::sound);
    t.field("car", &EngineSound::car);
    t.field("idlePitch", &EngineSound::idlePitch);
    t.field("pitchRange", &EngineSound::pitchRange);
    t.field("topSpeed", &EngineSound::topSpeed);
}

float enginePitch(float speed, float idle, float range, float top) {
    // Reversing sounds like driving forward, and a top speed of zero or less gives the idle pitch
    // instead of a division. With idle 0.8, range 1.2 and top 20, a speed of -10 gives 1.4 and 40
    // is capped at 2.0.
    const float t = top > 0.0f ? std::clamp(std::abs(speed) / top, 0.0f, 1.0f) : 0.0f;
    return idle + range * t;
}

void EngineSound::onFrame() {
    AudioSource* s = sound.get();
    const CarController* c = car.get();
    if (!s || !c) return;
    const float p = enginePitch(c->forwardSpeed(), idlePitch, pitchRange, topSpeed);
    // Only a change worth hearing goes to the mixer.
    if (std::abs(p - s->pitch()) > 0.01f) s->setPitch(p);
}

}  // namespace cb::game
