#pragma once
// The game's sounds, made by code at start (nothing is recorded or copied): clicks, the
// typewriter, the countdown's beep, the engines' loops and the menu's music, by clip name.
#include "platform/audio/mixer_output.hpp"

namespace cb::app {

MixerOutput::Bank makeSounds();

}  // namespace cb::app
