#include "scenes/picture_screen.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"

namespace cb::scenes {

void PictureScreen::onAfterFrame() {
    Image* image = object().getComponent<Image>();
    if (!image || !image->sprite) return;
    image->color = glm::vec4(1.0f);
    if (SceneObject* o = standIn.get(); o && o->activeSelf()) o->setActive(false);
}

CB_REGISTER(PictureScreen, Component) { t.field("standIn", &PictureScreen::standIn); }

}  // namespace cb::scenes
