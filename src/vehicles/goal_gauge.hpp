#pragma once
// The goal gauges of the jeep and the truck: 0.02 a frame, whatever the time scale, so 51 frames
// from empty (50 single-precision additions stop just short of 1; the clamp makes the 51st exact).
#include "platform/ui/image.hpp"

namespace cb::game {

inline void fillGauge(Image& gauge) { gauge.setFillAmount(gauge.fillAmount() + 0.02f); }
inline bool gaugeFull(const Image& gauge) { return gauge.fillAmount() == 1.0f; }

}  // namespace cb::game
