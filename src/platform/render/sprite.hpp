#pragma once
// Sprites: a rectangle of a texture with a pivot, for UI images.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/texture.hpp"

namespace cb {

class Sprite : public Entity {
    CB_CLASS(Sprite)
    Sprite() = default;
    // Covers the whole texture, pivot in the middle.
    explicit Sprite(Handle<Texture> texture);

    std::string name;
    Handle<Texture> texture;
    glm::vec4 rect{0.0f};        // x, y, width, height in texture pixels, from the top-left
    glm::vec2 pivot{0.5f, 0.5f};  // 0..1 inside the rectangle
    float pixelsPerUnit = 100.0f;

    glm::vec2 size() const { return {rect.z, rect.w}; }
    std::string describe() const override { return "Sprite '" + name + "'"; }
};

}  // namespace cb
