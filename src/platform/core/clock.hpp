#pragma once
// The engine's clock. Game code reads time only from here, never from the wall clock.
#include <cstdint>

namespace cb {

struct Clock {
    double frameDuration = 1.0 / 60.0;  // unscaled length of the current frame
    double scaledDelta = 0.0;           // frameDuration * timeScale
    double time = 0.0;                  // scaled game time since start
    double unscaledTime = 0.0;
    double fixedStep = 0.02;
    double fixedAccumulator = 0.0;
    double timeScale = 1.0;  // global; survives scene loads
    std::uint64_t frameCount = 0;
    int maxFixedStepsPerFrame = 8;  // a slow frame must not spiral
    bool inFixedStep = false;

    // The step length that per-frame or fixed-step code should integrate with right now.
    double deltaTime() const { return inFixedStep ? fixedStep : scaledDelta; }
};

// Comparisons of scaled time use this slack, so summed 1/60 s frames meet round deadlines on time.
inline constexpr double kTimeEpsilon = 1e-7;

}  // namespace cb
