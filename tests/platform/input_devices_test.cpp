// Keys and pad events become one device-independent state: opposite keys cancel, the stick's dead
// zone keeps a resting pad still, and nothing stays held after focus goes or a pad is pulled out.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/video/input_devices.hpp"

namespace inputtest {

// Builds the event in memory, with the fields not set here left at zero, so the tests need no
// window or real keyboard. The key is given by its keycode, not its scancode.
SDL_Event keyEvent(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Takes raw SDL values from -32768 to 32767; for the sticks' Y axes, negative is up.
SDL_Event axisEvent(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event padButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

struct InputDevicesTest : ::testing::Test {
    InputDevicesTest() { cb::Logger::instance().setEcho(false); }
    cb::InputDevices devices;
    // Returns a reference to the live state, so each check sees the effect of the events sent
    // before it.
    const cb::Controls& c() const { return devices.controls(); }
    void send(const SDL_Event& e) { devices.handleEvent(e); }
};

TEST(StickAxes, DeadZoneAndFullReach) {
    const struct {
        int raw;
        float want;
    } cases[] = {{0, 0.0f}, {3000, 0.0f}, {-6000, 0.0f}, {32767, 1.0f}, {-32768, -1.0f}, {16384, 0.375f}};
    // Half travel, 16384, gives 0.375 and not 0.5: the range beyond the dead zone is stretched to
    // start at 0, so the value does not jump at the zone's edge. Both ends still reach a full 1,
    // although the raw range is one longer on the negative side.
    for (const auto& k : cases) EXPECT_NEAR(cb::stickAxis(k.raw), k.want, 0.01f) << k.raw;
    EXPECT_EQ(cb::triggerAxis(1000), 0.0f);
    EXPECT_NEAR(cb::triggerAxis(32767), 1.0f, 1e-5f);
    EXPECT_GT(cb::triggerAxis(16000), 0.4f);
}

TEST_F(InputDevicesTest, WasdAndArrowsEachKeepTheirOwnDirection) {
    send(keyEvent(SDLK_w, true));
    send(keyEvent(SDLK_LEFT, true));
    EXPECT_EQ(c().wasd, glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(c().arrows, glm::vec2(-1.0f, 0.0f));
    // drive() joins the two key sets: X comes from the left arrow and Y from W.
    EXPECT_EQ(c().drive(), glm::vec2(-1.0f, 1.0f));
    // Opposite keys together cancel; letting one go leaves the other.
    send(keyEvent(SDLK_s, true));
    EXPECT_EQ(c().wasd.y, 0.0f);
    // Y goes to -1 only if S is remembered as held by itself; setting the axis to 0 on any key-up
    // would lose it.
    send(keyEvent(SDLK_w, false));
    EXPECT_EQ(c().wasd.y, -1.0f);
    send(keyEvent(SDLK_SPACE, true));
    EXPECT_TRUE(c().brake);
}

TEST_F(InputDevicesTest, PressesAreCountedOnceEachNotWhileARepeatingKeyIsHeld) {
    send(keyEvent(SDLK_RETURN, true));
    send(keyEvent(SDLK_RETURN, true, /*repeat=*/true));
    send(keyEvent(SDLK_ESCAPE, true));
    send(keyEvent(SDLK_p, true));
    send(padButton(SDL_CONTROLLER_BUTTON_A, true));
    send(padButton(SDL_CONTROLLER_BUTTON_A, false));
    send(padButton(SDL_CONTROLLER_BUTTON_B, true));
    send(padButton(SDL_CONTROLLER_BUTTON_START, true));
    send(keyEvent(SDLK_r, true));
    send(keyEvent(SDLK_r, false));  // a tap within one frame still counts
    send(padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    send(keyEvent(SDLK_PAGEDOWN, true));
    // Return and pad A make 2; the repeat adds nothing. Escape and B count for back, P and Start
    // for pause, R and D-pad up for rise, and Page Down alone for dive.
    EXPECT_EQ(c().confirm, 2);
    EXPECT_EQ(c().back, 2);
    EXPECT_EQ(c().pause, 2);
    EXPECT_EQ(c().rise, 2);
    EXPECT_EQ(c().dive, 1);
}

TEST_F(InputDevicesTest, PadStickAndTriggersDriveAndYRunsForward) {
    send(axisEvent(SDL_CONTROLLER_AXIS_LEFTX, -32768));
    send(axisEvent(SDL_CONTROLLER_AXIS_LEFTY, -32768));  // SDL's up
    send(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
    // Raw Y of -32768 comes out as +1, so the sign is flipped to make up positive like the W key.
    EXPECT_EQ(c().stick, glm::vec2(-1.0f, 1.0f));
    EXPECT_FLOAT_EQ(c().brakeTrigger, 1.0f);
    // The stick adds 1 and the left trigger takes 1 away, leaving 0.
    EXPECT_EQ(c().drive().y, 0.0f) << "stick forward and the brake trigger cancel";
    send(axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 2000));  // resting, a little off centre
    // A value inside the dead zone must replace the earlier -1 with 0; ignoring it as noise would
    // leave the stick held over.
    EXPECT_EQ(c().stick.x, 0.0f);
}

TEST_F(InputDevicesTest, FocusLossAndUnpluggingLetGoOfEverythingHeld) {
    send(keyEvent(SDLK_d, true));
    send(keyEvent(SDLK_SPACE, true));
    send(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    send(keyEvent(SDLK_ESCAPE, true));
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // any() is false while back is still 1, so it speaks for held input and not for counted
    // presses.
    EXPECT_FALSE(c().any()) << "a key let go in another window never comes back as a key-up";
    EXPECT_FALSE(c().focused);
    EXPECT_EQ(c().focusLost, 1);
    EXPECT_EQ(c().back, 1) << "a press not yet taken is kept";
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(c().focused);
    // The key was already let go by the focus loss, so this late key-up must leave X at 0 and not
    // push it to the other side.
    send(keyEvent(SDLK_d, false));  // its key-up after focus came back holds nothing
    EXPECT_EQ(c().wasd.x, 0.0f);

    send(axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    send(keyEvent(SDLK_w, true));
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    // No pad with this id was announced in the test, yet the removal still has to clear the stick.
    gone.cdevice.which = 12345;
    send(gone);
    EXPECT_EQ(c().stick, glm::vec2(0.0f));
    // Unplugging clears the pad's share only, unlike losing focus, which lets go of the keys as
    // well.
    EXPECT_EQ(c().wasd.y, 1.0f) << "the keyboard is still held";
}

}  // namespace inputtest
