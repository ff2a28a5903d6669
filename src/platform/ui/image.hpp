#pragma once
// UI image: a sprite tinted by a colour; a filled image shows only `fill` of its width (a gauge).
#include <glm/vec4.hpp>

#include "platform/core/component.hpp"
#include "platform/render/sprite.hpp"

namespace cb {

enum class ImageFill { None, Horizontal };

class Image : public Component {
    CB_CLASS(Image)
    Handle<Sprite> sprite;
    glm::vec4 color{1.0f};
    ImageFill fillMethod = ImageFill::None;

    float fillAmount() const { return fill_; }
    // Clamped to [0, 1] on every write (NaN reads as 0), so a gauge is full only at exactly 1.
    void setFillAmount(float amount);

private:
    float fill_ = 1.0f;
};

}  // namespace cb
