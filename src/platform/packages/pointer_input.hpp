#pragma once
// What a held pointer does to the UI object under it, apart from the queued press and release:
// the window's mouse and fingers and a replay's recorded ones come through the same code, so a
// replayed drag moves a stick or a slider exactly as the live one did.
#include <functional>

#include "platform/core/component.hpp"

namespace cb {

class SceneObject;

enum class PointerStep { Press, Move, Release, Click };

// Sees each pointer step the window gives the game, in canvas units (a run's recorder).
using PointerTap = std::function<void(PointerStep, SceneObject&, const PointerEvent&)>;

// A pointer held on `target` moved to `e`: a joystick drags, a slider takes the value under x.
void movePointer(SceneObject& target, const PointerEvent& e);

// A control held only while a pointer is over it (a pedal, a steering pad: an image that takes
// presses): a pointer sliding off lets go of it and presses the one it slides onto. A button is
// clicked and a slider or stick dragged, so a pointer keeps those wherever it goes.
bool heldWhileOver(const SceneObject& target);

}  // namespace cb
