// Playing by hand: synthetic SDL events go through the window's own event loop (the same pump the
// runner uses) and the game is checked for what a player would see happen. Sound goes to the
// mixer on SDL's dummy audio driver, so no sound card is needed.
#include <cstdlib>
#include <fstream>

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game.hpp"
#include "app/sounds.hpp"
#include "app/window_runner.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "platform/audio/mixer_output.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/system/file_request.hpp"
#include "platform/ui/ui.hpp"
#include "platform/video/renderer.hpp"
#include "support/engine_fixture.hpp"
#include "support/temp_dir.hpp"
#include "window/shared_window.hpp"
#include "vehicles/engine_sound.hpp"
#include "vehicles/helicopter_controller.hpp"
#include "vehicles/pointer_down_check.hpp"
#include "vehicles/samarin_controller_kw3.hpp"

namespace handplay {

using windowtest::g_window;
using windowtest::mouseButton;

// Each test gets a newly built game on the one window the suite shares. The helpers such as
// click() and key() only queue SDL events; nothing happens in the game until frames() pumps the
// queue and steps the engine, so a check belongs after a frames() call. Levels go through
// startLevel(), which loads the scene and dismisses the briefing first.
class HandPlayTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // Set before anything opens the audio device, because SDL reads the variable when its
        // audio starts. The final 1 overwrites a driver already named in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        windowtest::openSharedWindow();
    }

protected:
    void SetUp() override {
        // The skip returns from SetUp and the test body does not run, but gtest still calls
        // TearDown, which therefore has to cope with an engine that was never created.
        if (!g_window) GTEST_SKIP() << "no window: " << windowtest::g_whyNot;
        cb::Logger::instance().setEcho(false);
        cbtest::resetGameStatics();
        cb::EngineConfig config;
        config.headless = false;
        config.dataDir = CELLBLOCK_SOURCE_ASSETS;
        config.userDataDir = data.path;
        cb::app::ServiceOptions services;
        std::string error;
        auto m = cb::MixerOutput::open(cb::app::makeSounds(), error);
        ASSERT_TRUE(m) << "the dummy audio driver: " << error;
        // The plain pointer is taken before the move on the next line, after which m is empty. It
        // lets the tests ask the mixer what it was told to play while the game has it as its audio
        // service.
        mixer = m.get();
        services.audio = std::move(m);
        engine = cb::app::createGame(config, std::move(services));
        engine->setPrefs(cb::Prefs::open(data.path));
        renderer = &engine->addService(std::make_unique<cb::Renderer>(*engine, *g_window));
        cb::app::connectSettings(*engine, *g_window);
        devices = &engine->addService(std::make_unique<cb::InputDevices>());
        // Whatever the display sent so far (focus, a pointer) is not part of the test.
        SDL_PumpEvents();
        // The pump comes first because a flush drops only what is already queued: events still
        // waiting at the display would otherwise turn up in the first frames().
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The engine goes first, then the statics are reset, so that nothing the engine does while
    // closing is left for the next test. The renderer, devices and mixer pointers mean nothing
    // from here until SetUp assigns them again.
    void TearDown() override {
        engine.reset();
        cbtest::resetGameStatics();
    }

    // Level 0 leaves the stored choice alone, as for the menu scene. Otherwise level and mode are
    // stored before the scene loads: level 3 gives mode 1, level 8 gives mode 2. The switch is
    // applied here instead of being left to a later frame.
    void load(const std::string& scene, int level = 0) {
        if (level > 0) {
            engine->prefs().setInt("CurrentLevel", level);
            engine->prefs().setInt("Current_ModeSelection", level <= 5 ? 1 : 2);
        }
        engine->loadScene(scene);
        engine->applySceneSwitch();
    }
    // Events queued before the call are pumped ahead of the first step, so they act in that same
    // frame. The step is fixed whatever the machine's speed: 150 frames are 2.5 seconds of game
    // time.
    void frames(int n) {
        for (int k = 0; k < n; ++k) {
            cb::app::pumpEvents(*engine, *renderer, *devices, hand);
            engine->frame(1.0 / 60.0);
            cb::FileRequest::settleAll();
        }
    }
    cb::SceneObject& named(const std::string& name) { return cbtest::named(*engine, name); }
    // The named object must carry a T, since the result is dereferenced straight away.
    template <class T> T& in(const std::string& name) { return *named(name).getComponent<T>(); }
    // The middle of an object as the window reports pointer places (window pixels).
    glm::vec2 middle(const cb::SceneObject& o) {
        const auto* rect = o.getComponent<cb::RectTransform>();
        const glm::vec2 size(g_window->drawableSize());
        const glm::vec2 p = rect->canvas()->canvasToScreen(rect->canvasRect().center(), size);
        // The canvas answers in drawable pixels, while mouse events use window units, and the two
        // differ on a high-density display. With a drawable 2560 wide and a window 1280 wide, x =
        // 1000 becomes 500.
        return p * glm::vec2(g_window->windowSize()) / size;
    }
    // SDL copies the event into its queue, so callers may pass a local one. It returns 1 when the
    // event was queued and 0 when a filter dropped it, hence the exact comparison.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void click(glm::vec2 at) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) push(mouseButton(type, at));
    }
    // Only the key symbol is filled in; scancode, modifiers and repeat stay zero. A key pressed
    // this way stays down across frames() calls until the matching release is pushed.
    void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        push(e);
    }
    // Press and release are queued together and reach the same pump. That suits commands such as
    // Enter and Esc; a pedal that must stay down for some frames needs key().
    void tap(SDL_Keycode k) {
        key(k, true);
        key(k, false);
    }
    // An axis event reports a new position, not a pulse, so no further event is needed to keep a
    // stick or trigger where it is. Full deflection is 32767.
    void axis(Uint8 a, Sint16 v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = a;
        e.caxis.value = v;
        push(e);
    }
    void padButton(Uint8 b) {
        for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.cbutton.button = b;
            push(e);
        }
    }
    void focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        push(e);
    }
    // The 20 frames, a third of a second, let the briefing come up before Enter is sent to it. The
    // assertion ends only this helper, not the calling test, though the test is still marked as
    // failed.
    void startLevel(int level) {
        load("GamePlay", level);
        frames(20);
        tap(SDLK_RETURN);  // the briefing's Start
        frames(5);
        ASSERT_FALSE(named("Mission Statement Panel").activeInHierarchy());
    }
    bool pressing(const std::string& control) { return in<cb::game::PointerDownCheck>(control).pressing; }
    cb::CarController& jeep() { return in<cb::CarController>("Jeep"); }

    // Declared before the engine and so destroyed after it. It belongs to the test object, not to
    // SetUp, so a test that calls TearDown and SetUp itself keeps the same directory.
    cbtest::TempDir data{"cb-hand"};
    std::unique_ptr<cb::Engine> engine;
    cb::Renderer* renderer = nullptr;
    cb::InputDevices* devices = nullptr;
    cb::MixerOutput* mixer = nullptr;
    // Kept for the whole test, not made anew in frames(), because a key may go down in one call
    // and come up in a later one.
    cb::app::HandControls hand;
};

TEST_F(HandPlayTest, MouseClickOnPlayOpensTheModesAndEscOrBGoesBack) {
    load("GUI");
    // The menu's buttons slide into place, so the wait comes before middle() is asked where to
    // click.
    frames(150);
    // Sounds may already have started while the menu loaded, so the check below compares with this
    // count and not with zero.
    const int oneShots = mixer->oneShotsStarted();
    click(middle(named("Play Button")));
    frames(1);
    EXPECT_EQ(mixer->oneShotsStarted(), oneShots + 1) << "the button's click reached the mixer";
    EXPECT_TRUE(mixer->musicPlaying()) << "the menu's music";
    frames(2);
    EXPECT_TRUE(named("Mode Selection Panel").activeInHierarchy());
    tap(SDLK_ESCAPE);
    frames(3);
    EXPECT_TRUE(named("Main Menu Panel").activeInHierarchy());
    EXPECT_FALSE(named("Mode Selection Panel").activeInHierarchy());
    tap(SDLK_RETURN);  // Play is the main menu's default
    frames(3);
    EXPECT_TRUE(named("Mode Selection Panel").activeInHierarchy());
    padButton(SDL_CONTROLLER_BUTTON_B);
    frames(3);
    EXPECT_TRUE(named("Main Menu Panel").activeInHierarchy());
    tap(SDLK_ESCAPE);  // on the main menu: the exit question, and Esc again says no
    frames(3);
    EXPECT_TRUE(named("Exit Panel").activeInHierarchy());
    tap(SDLK_ESCAPE);
    frames(3);
    EXPECT_FALSE(named("Exit Panel").activeInHierarchy());
    EXPECT_FALSE(engine->quitRequested());
}

TEST_F(HandPlayTest, KeysHoldTheJeepsPedalsAndEscPausesTheLevel) {
    startLevel(1);
    key(SDLK_w, true);
    frames(3);
    EXPECT_TRUE(pressing("Throttle Button")) << "the same hold control a finger presses";
    EXPECT_EQ(jeep().input().throttle, 1.0f);
    frames(60);
    EXPECT_GT(jeep().forwardSpeed(), 1.0f);
    const float idle = in<cb::game::EngineSound>("Jeep").idlePitch;
    EXPECT_GT(mixer->loopPitch(in<cb::AudioSource>("Jeep")), idle + 0.02f) << "the engine's pitch follows its speed";
    key(SDLK_LEFT, true);
    frames(2);
    EXPECT_TRUE(pressing("Steer Left Button"));
    EXPECT_EQ(jeep().input().steer, -1.0f);
    key(SDLK_w, false);
    key(SDLK_LEFT, false);
    frames(2);
    EXPECT_FALSE(pressing("Throttle Button"));
    EXPECT_FALSE(pressing("Steer Left Button"));
    EXPECT_EQ(jeep().input().throttle, 0.0f) << "letting go clears the car's input";
    key(SDLK_SPACE, true);
    frames(2);
    EXPECT_TRUE(pressing("Brake Button"));
    // No frames follow this release, so it goes through the same pump as the Esc tapped next.
    key(SDLK_SPACE, false);

    tap(SDLK_ESCAPE);
    frames(2);
    EXPECT_TRUE(named("Pause Panel").activeInHierarchy());
    EXPECT_EQ(engine->timeScale(), 0.0);
    tap(SDLK_ESCAPE);
    frames(2);
    EXPECT_FALSE(named("Pause Panel").activeInHierarchy());
    EXPECT_EQ(engine->timeScale(), 1.0);
}

// A and D steer as the left and right arrows do: left is the car's negative steer.
TEST_F(HandPlayTest, ASteersLeftAndDRight) {
    startLevel(1);
    const struct {
        SDL_Keycode key;
        const char *held, *free;
        float steer;
    } cases[] = {{SDLK_a, "Steer Left Button", "Steer Right Button", -1.0f},
                 {SDLK_d, "Steer Right Button", "Steer Left Button", 1.0f},
                 {SDLK_LEFT, "Steer Left Button", "Steer Right Button", -1.0f},
                 {SDLK_RIGHT, "Steer Right Button", "Steer Left Button", 1.0f}};
    // Each row lets its key go and checks for zero steer before the next begins, so a hold left
    // over from one key cannot make another pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        key(c.key, true);
        frames(2);
        EXPECT_TRUE(pressing(c.held));
        EXPECT_FALSE(pressing(c.free));
        EXPECT_EQ(jeep().input().steer, c.steer);
        key(c.key, false);
        frames(2);
        EXPECT_FALSE(pressing(c.held));
        EXPECT_EQ(jeep().input().steer, 0.0f);
    }
}

// A held key shows its pedal pressed as a finger's press does, and what either holds is let go
// of by the same hand: idle keys leave a finger's hold alone.
TEST_F(HandPlayTest, HeldKeysShowThePedalsPressedAsAFingerDoes) {
    startLevel(1);
    // Judged by scale: a control drawn at less than 95 % of its width counts as pressed.
    auto looksPressed = [&](const char* control) { return named(control).transform().localScale().x < 0.95f; };
    const glm::vec2 brake = middle(named("Brake Button"));
    push(mouseButton(SDL_MOUSEBUTTONDOWN, brake));
    frames(10);
    EXPECT_TRUE(pressing("Brake Button")) << "idle keys leave a finger's hold alone";
    EXPECT_TRUE(looksPressed("Brake Button")) << "the look a finger's press gives";
    push(mouseButton(SDL_MOUSEBUTTONUP, brake));
    frames(2);
    EXPECT_FALSE(looksPressed("Brake Button"));

    key(SDLK_w, true);
    frames(2);
    EXPECT_TRUE(pressing("Throttle Button"));
    EXPECT_TRUE(looksPressed("Throttle Button")) << "the keys' hold looks the same";
    EXPECT_FALSE(looksPressed("Brake Button"));
    key(SDLK_w, false);
    frames(2);
    EXPECT_FALSE(looksPressed("Throttle Button"));

    // Pads hidden while a key holds one (a story stop), the key let go meanwhile: shown again,
    // nothing holds them and the jeep does not drive off by itself.
    key(SDLK_w, true);
    frames(2);
    named("Driving Controls").setActive(false);
    frames(2);
    // The release arrives while the control is inactive, which is the point: the hold must end
    // even though the pad was not there to see the key come up.
    key(SDLK_w, false);
    frames(2);
    named("Driving Controls").setActive(true);
    frames(3);
    EXPECT_FALSE(pressing("Throttle Button"));
    EXPECT_FALSE(looksPressed("Throttle Button"));
    EXPECT_EQ(jeep().input().throttle, 0.0f);
}

// A finger slid from the throttle onto the brake lets go of the throttle and holds the brake;
// off every pad it holds none, and back on one it holds that. The recorder sees the same steps
// (the replay feeds them back), and a release where the finger ends is no click elsewhere.
TEST_F(HandPlayTest, AFingerSlidFromPadToPadLetsGoOfOneAndPressesTheOther) {
    startLevel(1);
    std::vector<std::string> steps;
    // The names are picked by the enum's value, so their order must match PointerStep. Moves are
    // left out because only the changes of hold are compared.
    renderer->setPointerTap([&](cb::PointerStep step, cb::SceneObject& o, const cb::PointerEvent&) {
        static const char* kinds[] = {"press", "move", "release", "click"};
        if (step != cb::PointerStep::Move) steps.push_back(std::string(kinds[static_cast<int>(step)]) + " " + o.name());
    });
    const glm::vec2 window(g_window->windowSize());
    const glm::vec2 throttle = middle(named("Throttle Button")), brake = middle(named("Brake Button"));
    auto finger = [&](Uint32 type, glm::vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 5;
        // SDL reports touches as fractions of the window, unlike the mouse: x = 640 in a window
        // 1280 wide is sent as 0.5.
        e.tfinger.x = at.x / window.x;
        e.tfinger.y = at.y / window.y;
        push(e);
        frames(2);
    };
    const struct {
        Uint32 type;
        glm::vec2 at;
        bool throttle, brake;
        float pedal;  // the car's throttle input: the brake at a standstill reverses
    } path[] = {{SDL_FINGERDOWN, throttle, true, false, 1.0f},
                {SDL_FINGERMOTION, brake, false, true, -1.0f},
                {SDL_FINGERMOTION, (throttle + brake) * 0.5f, false, false, 0.0f},  // the gap between them
                {SDL_FINGERMOTION, throttle, true, false, 1.0f},
                {SDL_FINGERUP, throttle, false, false, 0.0f}};
    for (const auto& p : path) {
        SCOPED_TRACE(p.at.x);
        finger(p.type, p.at);
        EXPECT_EQ(pressing("Throttle Button"), p.throttle);
        EXPECT_EQ(pressing("Brake Button"), p.brake);
        EXPECT_EQ(jeep().input().throttle, p.pedal);
    }
    // Five finger events give seven steps: sliding onto the brake is a release and a press, the
    // gap is a release alone, and lifting on the throttle is a release and a click.
    const std::vector<std::string> want = {"press Throttle Button", "release Throttle Button", "press Brake Button",
                                           "release Brake Button",  "press Throttle Button",   "release Throttle Button",
                                           "click Throttle Button"};
    EXPECT_EQ(steps, want);
    // The callback holds a reference to steps, a local of this test, while the renderer lives on
    // until TearDown; clearing it keeps it from being called after steps is gone.
    renderer->setPointerTap({});
}

TEST_F(HandPlayTest, LosingFocusPausesTheLevelAndMutesItsSound) {
    startLevel(1);
    focus(false);
    frames(2);
    EXPECT_TRUE(named("Pause Panel").activeInHierarchy()) << "through the manager's own pause";
    EXPECT_EQ(engine->timeScale(), 0.0);
    EXPECT_TRUE(mixer->muted());
    focus(true);
    frames(2);
    EXPECT_FALSE(mixer->muted());
    EXPECT_TRUE(named("Pause Panel").activeInHierarchy()) << "the player resumes when ready";
}

TEST_F(HandPlayTest, AGamepadSteersWithItsStickAndThrottlesWithItsTriggers) {
    startLevel(1);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    frames(3);
    EXPECT_TRUE(pressing("Throttle Button"));
    EXPECT_TRUE(pressing("Steer Right Button"));
    // The stick is at 30000 of 32767, about 0.92, yet the steer is a full 1: it works by holding
    // the on-screen button, which has no halfway.
    EXPECT_EQ(jeep().input().steer, 1.0f);
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    // The axis events above carry device 0, so letting go does not hang on the removed pad's
    // number matching. No event brings the trigger back to zero either; the removal alone must end
    // the hold.
    gone.cdevice.which = 99;
    push(gone);
    frames(2);
    EXPECT_FALSE(pressing("Throttle Button")) << "a pad pulled out lets go";
    EXPECT_EQ(jeep().input().throttle, 0.0f);
    padButton(SDL_CONTROLLER_BUTTON_START);
    frames(2);
    EXPECT_TRUE(named("Pause Panel").activeInHierarchy());
    padButton(SDL_CONTROLLER_BUTTON_A);  // Resume is the pause panel's default
    frames(2);
    EXPECT_FALSE(named("Pause Panel").activeInHierarchy());
}

TEST_F(HandPlayTest, ATouchDragMovesTheHelicopterStickAndKeysWorkItsLever) {
    startLevel(8);
    // The rooftop story hands the aircraft over; here it is handed over at once.
    named("Helicopter").setActive(true);
    in<cb::game::GameManager_KW3>("Game Manager").planCanvas->setActive(true);
    frames(2);
    auto& heli = in<cb::game::HelicopterController>("Helicopter");
    cb::Joystick& stick = *heli.joy;
    const glm::vec2 at = middle(named("Helicopter Joystick")) / glm::vec2(g_window->windowSize());
    auto finger = [&](Uint32 type, glm::vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 3;
        e.tfinger.x = p.x;
        e.tfinger.y = p.y;
        push(e);
    };
    finger(SDL_FINGERDOWN, at);
    frames(1);  // the press reaches the stick in the frame; the finger moves after
    // The finger moves by 3 % of the window's width and keeps its height, which is why v can be
    // compared with exactly 0 below.
    finger(SDL_FINGERMOTION, at + glm::vec2(0.03f, 0.0f));
    frames(1);
    EXPECT_GT(stick.h, 20);
    EXPECT_EQ(stick.v, 0);
    finger(SDL_FINGERUP, at + glm::vec2(0.03f, 0.0f));
    frames(1);
    EXPECT_EQ(stick.h, 0);

    key(SDLK_RIGHT, true);
    key(SDLK_w, true);
    // Half a second, because the lever takes time to travel to its top, where the slider reads 1.
    frames(30);
    EXPECT_EQ(stick.h, stick.MovementRange);
    EXPECT_FLOAT_EQ(heli.upSlider->value(), 1.0f);
    EXPECT_GT(heli.EngineForce(), 0.0f);
    EXPECT_FLOAT_EQ(mixer->loopPitch(*heli.HelicopterSound), heli.HelicopterSound->pitch())
        << "the engine force's pitch reached the mixer";
    EXPECT_GT(heli.HelicopterSound->pitch(), 0.0f);
    key(SDLK_RIGHT, false);
    key(SDLK_w, false);
    frames(1);
    EXPECT_EQ(stick.h, 0);
    EXPECT_FLOAT_EQ(heli.upSlider->value(), 0.5f) << "the lever springs back into the hold band";
}

TEST_F(HandPlayTest, TheSubmarinesDiveButtonsHaveKeys) {
    startLevel(3);
    auto& manager = in<cb::game::GameManager_KW3>("Game Manager");
    // Shown once the boarding is over; here at once.
    manager.drvCanvas->setActive(true);
    manager.submarinButton->setActive(true);
    frames(1);
    ASSERT_TRUE(named("Submarine Up Button").activeInHierarchy());
    auto& sub = *cb::game::samarin_Controller_KW3::instance;
    tap(SDLK_r);
    frames(2);
    EXPECT_TRUE(sub.check) << "up";
    tap(SDLK_r);
    frames(2);
    EXPECT_TRUE(sub.check) << "up again is refused, as the hidden button would be";
    // 250 frames are about 4.17 seconds, just past the 4 the button needs; 240 would land right on
    // the limit.
    frames(250);  // the down button comes back 4 seconds after the press
    tap(SDLK_f);
    frames(2);
    EXPECT_TRUE(sub.check1) << "down";
}

TEST_F(HandPlayTest, TheSettingsOverlayLeavesTheMenuAndItsTweensAlone) {
    // Where the menu's buttons are after 150 frames with no overlay.
    load("GUI");
    frames(150);
    const glm::vec3 settled = named("Play Button").transform().localPosition();
    // The game is rebuilt so that the second menu starts its tweens from the beginning. The 20 and
    // 130 frames that follow add up to the 150 of the first run, and with fixed steps the
    // positions can be compared exactly.
    TearDown();
    SetUp();
    load("GUI");
    frames(20);  // the buttons are still on their way
    click(middle(named("Settings Button")));
    frames(130);
    ASSERT_TRUE(named("Settings Panel").activeInHierarchy());
    EXPECT_TRUE(named("Main Menu Panel").activeInHierarchy());
    EXPECT_EQ(named("Play Button").transform().localPosition(), settled) << "the tween ran its course beneath";
    click(middle(named("Play Button")));  // under the overlay: the overlay takes it
    frames(3);
    EXPECT_FALSE(named("Mode Selection Panel").activeInHierarchy());

    click(middle(named("Settings Master Down Button")));
    click(middle(named("Settings Music Button")));
    click(middle(named("Settings Shadows Button")));
    frames(2);
    EXPECT_EQ(in<cb::Text>("Settings Master Value").text(), "90 %");
    EXPECT_EQ(in<cb::Text>("Settings Music Button Label").text(), "Off");
    EXPECT_EQ(in<cb::Text>("Settings Shadows Button Label").text(), "Simple");
    EXPECT_FALSE(mixer->musicPlaying());
    // The file is read from disk, not through the engine, to show that the changes were already
    // saved while the panel was still open. Volume is stored as a fraction, so 90 % is 0.9.
    std::ifstream file(data.path / "settings.json");
    const auto saved = nlohmann::json::parse(file);
    EXPECT_FLOAT_EQ(saved["masterVolume"].get<float>(), 0.9f);
    EXPECT_FALSE(saved["music"].get<bool>());
    EXPECT_EQ(saved["shadows"], "blobs");
    tap(SDLK_ESCAPE);
    frames(2);
    EXPECT_FALSE(named("Settings Panel").activeInHierarchy());
    EXPECT_TRUE(named("Main Menu Panel").activeInHierarchy());
}

}  // namespace handplay
