/*
 * Plays the game's sounds through SDL_mixer: music on one channel, looping sources on a reserved
 * group, one-shots on the rest. A looping source gets a voice whose effect runs on the audio
 * thread and produces the sound itself, while the game thread changes pitch and gain through
 * atomics. One-shots play from chunks cached by clip name. Several chunks merely point at sample
 * memory held elsewhere, so channels are halted before the memory behind them goes. Muting pauses
 * channels and keeps their positions.
 */
#include "platform/audio/mixer_output.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>
#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"

namespace cb {

namespace {
// Channel 0 is music, 1 to 8 are loops, and 9 to 31 leave room for 23 one-shots at a time.
constexpr int kChannels = 32;
constexpr int kMusicChannel = 0;
constexpr int kLoopChannels = 8;  // 1..8: one per looping source; one-shots take the rest
#if defined(__linux__)
void silentAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// With no sound card ALSA writes a screenful of its own to stderr; our one line says it instead.
void quietAlsa() {
#if defined(__linux__)
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so this must run after
    // SDL's audio start. Null means ALSA is not in use and there is nothing to quiet.
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&silentAlsa);
    dlclose(lib);  // only our own reference: the library stays loaded for SDL
#endif
}

// MIX_MAX_VOLUME is 128, so 0.5 gives 64 and anything above 1 stays at 128.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

// The channel plays silence; its effect writes the source's clip resampled at the current pitch,
// so the pitch can move every frame without restarting the sound.
struct MixerOutput::Voice {
    int channel = -1;
    // Filled before the effect is registered and left unchanged after that, since the audio thread
    // reads it without a lock.
    std::vector<std::int16_t> samples;
    double phase = 0.0;  // read position, in samples (audio thread only)
    std::atomic<float> pitch{1.0f};
    std::atomic<float> gain{1.0f};

    static void effect(int, void* stream, int len, void* self) {
        auto& v = *static_cast<Voice*>(self);
        auto* out = static_cast<std::int16_t*>(stream);
        // len is in bytes; with 16-bit mono output each two bytes are one sample.
        const int n = len / static_cast<int>(sizeof(std::int16_t));
        const double step = std::max(0.0f, v.pitch.load(std::memory_order_relaxed));
        const float gain = v.gain.load(std::memory_order_relaxed);
        const auto size = static_cast<double>(v.samples.size());
        for (int k = 0; k < n; ++k) {
            // A pitch of zero or less gives silence and holds the position, so the sound goes on
            // from there when the pitch rises.
            if (v.samples.empty() || step <= 0.0) {
                out[k] = 0;
                continue;
            }
            const auto i = static_cast<std::size_t>(v.phase);
            const double t = v.phase - static_cast<double>(i);
            // The last sample blends into the first, which closes the loop without a jump. With 4
            // samples and a phase of 3.5, the result is halfway between samples 3 and 0.
            const float a = v.samples[i], b = v.samples[(i + 1) % v.samples.size()];
            out[k] = static_cast<std::int16_t>(std::clamp((a + static_cast<float>(t) * (b - a)) * gain, -32768.0f, 32767.0f));
            // fmod keeps the phase below the sample count even when one step is longer than the
            // clip, so the index above stays in range. With 4 samples, 3.5 + 1 becomes 0.5.
            v.phase = std::fmod(v.phase + step, size);
        }
    }
};

std::unique_ptr<MixerOutput> MixerOutput::open(Bank bank, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    quietAlsa();
    // Our format exactly (no changes allowed): the loop effects write 16-bit mono samples.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        // The message is copied before the subsystem is shut down, as the shutdown could replace
        // it.
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    // Reserved channels are left out when Mix_PlayChannel picks one itself, so one-shots cannot
    // take the music or loop channels.
    Mix_ReserveChannels(1 + kLoopChannels);
    std::unique_ptr<MixerOutput> out(new MixerOutput());
    out->bank_ = std::move(bank);
    out->silence_.assign(4096, 0);
    // The chunk refers to silence_ without copying it, so the buffer must stay in place as long as
    // the chunk is used.
    out->silentChunk_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out->silence_.data()),
                                          static_cast<Uint32>(out->silence_.size() * sizeof(std::int16_t)));
    return out;
}

MixerOutput::~MixerOutput() {
    // Everything is halted first, so the audio thread no longer reads the voices and buffers
    // released below. Chunks go before the mixer closes, and the mixer before SDL's audio.
    Mix_HaltChannel(-1);
    for (auto& [source, v] : voices_) Mix_UnregisterAllEffects(v->channel);
    voices_.clear();
    for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
    if (musicChunk_) Mix_FreeChunk(musicChunk_);
    if (silentChunk_) Mix_FreeChunk(silentChunk_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The clip's own samples count only as mono at kRate; otherwise the bank is searched by clip name.
// The pointer is borrowed from the clip or the bank, so callers copy what must outlast them.
const std::vector<std::int16_t>* MixerOutput::samplesOf(const AudioClip& clip) const {
    if (!clip.samples.empty() && clip.channels == 1 && clip.sampleRate == kRate) return &clip.samples;
    auto it = bank_.find(clip.name);
    return it == bank_.end() || it->second.empty() ? nullptr : &it->second;
}

void MixerOutput::playOneShot(const AudioSource&, const AudioClip& clip, float volume) {
    // A one-shot asked for while muted is dropped, not played later.
    if (muted_) return;
    auto it = chunks_.find(clip.name);
    if (it == chunks_.end()) {
        const std::vector<std::int16_t>* s = samplesOf(clip);
        if (!s) {
            log::warningf("sound: no samples for '{}'; it plays silent", clip.name);
            // The null entry remembers the miss, so the warning comes once per name.
            it = chunks_.emplace(clip.name, nullptr).first;
        } else {
            // A copy the chunk owns: the clip may go with its scene while the sound still plays.
            const auto bytes = static_cast<Uint32>(s->size() * sizeof(std::int16_t));
            // SDL_malloc is required here, because the mixer releases the buffer with SDL's own
            // free.
            auto* buf = static_cast<Uint8*>(SDL_malloc(bytes));
            std::memcpy(buf, s->data(), bytes);
            Mix_Chunk* c = Mix_QuickLoad_RAW(buf, bytes);
            if (c) c->allocated = 1;  // the mixer frees the buffer with the chunk
            it = chunks_.emplace(clip.name, c).first;
        }
    }
    if (!it->second) return;
    // -1 picks a free channel that is not reserved. When none is free the sound is dropped.
    const int ch = Mix_PlayChannel(-1, it->second, 0);
    if (ch < 0) return;
    // Channels are reused and keep their last volume, so it is set on each play. A later
    // setVolumes() does not change a one-shot already playing.
    Mix_Volume(ch, mixVolume(volume * volumes_.effects * volumes_.master));
    ++oneShotsStarted_;
}

void MixerOutput::play(const AudioSource& source) {
    // A source has at most one voice, so playing again starts its loop from the beginning.
    stop(source);
    const AudioClip* clip = source.clip.get();
    const std::vector<std::int16_t>* s = clip ? samplesOf(*clip) : nullptr;
    if (!s) return;
    if (!source.loop) {
        playOneShot(source, *clip, source.volume());
        return;
    }
    int channel = -1;
    for (int c = 1; c <= kLoopChannels && channel < 0; ++c) {
        const bool taken = std::any_of(voices_.begin(), voices_.end(), [&](const auto& v) { return v.second->channel == c; });
        if (!taken) channel = c;
    }
    if (channel < 0) {
        log::warningf("sound: more than {} looping sounds; '{}' plays silent", kLoopChannels, clip->name);
        return;
    }
    auto v = std::make_unique<Voice>();
    v->channel = channel;
    // The voice gets its own copy, so the clip may go while the loop plays.
    v->samples = *s;
    v->pitch = source.pitch();
    v->gain = source.volume() * volumes_.effects * volumes_.master;
    // The voice's gain already carries the volume; a lower channel volume would reduce it a second
    // time.
    Mix_Volume(channel, MIX_MAX_VOLUME);
    // The voice is complete by now, as the audio thread may use it once the channel plays.
    // Registering before playing lets the effect fill the very first buffer.
    Mix_RegisterEffect(channel, &Voice::effect, nullptr, v.get());
    Mix_PlayChannel(channel, silentChunk_, -1);
    if (muted_) Mix_Pause(channel);
    // Moving the unique_ptr leaves the Voice at the address the effect holds. The key is the
    // source's address, which setVolumes may read through, so a source must be stopped before it
    // is destroyed.
    voices_[&source] = std::move(v);
}

void MixerOutput::stop(const AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    // Halting locks the audio thread out, so the effect is not running when its voice goes.
    Mix_HaltChannel(it->second->channel);
    Mix_UnregisterAllEffects(it->second->channel);
    voices_.erase(it);
}

void MixerOutput::update(const AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    // The effect reads both values once per buffer, so a change is heard from the next buffer on.
    // A changed clip or loop flag needs a new play().
    it->second->pitch = source.pitch();
    it->second->gain = source.volume() * volumes_.effects * volumes_.master;
}

float MixerOutput::loopPitch(const AudioSource& source) const {
    auto it = voices_.find(&source);
    return it == voices_.end() ? -1.0f : it->second->pitch.load();
}

void MixerOutput::setMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    if (muted) Mix_Pause(-1);
    else Mix_Resume(-1);
}

void MixerOutput::setVolumes(const Volumes& v) {
    // Loops take the new level at once; their sources' own volumes stay as they were.
    const float was = volumes_.effects * volumes_.master;
    volumes_ = v;
    const float now = volumes_.effects * volumes_.master;
    for (auto& [source, voice] : voices_) {
        // Divides the old level out again: a gain of 0.2 at a level of 0.4 means an own volume of
        // 0.5. At an old level of 0 nothing can be recovered, so the source is asked.
        const float own = was > 0.0f ? voice->gain.load() / was : source->volume();
        voice->gain = own * now;
    }
    applyMusic();
}

void MixerOutput::setMusic(const std::string& name, bool on) {
    if (name != musicName_) {
        // The channel is halted before its chunk is freed. The new chunk points into the bank's
        // samples without a copy, so that entry must not change while the chunk exists.
        if (musicChannel_ >= 0) Mix_HaltChannel(musicChannel_);
        musicChannel_ = -1;
        if (musicChunk_) Mix_FreeChunk(musicChunk_);
        musicChunk_ = nullptr;
        musicName_ = name;
        auto it = bank_.find(name);
        if (it != bank_.end() && !it->second.empty())
            musicChunk_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(it->second.data()),
                                            static_cast<Uint32>(it->second.size() * sizeof(std::int16_t)));
    }
    musicWanted_ = on;
    applyMusic();
}

// Compares what is wanted with what plays and acts on the difference, so repeated calls do not
// restart the track. Switching music off halts it, and switching it on begins from the start.
void MixerOutput::applyMusic() {
    const bool want = musicWanted_ && volumes_.music && musicChunk_;
    if (want && musicChannel_ < 0) {
        // On failure this stays -1, so the next call tries again.
        musicChannel_ = Mix_PlayChannel(kMusicChannel, musicChunk_, -1);
        if (muted_ && musicChannel_ >= 0) Mix_Pause(musicChannel_);
    } else if (!want && musicChannel_ >= 0) {
        Mix_HaltChannel(musicChannel_);
        musicChannel_ = -1;
    }
    // Music follows the master volume but not the effects volume: a master of 0.5 gives 0.3, which
    // is 38 of 128.
    Mix_Volume(kMusicChannel, mixVolume(0.6f * volumes_.master));
}

// Mix_Playing also counts paused channels, so muting changes neither this number nor
// musicPlaying().
int MixerOutput::playingChannels() const { return Mix_Playing(-1); }
bool MixerOutput::musicPlaying() const { return musicChannel_ >= 0 && Mix_Playing(musicChannel_) != 0; }

}  // namespace cb
