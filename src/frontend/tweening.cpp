#include "frontend/tweening.hpp"

#include <array>

#include "levelflow/refs.hpp"
#include "platform/core/engine.hpp"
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
}  // namespace

bool inMenuScene(const Component& c) { return c.engine().activeSceneName() == "GUI"; }

void slideButtonsIn(const std::vector<Handle<SceneObject>>& buttons, const ButtonSlide* slides, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        SceneObject& button = *entry(buttons, static_cast<long long>(k), "Buttons");
        const ButtonSlide& s = slides[k];
        TweenArgs args{{"y", s.targetY}, {"time", s.time}, {"islocal", true}, {"easeType", "easeOutElastic"}};
        if (s.delay > 0.0f) args.emplace_back("delay", s.delay);
        tween::moveTo(button, args);
    }
}

void resetButtons(const std::vector<Handle<SceneObject>>& buttons, const ButtonSlide* slides, std::size_t count) {
    // Stop all first, so no slide moves a button after it was put back.
    for (std::size_t k = 0; k < count; ++k) tween::stop(*entry(buttons, static_cast<long long>(k), "Buttons"));
    for (std::size_t k = 0; k < count; ++k) {
        Transform& t = entry(buttons, static_cast<long long>(k), "Buttons")->transform();
        t.setLocalPosition({t.localPosition().x, slides[k].resetY, 0.0f});
    }
}

void Tweening::onActivate() {
    if (!inMenuScene(*this)) return;
    slideButtonsIn(Buttons, kSlides.data(), kSlides.size());
    log::info("enable");
}

void Tweening::onDeactivate() {
    if (!inMenuScene(*this)) return;
    resetButtons(Buttons, kSlides.data(), kSlides.size());
    log::info("disable");
}

}  // namespace cb::game
