#pragma once
// Where sound goes. The engine holds one AudioOutput service; without one, sources stay silent.
// Headless runs use AudioRecorder; a windowed run installs a mixer-backed output instead.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"

namespace cb {

class AudioClip;
class AudioSource;

class AudioOutput : public Service {
public:
    virtual void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) = 0;
    // The source's own clip (looping or not) starts, stops, or changes volume/pitch.
    virtual void play(const AudioSource& source) = 0;
    virtual void stop(const AudioSource& source) = 0;
    virtual void update(const AudioSource& /*source*/) {}
    // Silences everything while set (the window lost focus); sources keep their state.
    virtual void setMuted(bool /*muted*/) {}
};

// No sound device: the game runs silent.
class SilentOutput final : public AudioOutput {
public:
    void playOneShot(const AudioSource&, const AudioClip&, float) override {}
    void play(const AudioSource&) override {}
    void stop(const AudioSource&) override {}
};

// Keeps a text per call: "one-shot CLIP", "play CLIP", "stop CLIP".
// Keeps the last kHistory calls, oldest first; recording one reuses the oldest entry's buffer once
// the history is full, so a long run neither grows nor allocates.
class AudioRecorder final : public AudioOutput {
public:
    static constexpr std::size_t kHistory = 64;
    AudioRecorder();
    void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;
    void play(const AudioSource& source) override;
    void stop(const AudioSource& source) override;

    const std::vector<std::string>& calls() const { return calls_; }
    void clear();

private:
    void record(std::string_view what, const std::string& clip);
    std::vector<std::string> calls_;
    std::vector<std::string> spare_;  // entries made up front, handed to calls_ as it fills
};

}  // namespace cb
