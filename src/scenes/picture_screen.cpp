/*
 * Sets the image's tint to opaque white on every frame in which it has a sprite.
 */
#include "scenes/picture_screen.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"

namespace cb::scenes {

void PictureScreen::onAfterFrame() {
    Image* image = object().getComponent<Image>();
    if (image && image->sprite) image->color = glm::vec4(1.0f);
}

CB_REGISTER(PictureScreen, Component) {}

}  // namespace cb::scenes
