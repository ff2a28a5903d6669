/*
 * Builds a sprite covering its texture's size at that moment (later resizes don't change it), and
 * registers its reflected fields.
 */
#include "platform/render/sprite.hpp"

namespace cb {

Sprite::Sprite(Handle<Texture> tex) : texture(tex) {
    if (Texture* t = tex.get()) {
        name = t->name;
        rect = {0.0f, 0.0f, static_cast<float>(t->width()), static_cast<float>(t->height())};
    }
}

CB_REGISTER(Sprite, Entity) {
    t.field("name", &Sprite::name);
    t.field("texture", &Sprite::texture);
    t.field("pixelsPerUnit", &Sprite::pixelsPerUnit);
}

}  // namespace cb
