#pragma once
// Keyboard and gamepad: SDL's events become one small state that does not say which device made
// it. The game side maps that state onto the same hold controls, sliders, sticks and buttons a
// finger uses; game code never sees a key or a pad.
#include <vector>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include "platform/core/engine.hpp"

union SDL_Event;
struct _SDL_GameController;

namespace cb {

struct Controls {
    glm::vec2 wasd{0.0f};    // x right, y forward; each -1, 0 or 1
    glm::vec2 arrows{0.0f};  // the same for the arrow keys
    glm::vec2 stick{0.0f};   // the pad's left stick, dead zone taken out, y up
    float throttle = 0.0f;   // the pad's right trigger, 0..1
    float brakeTrigger = 0.0f;  // the pad's left trigger, 0..1
    bool brake = false;      // Space
    // Presses not yet taken by the game: Enter / A, Esc / B, P / Start, and the submarine's up
    // and down (R / PageUp / d-pad up, F / PageDown / d-pad down). Counted, so a tap shorter
    // than a frame still counts.
    int confirm = 0, back = 0, pause = 0, rise = 0, dive = 0;
    bool focused = true;     // the window has the keyboard
    int focusLost = 0;       // times focus went away, not yet taken
    int pads = 0;            // game controllers plugged in

    // Steering and pedals from whichever device is in use: x right, y forward, each in [-1, 1].
    // Inline: a player's replay reads the state headless, where the device code is not loaded.
    glm::vec2 drive() const {
        glm::vec2 d = wasd + arrows + stick;
        d.y += throttle - brakeTrigger;
        return glm::clamp(d, glm::vec2(-1.0f), glm::vec2(1.0f));
    }
    bool any() const {
        return wasd != glm::vec2(0.0f) || arrows != glm::vec2(0.0f) || stick != glm::vec2(0.0f) || throttle > 0.0f ||
               brakeTrigger > 0.0f || brake;
    }
};

// A stick axis as SDL reports it (-32768..32767) to -1..1, with the dead zone near the middle.
float stickAxis(int raw);
// A trigger (0..32767) to 0..1, with a small dead zone.
float triggerAxis(int raw);

class InputDevices final : public Service {
public:
    // Opens the game controllers already plugged in; more may come and go while playing.
    InputDevices();
    ~InputDevices() override;
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Keys, pad buttons and axes, pads plugged in or out, focus; other events are ignored.
    void handleEvent(const SDL_Event& event);
    Controls& controls() { return controls_; }
    const Controls& controls() const { return controls_; }

private:
    void key(int sym, bool down);
    void releaseAll();
    Controls controls_;
    bool keys_[8] = {};  // W A S D Up Left Down Right
    std::vector<_SDL_GameController*> open_;
};

}  // namespace cb
