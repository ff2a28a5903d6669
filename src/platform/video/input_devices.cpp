/*
 * Folds SDL keyboard, controller and window focus events into one Controls state. handleEvent is
 * the entry point: held inputs are overwritten with their latest level, while presses and focus
 * losses are counted up and left for the reader to take. Key events also go through key, which
 * keeps eight held flags and rebuilds both direction vectors from them. Losing focus or unplugging
 * a pad zeroes held values, because no release event can be relied on afterwards.
 */
#include "platform/video/input_devices.hpp"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "platform/core/log.hpp"

namespace cb {

namespace {
constexpr float kStickDeadZone = 0.2f;
constexpr float kTriggerDeadZone = 0.08f;
// Opposite directions held together cancel to 0.
float sign(bool plus, bool minus) { return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f); }
}  // namespace

// A raw 16384 is about 0.5, and (0.5 - 0.2) / 0.8 gives 0.375; copysign puts back the direction
// that abs removed.
float stickAxis(int raw) {
    // SDL's lowest value, -32768, divides to just below -1, hence the clamp.
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float a = std::abs(v);
    if (a < kStickDeadZone) return 0.0f;
    // Rescaled so the stick still reaches 1 and starts from 0 at the dead zone's edge.
    return std::copysign((a - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

// A trigger at 0.54 of its travel gives (0.54 - 0.08) / 0.92 = 0.5; full travel still gives 1.
float triggerAxis(int raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
    return v < kTriggerDeadZone ? 0.0f : (v - kTriggerDeadZone) / (1.0f - kTriggerDeadZone);
}

InputDevices::InputDevices() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::infof("input: no game controller support ({}); keyboard, mouse and touch only", SDL_GetError());
        return;
    }
    // Plugged-in pads arrive as "device added" events at the first poll, so nothing to open here.
}

InputDevices::~InputDevices() {
    // Pads are closed before their subsystem shuts down; the check below skips the shutdown when
    // the subsystem never started.
    for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputDevices::releaseAll() {
    // The flags must go along with the vectors: key rebuilds both vectors from all eight flags, so
    // a stale flag would bring a released direction back at the next key event.
    std::fill(std::begin(keys_), std::end(keys_), false);
    // Presses not yet taken stay; only what is held goes.
    controls_.wasd = controls_.arrows = controls_.stick = glm::vec2(0.0f);
    controls_.throttle = controls_.brakeTrigger = 0.0f;
    controls_.brake = false;
}

void InputDevices::key(int sym, bool down) {
    int slot = -1;
    switch (sym) {
        case SDLK_w: slot = 0; break;
        case SDLK_a: slot = 1; break;
        case SDLK_s: slot = 2; break;
        case SDLK_d: slot = 3; break;
        case SDLK_UP: slot = 4; break;
        case SDLK_LEFT: slot = 5; break;
        case SDLK_DOWN: slot = 6; break;
        case SDLK_RIGHT: slot = 7; break;
        case SDLK_SPACE: controls_.brake = down; return;
        default: return;
    }
    if (slot >= 0) keys_[slot] = down;
    // Rebuilt from the flags rather than adjusted, so letting go of D while A is still held turns
    // x from 0 to -1.
    controls_.wasd = {sign(keys_[3], keys_[1]), sign(keys_[0], keys_[2])};
    controls_.arrows = {sign(keys_[7], keys_[5]), sign(keys_[4], keys_[6])};
}

void InputDevices::handleEvent(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_KEYDOWN:
            // Auto-repeat must not count as new presses. The call to key below takes repeats too,
            // since setting a flag that is already set changes nothing.
            if (!ev.key.repeat) {
                const SDL_Keycode k = ev.key.keysym.sym;
                if (k == SDLK_RETURN || k == SDLK_KP_ENTER) ++controls_.confirm;
                if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) ++controls_.back;
                if (k == SDLK_p) ++controls_.pause;
                if (k == SDLK_r || k == SDLK_PAGEUP) ++controls_.rise;
                if (k == SDLK_f || k == SDLK_PAGEDOWN) ++controls_.dive;
            }
            key(ev.key.keysym.sym, true);
            break;
        case SDL_KEYUP: key(ev.key.keysym.sym, false); break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added pad SDL's which is a device index, but for a removed one it is the
            // instance id, so removal searches the open pads by that id.
            if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which)) {
                open_.push_back(c);
                controls_.pads = static_cast<int>(open_.size());
                log::infof("input: game controller \"{}\" plugged in", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = std::find_if(open_.begin(), open_.end(), [&](SDL_GameController* c) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == ev.cdevice.which;
            });
            if (it != open_.end()) {
                SDL_GameControllerClose(*it);
                open_.erase(it);
                log::info("input: game controller unplugged");
            }
            controls_.pads = static_cast<int>(open_.size());
            // A pad pulled out mid-turn must not leave its stick or triggers held.
            controls_.stick = {0.0f, 0.0f};
            controls_.throttle = controls_.brakeTrigger = 0.0f;
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            switch (ev.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: controls_.stick.x = stickAxis(ev.caxis.value); break;
                // SDL's y runs down; ours runs up (forward).
                case SDL_CONTROLLER_AXIS_LEFTY: controls_.stick.y = -stickAxis(ev.caxis.value); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: controls_.throttle = triggerAxis(ev.caxis.value); break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: controls_.brakeTrigger = triggerAxis(ev.caxis.value); break;
                default: break;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            switch (ev.cbutton.button) {
                // down adds 1 for a press and 0 for a release, so only presses are counted.
                case SDL_CONTROLLER_BUTTON_A: controls_.confirm += down; break;
                case SDL_CONTROLLER_BUTTON_B: controls_.back += down; break;
                case SDL_CONTROLLER_BUTTON_START: controls_.pause += down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: controls_.rise += down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: controls_.dive += down; break;
                default: break;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                controls_.focused = false;
                // Counted as well as flagged, so a loss followed by a quick return is still seen.
                ++controls_.focusLost;
                // Keys let go while another window has them never arrive: let go of all now.
                releaseAll();
            } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                controls_.focused = true;
            }
            break;
        default: break;
    }
}

}  // namespace cb
