#pragma once
// Audio clips: a named sound with its length and, when loaded, its samples.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/reflection.hpp"

namespace cb {

class AudioClip : public Entity {
    CB_CLASS(AudioClip)
    AudioClip() = default;
    explicit AudioClip(std::string name, double duration = 0.0) : name(std::move(name)), duration(duration) {}

    std::string name;
    double duration = 0.0;  // seconds
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved; empty for a silent stand-in
    std::string describe() const override { return "AudioClip '" + name + "'"; }
};

}  // namespace cb
