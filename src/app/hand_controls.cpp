#include "app/hand_controls.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/audio/audio_output.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "vehicles/drive_buttons.hpp"
#include "vehicles/helicopter_controller.hpp"

namespace cb::app {

namespace {
constexpr float kPress = 0.3f;  // how far a stick or trigger goes before it holds a pedal

bool shown(const SceneObject& o) { return !o.markedForDestroy() && o.activeInHierarchy(); }

// Shown and interactable buttons whose names match, in creation order.
template <class F> void eachButton(Engine& engine, std::string_view name, bool prefix, F&& f) {
    engine.forEachObject([&](SceneObject& o) {
        const std::string_view n = o.name();
        if (!(prefix ? n.starts_with(name) : n == name) || !shown(o)) return;
        // "Level *" means the level buttons, not the panel's back button.
        if (prefix && name.find("Back") == std::string_view::npos && n.find("Back") != std::string_view::npos) return;
        const Button* b = o.getComponent<Button>();
        if (b && b->isLive() && b->interactable()) f(o);
    });
}

// Clicks the first shown button of the list, as a finger's click would; true when one was.
bool clickFirst(Engine& engine, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
        const bool prefix = n.ends_with('*');
        if (prefix) n.remove_suffix(1);
        SceneObject* pick = nullptr;
        // Of a row (modes, levels) the last open one: the newest unlocked.
        eachButton(engine, n, prefix, [&](SceneObject& o) {
            if (!pick || prefix) pick = &o;
        });
        if (pick) {
            engine.queuePointer(Engine::PointerKind::Click, *pick);
            return true;
        }
    }
    return false;
}

template <class T> T* liveComponent(Engine& engine) {
    T* found = nullptr;
    engine.forEachObject([&](SceneObject& o) {
        if (found || !shown(o)) return;
        if (T* c = o.getComponent<T>(); c && c->isLive()) found = c;
    });
    return found;
}

bool levelRunning(Engine& engine) {
    SceneObject* pause = nullptr;
    eachButton(engine, "Pause Button", false, [&](SceneObject& o) { pause = &o; });
    return pause != nullptr;
}
}  // namespace

void HandControls::apply(Engine& engine, Controls& c) {
    if (AudioOutput* out = engine.findService<AudioOutput>(); out && muted_ == c.focused) {
        muted_ = !c.focused;
        out->setMuted(muted_);
    }
    for (; c.focusLost > 0; --c.focusLost) focusLost(engine);
    for (; c.confirm > 0; --c.confirm) confirm(engine);
    for (; c.back > 0; --c.back) back(engine, false);
    for (; c.pause > 0; --c.pause) back(engine, true);

    auto* heli = liveComponent<game::HelicopterController>(engine);
    if (heli) fly(*heli, c);
    auto* pads = heli ? nullptr : liveComponent<game::DriveButtons>(engine);
    if (pads != pads_.get()) {
        // Pads hidden (a story stop, a level's end) would keep what the keys held down, and drive
        // on when shown again with the keys long let go.
        release(pads_.get());
        pads_ = pads;
        std::fill(std::begin(held_), std::end(held_), false);
    }
    if (pads) drive(*pads, c);

    // The dive buttons take one press per key press, as a tap would.
    for (; c.rise > 0; --c.rise) clickFirst(engine, {"Submarine Up Button"});
    for (; c.dive > 0; --c.dive) clickFirst(engine, {"Submarine Down Button"});
}

void HandControls::release(game::DriveButtons* pads) {
    if (!pads) return;
    game::PointerDownCheck* controls[4] = {pads->throttle.get(), pads->brake.get(), pads->steerLeft.get(), pads->steerRight.get()};
    for (int k = 0; k < 4; ++k)
        if (held_[k] && controls[k]) controls[k]->hold(false);
}

void HandControls::drive(game::DriveButtons& pads, const Controls& c) {
    const glm::vec2 d = c.drive();
    const bool want[4] = {d.y > kPress, c.brake || d.y < -kPress, d.x < -kPress, d.x > kPress};
    game::PointerDownCheck* controls[4] = {pads.throttle.get(), pads.brake.get(), pads.steerLeft.get(), pads.steerRight.get()};
    for (int k = 0; k < 4; ++k) {
        // Only on a change: a finger holding the same pedal is not let go of by idle keys.
        if (want[k] == held_[k] || !controls[k]) continue;
        held_[k] = want[k];
        controls[k]->hold(want[k]);
    }
}

void HandControls::fly(game::HelicopterController& heli, const Controls& c) {
    // W/S or the triggers work the lever; released, it springs back into the hold band.
    const float lift = std::clamp(c.wasd.y + c.throttle - c.brakeTrigger, -1.0f, 1.0f);
    if (Slider* lever = heli.upSlider.get()) {
        if (lift != 0.0f || flying_) lever->setValue(0.5f + 0.5f * lift);
        flying_ = lift != 0.0f;
    }
    // The arrows or the left stick hold the joystick over.
    const glm::vec2 dir = glm::clamp(c.arrows + c.stick, glm::vec2(-1.0f), glm::vec2(1.0f));
    if (Joystick* stick = heli.joy.get()) {
        const bool on = dir != glm::vec2(0.0f);
        if (on || steering_) stick->hold(dir * static_cast<float>(stick->MovementRange));
        steering_ = on;
    }
}

void HandControls::confirm(Engine& engine) {
    clickFirst(engine, {"Settings Close Button", "Consent OK Button", "Tick Button", "Start Button", "Resume Button", "Next Button",
                        "Fail Restart Button", "No Button", "Privacy Close Button", "Play Button", "Level *",
                        "Mode *"});
}

void HandControls::back(Engine& engine, bool pauseOnly) {
    // In a level: pause, or resume when paused. Elsewhere Esc goes back a panel.
    if (clickFirst(engine, {"Resume Button", "Pause Button"}) || pauseOnly) return;
    clickFirst(engine, {"Settings Close Button", "Privacy Close Button", "No Button", "Level Back Button*", "Mode Back Button", "Exit Button"});
}

void HandControls::focusLost(Engine& engine) {
    // Through the gameplay manager's own pause, as the pause button does.
    if (levelRunning(engine)) clickFirst(engine, {"Pause Button"});
}

}  // namespace cb::app
