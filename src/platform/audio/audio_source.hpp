#pragma once
// Audio source component: one-shot clips and its own (optionally looping) clip, with volume and pitch.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"

namespace cb {

class AudioOutput;

class AudioSource : public Component {
    CB_CLASS(AudioSource)
    Handle<AudioClip> clip;  // the source's own clip, for play()
    bool loop = false;
    bool playOnActivate = false;

    // Plays `clip` once over whatever is playing. An unset clip or a source that is not live
    // (disabled or on an inactive object) plays nothing and writes a log line.
    void playOneShot(const Handle<AudioClip>& oneShot, float volumeScale = 1.0f);
    void play();
    void stop();
    bool isPlaying() const { return playing_; }

    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to [0, 1]
    float pitch() const { return pitch_; }
    void setPitch(float p);

    // Clip names this source played as one-shots, oldest first (the last 64).
    const std::vector<std::string>& oneShots() const { return oneShots_; }
    void clearOneShots() { oneShots_.clear(); }

    void onActivate() override;
    void onDeactivate() override;

private:
    AudioOutput& output() const;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool playing_ = false;
    std::vector<std::string> oneShots_;
};

}  // namespace cb
