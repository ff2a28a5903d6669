#include <algorithm>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace cb {

namespace {
constexpr std::size_t kOneShotHistory = 64;
const std::string& clipName(const AudioSource& s) {
    static const std::string none = "(no clip)";
    const AudioClip* c = s.clip.get();
    return c ? c->name : none;
}
}  // namespace

void AudioRecorder::record(std::string call) {
    // Trimmed by halves: a headless run of hours keeps the newest calls, not all of them.
    if (calls_.size() >= 2 * kRecordKept) calls_.erase(calls_.begin(), calls_.begin() + kRecordKept);
    calls_.push_back(std::move(call));
}

void AudioRecorder::playOneShot(const AudioSource&, const AudioClip& clip, float) { record("one-shot " + clip.name); }
void AudioRecorder::play(const AudioSource& source) { record("play " + clipName(source)); }
void AudioRecorder::stop(const AudioSource& source) { record("stop " + clipName(source)); }

AudioOutput& AudioSource::output() const { return engine().service<AudioOutput>(); }

void AudioSource::playOneShot(const Handle<AudioClip>& oneShot, float volumeScale) {
    const AudioClip* c = oneShot.get();
    if (!c) {
        log::errorf("{}: one-shot with no clip", describe());
        return;
    }
    if (!isLive()) {
        log::warningf("{}: cannot play '{}', the source is not active", describe(), c->name);
        return;
    }
    if (oneShots_.size() >= kOneShotHistory) oneShots_.erase(oneShots_.begin());
    oneShots_.push_back(c->name);
    output().playOneShot(*this, *c, std::clamp(volume_ * volumeScale, 0.0f, 1.0f));
}

void AudioSource::play() {
    if (!isLive()) {
        log::warningf("{}: cannot play, the source is not active", describe());
        return;
    }
    if (playing_) stop();
    playing_ = true;
    output().play(*this);
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    output().stop(*this);
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (playing_) output().update(*this);
}

void AudioSource::setPitch(float p) {
    pitch_ = p;
    if (playing_) output().update(*this);
}

void AudioSource::onActivate() {
    if (playOnActivate) play();
}

void AudioSource::onDeactivate() { stop(); }

CB_REGISTER(AudioClip, Entity) {
    t.field("name", &AudioClip::name);
    t.field("duration", &AudioClip::duration);
}

CB_REGISTER(AudioSource, Component) {
    t.field("clip", &AudioSource::clip);
    t.field("loop", &AudioSource::loop);
    t.field("playOnActivate", &AudioSource::playOnActivate);
    t.property("pitch", [](const AudioSource& s) { return s.pitch(); }, [](AudioSource& s, float v) { s.setPitch(v); });
    t.property("volume", [](const AudioSource& s) { return s.volume(); }, [](AudioSource& s, float v) { s.setVolume(v); });
    t.property("playing", [](const AudioSource& s) { return s.isPlaying(); }, nullptr);
    t.op("play", &AudioSource::play);
    t.op("stop", &AudioSource::stop);
}

}  // namespace cb
