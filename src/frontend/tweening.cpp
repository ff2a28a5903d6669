/*
 * Drives a menu panel's buttons from a table of slides: opening starts one tween per row, closing
 * stops them and puts the buttons back on their rows' reset heights. Row k belongs to Buttons[k],
 * so the table's length, not the list's, decides how many buttons are touched. Tweening1 calls the
 * same two hooks with a table of its own.
 */
#include "frontend/tweening.hpp"

#include <array>

#include "platform/core/engine.hpp"
#include "platform/core/refs.hpp"
#include "platform/packages/tween.hpp"

namespace cb::game {

CB_REGISTER(Tweening, Component) { t.field("Buttons", &Tweening::Buttons); }

namespace {
// 590.9999, not 591: the panel has always been laid out from that line.
constexpr std::array<ButtonSlide, 5> kSlides = {{
    {590.9999f, -24.0f, 0.5f, 0.0f},
    {-604.0f, -24.0f, 0.5f, 0.7f},
    {590.9999f, -24.0f, 0.5f, 1.2f},
    {-604.0f, -24.0f, 0.5f, 1.7f},
    {590.9999f, -24.0f, 0.5f, 2.2f},
}};

bool inMenuScene(const Component& c) { return c.engine().activeSceneName() == "GUI"; }

SceneObject& button(const std::vector<Handle<SceneObject>>& buttons, std::size_t k) {
    return *entry(buttons, static_cast<long long>(k), "Buttons");
}
}  // namespace

void panelOpened(const Component& owner, const std::vector<Handle<SceneObject>>& buttons,
                 std::span<const ButtonSlide> slides) {
    if (!inMenuScene(owner)) return;
    for (std::size_t k = 0; k < slides.size(); ++k) {
        const ButtonSlide& s = slides[k];
        TweenArgs args{{"y", s.targetY}, {"time", s.time}, {"islocal", true}, {"easeType", "easeOutElastic"}};
        // The first row has no delay and starts at once. The others follow at 0.7, 1.2, 1.7 and
        // 2.2, so from the second on each slide begins as the one before it, 0.5 long, ends.
        if (s.delay > 0.0f) args.emplace_back("delay", s.delay);
        tween::moveTo(button(buttons, k), args);
    }
    log::info("enable");
}

void panelClosed(const Component& owner, const std::vector<Handle<SceneObject>>& buttons,
                 std::span<const ButtonSlide> slides) {
    if (!inMenuScene(owner)) return;
    // Stop all first, so no slide moves a button after it was put back.
    for (std::size_t k = 0; k < slides.size(); ++k) tween::stop(button(buttons, k));
    for (std::size_t k = 0; k < slides.size(); ++k) {
        Transform& t = button(buttons, k).transform();
        // Only y goes back to the row's start line: x keeps its current value and z is set to 0.
        t.setLocalPosition({t.localPosition().x, slides[k].resetY, 0.0f});
    }
    log::info("disable");
}

std::span<const ButtonSlide> Tweening::slides() { return kSlides; }

void Tweening::onActivate() { panelOpened(*this, Buttons, kSlides); }

void Tweening::onDeactivate() { panelClosed(*this, Buttons, kSlides); }

}  // namespace cb::game
