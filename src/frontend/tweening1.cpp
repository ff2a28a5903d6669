#include "frontend/tweening1.hpp"

#include <array>

#include "platform/core/log.hpp"

namespace cb::game {

CB_REGISTER(Tweening1, Component) { t.field("Buttons", &Tweening1::Buttons); }

namespace {
constexpr std::array<ButtonSlide, 2> kSlides = {{
    {619.0f, -45.0f, 0.5f, 0.0f},
    {-619.0f, -45.0f, 0.5f, 0.7f},
}};
}  // namespace

void Tweening1::onActivate() {
    if (!inMenuScene(*this)) return;
    slideButtonsIn(Buttons, kSlides.data(), kSlides.size());
    log::info("enable");
}

void Tweening1::onDeactivate() {
    if (!inMenuScene(*this)) return;
    resetButtons(Buttons, kSlides.data(), kSlides.size());
    log::info("disable");
}

}  // namespace cb::game
