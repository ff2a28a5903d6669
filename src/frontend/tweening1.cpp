/*
 * Feeds a two-row table to the hooks shared with Tweening: closing puts the buttons at 619 and
 * -619, opening slides both to -45, the second 0.7 later.
 */
#include "frontend/tweening1.hpp"

#include <array>

namespace cb::game {

CB_REGISTER(Tweening1, Component) { t.field("Buttons", &Tweening1::Buttons); }

namespace {
constexpr std::array<ButtonSlide, 2> kSlides = {{
    {619.0f, -45.0f, 0.5f, 0.0f},
    {-619.0f, -45.0f, 0.5f, 0.7f},
}};
}  // namespace

std::span<const ButtonSlide> Tweening1::slides() { return kSlides; }

void Tweening1::onActivate() { panelOpened(*this, Buttons, kSlides); }

void Tweening1::onDeactivate() { panelClosed(*this, Buttons, kSlides); }

}  // namespace cb::game
