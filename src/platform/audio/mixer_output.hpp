#pragma once
// Sound through SDL2_mixer: one-shots on the mixer's channels, each looping source on a channel of
// its own whose samples are resampled as it plays so its pitch can follow an engine, and one music
// loop. Clips carry their samples, or take them from the bank of sounds made at start by name.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_output.hpp"

struct Mix_Chunk;

namespace cb {

struct Volumes {
    float master = 1.0f;
    float effects = 1.0f;
    bool music = true;
};

class MixerOutput final : public AudioOutput {
public:
    using Bank = std::map<std::string, std::vector<std::int16_t>>;  // mono, 44.1 kHz
    static constexpr int kRate = 44100;

    // Null with `error` set when no audio device opens; the game then runs silent.
    static std::unique_ptr<MixerOutput> open(Bank bank, std::string& error);
    ~MixerOutput() override;

    void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;
    void play(const AudioSource& source) override;
    void stop(const AudioSource& source) override;
    void update(const AudioSource& source) override;
    void setMuted(bool muted) override;

    void setVolumes(const Volumes& v);
    // The bank's loop of that name plays as music while `on` (and music is on in the volumes).
    void setMusic(const std::string& name, bool on);

    // What the mixer is doing, for tests and the frame overlay.
    int playingChannels() const;
    // One-shots that reached a channel since the mixer opened (the music's channel never counts).
    int oneShotsStarted() const { return oneShotsStarted_; }
    bool musicPlaying() const;
    bool muted() const { return muted_; }
    // The pitch a looping source plays at; -1 when it is not playing.
    float loopPitch(const AudioSource& source) const;

    struct Voice;  // a looping source's channel and its resampling state

private:
    MixerOutput() = default;
    const std::vector<std::int16_t>* samplesOf(const AudioClip& clip) const;
    void applyMusic();

    Bank bank_;
    std::map<std::string, Mix_Chunk*> chunks_;  // one-shot chunks by clip name
    std::map<const AudioSource*, std::unique_ptr<Voice>> voices_;
    std::vector<std::int16_t> silence_;  // what a voice's channel plays under its effect
    Mix_Chunk* silentChunk_ = nullptr;
    Mix_Chunk* musicChunk_ = nullptr;
    std::string musicName_;
    bool musicWanted_ = false;
    int musicChannel_ = -1;
    Volumes volumes_;
    bool muted_ = false;
    int oneShotsStarted_ = 0;
};

}  // namespace cb
