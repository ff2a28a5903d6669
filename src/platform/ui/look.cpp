/*
 * Works out an image's drawn tint from its colour and four flags, keeping no state.
 */
#include "platform/ui/look.hpp"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace cb {

glm::vec4 drawnImageColour(glm::vec4 c, bool button, bool pressed, bool disabled, bool dimmed) {
    if (button && pressed && !disabled) c = glm::vec4(glm::vec3(c) * 0.7f, c.a);
    if (disabled) {
        const float grey = glm::dot(glm::vec3(c), glm::vec3(0.3f, 0.59f, 0.11f));
        c = glm::vec4(glm::mix(glm::vec3(c), glm::vec3(grey), 0.75f), c.a);
    }
    // Applied once even when both flags are set: alpha 1 becomes 0.55, not 0.3025.
    if (dimmed || disabled) c.a *= kDimmedAlpha;
    return c;
}

}  // namespace cb
