/*
 * Computes each clip sample by sample from sine waves, decaying envelopes and pseudo-random hiss,
 * and returns them in a bank keyed by clip name. A wave is a function of time in seconds; render
 * samples it at the mixer's rate and turns it into 16-bit values. The two engine clips differ just
 * in the numbers given to engineLoop.
 */
#include "app/sounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace cb::app {

namespace {
constexpr double kRate = MixerOutput::kRate;
constexpr double kTau = 2.0 * std::numbers::pi;

struct Noise {  // the same hiss on every run
    std::uint32_t state = 0x12345678u;
    double next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits give 0 to 16777215, so the result runs from -1 up to just under 1.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

std::vector<std::int16_t> render(double seconds, auto&& wave) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double v = std::clamp(wave(static_cast<double>(i) / kRate), -1.0, 1.0);
        // Full scale is 32000, under the int16 limit of 32767, and the clamp keeps louder waves
        // from overflowing it.
        out[i] = static_cast<std::int16_t>(std::lround(v * 32000.0));
    }
    return out;
}

// A loop of one second: every partial has whole cycles in it, so the seam does not click.
std::vector<std::int16_t> engineLoop(double base, double thump, double hiss) {
    Noise noise;
    double low = 0.0;
    return render(1.0, [&](double t) {
        low += 0.08 * (noise.next() - low);  // darker noise
        double v = 0.0;
        for (int h = 1; h <= 6; ++h) v += std::sin(kTau * base * h * t) / (h * 1.3);
        const double pulse = 0.55 + 0.45 * std::sin(kTau * thump * t);
        return 0.32 * pulse * (v * 0.6 + hiss * low * 4.0);
    });
}

double note(int semitones) { return 220.0 * std::pow(2.0, semitones / 12.0); }
}  // namespace

MixerOutput::Bank makeSounds() {
    MixerOutput::Bank bank;
    // Both clicks draw from this one generator, so the second clip's hiss goes on where the first
    // ended; reordering them changes their samples.
    Noise noise;
    bank["Button Click"] = render(0.06, [&](double t) {
        const double env = std::exp(-t * 90.0);
        return env * (0.6 * std::sin(kTau * 1800.0 * t) + 0.25 * noise.next());
    });
    bank["Typewriter Click"] = render(0.035, [&](double t) {
        const double env = std::exp(-t * 160.0);
        return env * (0.7 * noise.next() + 0.3 * std::sin(kTau * 3200.0 * t));
    });
    bank["Countdown Beep"] = render(0.15, [&](double t) {
        // Rises over the first 5 ms, so the beep starts without a click, then decays.
        const double env = std::min(1.0, t * 200.0) * std::exp(-t * 14.0);
        return 0.5 * env * std::sin(kTau * 880.0 * t);
    });
    bank["Helicopter Engine"] = engineLoop(40.0, 12.0, 0.9);
    bank["Car Engine"] = engineLoop(55.0, 25.0, 0.35);
    // Eight bars of four slow arpeggiated chords over a bass, eight seconds, looped.
    const int chords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {-7, -3, 0}, {-5, -1, 2}};
    bank["Menu Music"] = render(8.0, [&](double t) {
        const int bar = static_cast<int>(t / 2.0) % 4;
        const double inBar = std::fmod(t, 2.0);
        const int step = static_cast<int>(inBar / 0.25);
        const double inStep = std::fmod(inBar, 0.25);
        // Steps 0 to 7 walk the chord's three notes, and steps 6 and 7 go up an octave: step 7 of
        // bar 0 is 3 + 12 = 15 semitones above 220 Hz.
        const double f = note(chords[bar][step % 3] + 12 * (step / 6));
        const double lead = std::exp(-inStep * 9.0) * std::sin(kTau * f * t);
        const double bass = 0.5 * std::sin(kTau * note(chords[bar][0] - 24) * t) * (1.0 - 0.3 * inBar / 2.0);
        const double fade = std::min({1.0, t * 20.0, (8.0 - t) * 20.0});  // no click at the seam
        return 0.22 * fade * (lead + bass);
    });
    return bank;
}

}  // namespace cb::app
