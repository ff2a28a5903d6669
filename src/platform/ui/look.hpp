#pragma once
// How the window tints what the UI holds, kept apart from the drawing so tests can hold the
// colours a player sees to their rules (contrast): a held button darker, one that is not
// interactable greyed, and everything beneath a greyed button faded with it, its caption less so
// that the caption stays readable.
#include <glm/vec4.hpp>

namespace cb {

inline constexpr float kDimmedAlpha = 0.55f;      // an image under a greyed button
inline constexpr float kDimmedTextAlpha = 0.85f;  // a text there

// An image's colour as drawn. `button`: the image belongs to a live button.
glm::vec4 drawnImageColour(glm::vec4 colour, bool button, bool pressed, bool disabled, bool dimmed);
inline float drawnTextAlpha(bool dimmed) { return dimmed ? kDimmedTextAlpha : 1.0f; }

}  // namespace cb
