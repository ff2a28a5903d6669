/*
 * Turns an audio source's requests into calls on the engine's AudioOutput service, and keeps a
 * text record of calls in AudioRecorder. The source tracks a playing flag: stop reaches the output
 * only while it is set, and so do volume and pitch changes. Activation can start playback, and
 * deactivation stops it. The recorder moves strings between a spare pool and its call list to
 * reuse their storage.
 */
#include <algorithm>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace cb {

namespace {
constexpr std::size_t kOneShotHistory = 64;
constexpr std::size_t kRecordRoom = 48;  // "one-shot " and a clip name
const std::string& clipName(const AudioSource& s) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none = "(no clip)";
    const AudioClip* c = s.clip.get();
    return c ? c->name : none;
}
}  // namespace

AudioRecorder::AudioRecorder() {
    calls_.reserve(kHistory);
    spare_.resize(kHistory);
    // Text that fits in kRecordRoom can later be written into these strings without allocating.
    for (std::string& s : spare_) s.reserve(kRecordRoom);
}

void AudioRecorder::clear() {
    while (!calls_.empty()) {
        // Moved back to the pool rather than destroyed, so the reserved storage serves later
        // records.
        spare_.push_back(std::move(calls_.back()));
        calls_.pop_back();
    }
}

void AudioRecorder::record(std::string_view what, const std::string& clip) {
    if (calls_.size() == kHistory) {
        std::rotate(calls_.begin(), calls_.begin() + 1, calls_.end());  // the oldest goes last, reused
    } else if (!spare_.empty()) {
        calls_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    } else {
        calls_.emplace_back();
    }
    std::string& s = calls_.back();
    // assign() replaces the old text of a reused string and keeps its capacity.
    s.assign(what);
    s += ' ';
    s += clip;
}

void AudioRecorder::playOneShot(const AudioSource&, const AudioClip& clip, float) { record("one-shot", clip.name); }
void AudioRecorder::play(const AudioSource& source) { record("play", clipName(source)); }
void AudioRecorder::stop(const AudioSource& source) { record("stop", clipName(source)); }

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
    // With 64 names stored, the oldest is dropped before the new one is added.
    if (oneShots_.size() >= kOneShotHistory) oneShots_.erase(oneShots_.begin());
    oneShots_.push_back(c->name);
    // The product is clamped, not the scale alone: volume 0.5 with scale 3 gives 1.5, sent as 1.
    output().playOneShot(*this, *c, std::clamp(volume_ * volumeScale, 0.0f, 1.0f));
}

void AudioSource::play() {
    if (!isLive()) {
        log::warningf("{}: cannot play, the source is not active", describe());
        return;
    }
    // A restart sends a stop first, so the output sees the earlier playback end before the new one
    // begins.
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
    // While stopped the value is only stored; play() hands the output this source, where it can be
    // read.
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
