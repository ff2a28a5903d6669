// The helicopter in the "GamePlay" scene: the names the models hang on, its wiring, the goal
// gauge and the cameras that follow each level's vehicle.
#include <algorithm>
#include <string>

#include "cameras/smooth_follows.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/follow_camera.hpp"
#include "platform/physics/collider.hpp"
#include "platform/sdk/analytics.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"
#include "vehicles/helicopter_controller.hpp"

namespace {

using cb::game::GameManager_KW3;
using cb::game::HelicopterController;

// Runs the scene built by buildGameplay on a chosen level. gm is null until play has run and is
// read again after each load.
struct GameplayHelicopter : cbtest::EngineFixture {
    GameManager_KW3* gm = nullptr;

    GameplayHelicopter() {
        engine.addScene("GamePlay", cb::scenes::buildGameplay);
    }
    // The level, its mode and the lock are stored before the scene loads, so that it starts from
    // them. Levels 1 to 5 belong to mode 1, the later ones to mode 2. The lock equals the level
    // being played, which lets a win be seen as a step to the next number.
    void play(int level) {
        engine.prefs().setInt(cb::progress::kCurrentLevel, level);
        engine.prefs().setInt(cb::progress::kCurrentModeSelection, level <= 5 ? 1 : 2);
        engine.prefs().setInt(cb::progress::kLevelLock, level);
        engine.loadScene("GamePlay");
        engine.applySceneSwitch();
        frames(1);
        gm = GameManager_KW3::instance.get();
        ASSERT_NE(gm, nullptr);
    }
    // What the rooftop scene does at its end.
    void handOver() {
        // Sets the end state directly, so a test can fly without playing the rooftop scene first.
        gm->plane->setActive(true);
        gm->HeliCamera->setActive(true);
        gm->planCanvas->setActive(true);
        gm->gamePlayButtons->setActive(true);
        gm->timeCheck = true;
    }
    HelicopterController& heli() const { return *gm->plane->getComponent<HelicopterController>(); }
    long successes() const { return std::count(analytics->events().begin(), analytics->events().end(), "GP_Success8"); }
};

// The model builder hangs the blades under these names; the spinners turn exactly these objects.
TEST_F(GameplayHelicopter, HelicopterAndRotorsKeepTheirNamesAndWiring) {
    play(8);
    cb::SceneObject& plane = *gm->plane;
    EXPECT_EQ(plane.name(), "Helicopter");
    handOver();
    frames(1);
    HelicopterController& h = heli();
    EXPECT_EQ(h.MainRotorController->object().name(), "Main Rotor");
    EXPECT_EQ(h.SubRotorController->object().name(), "Tail Rotor");
    EXPECT_EQ(h.MainRotorController->object().parent(), &plane);
    EXPECT_EQ(h.SubRotorController->object().parent(), &plane);
    EXPECT_EQ(&h.HelicopterModel->object(), &plane);
    EXPECT_EQ(&h.HelicopterSound->object(), &plane);
    EXPECT_TRUE(h.upSlider->transform().isDescendantOf(gm->planCanvas->transform()));
    EXPECT_TRUE(h.joy->transform().isDescendantOf(gm->planCanvas->transform()));
    EXPECT_FLOAT_EQ(h.upSlider->value(), 0.5f) << "the lever starts in its hold band";
    // Pushed up and let go, it springs back into that band.
    engine.queuePointer(cb::Engine::PointerKind::Press, h.upSlider->object());
    // The press is queued and not yet handled when the value is set; the next frame handles it,
    // and the queued release then takes a frame of its own to bring back 0.5.
    h.upSlider->setValue(1.0f);
    frames(1);
    engine.queuePointer(cb::Engine::PointerKind::Release, h.upSlider->object());
    frames(1);
    EXPECT_FLOAT_EQ(h.upSlider->value(), 0.5f) << "the lever springs back on release";
    EXPECT_EQ(gm->HeliCamera->getComponent<cb::game::SmoothFollows>()->target.get(), &plane.transform());

    // The goal volume surrounds the place the level's guide arrow points at.
    const cb::SceneObject* goal = nullptr;
    engine.forEachObject([&](cb::SceneObject& o) {
        if (o.tag() == "Level6") goal = &o;
    });
    ASSERT_NE(goal, nullptr);
    ASSERT_TRUE(goal->getComponent<cb::BoxCollider>()->isTrigger);
    // changeTarget is the index of the guide's current point in Target; the goal volume must sit
    // exactly there, or the arrow would lead the player away from it.
    EXPECT_EQ(goal->transform().position(), gm->Target[static_cast<std::size_t>(gm->changeTarget)]->position());
    EXPECT_EQ(errorLines(), 0u);
}

// 0.02 a frame while inside; leaving empties it; a full gauge wins once.
TEST_F(GameplayHelicopter, GoalGaugeFillsInsideEmptiesOnLeavingAndWinsOnce) {
    play(8);
    gm->playButton();
    handOver();
    frames(1);
    cb::Scene& s = *engine.activeScene();
    // These zones carry tags but no colliders. Contacts are sent to the plane by hand, so physics
    // takes no part in when they begin and end.
    cb::SceneObject& zone = s.createObject("Zone");
    zone.setTag("Level6");
    cb::SceneObject& other = s.createObject("Other Zone");
    other.setTag("Level1");
    cb::SceneObject& plane = *gm->plane;
    const cb::Image& gauge = *gm->successPoint;

    engine.sendContact(plane, cb::ContactKind::TriggerBegin, other);
    frames(5);
    EXPECT_EQ(gauge.fillAmount(), 0.0f) << "only the Level6 volume counts";

    engine.sendContact(plane, cb::ContactKind::TriggerBegin, zone);
    frames(30);
    EXPECT_NEAR(gauge.fillAmount(), 0.6f, 1e-5f);
    // The gauge is read with no frame in between, so the end of the contact itself must empty it.
    engine.sendContact(plane, cb::ContactKind::TriggerEnd, zone);
    EXPECT_EQ(gauge.fillAmount(), 0.0f);
    frames(5);
    EXPECT_EQ(gauge.fillAmount(), 0.0f);

    engine.sendContact(plane, cb::ContactKind::TriggerBegin, zone);
    int frame = 0;
    // The limit of 100 frames ends the loop if no win comes; the bounds after it then fail instead
    // of the test hanging.
    while (!gm->successPannel->activeSelf() && frame < 100) {
        frames(1);
        ++frame;
        if (gauge.fillAmount() < 1.0f) {
            EXPECT_FALSE(gm->successPannel->activeSelf()) << frame;
        }
    }
    // Adding 0.02 fifty times as a float may land just under 1, so the win is accepted on frame 50
    // or 51.
    EXPECT_GE(frame, 50);
    EXPECT_LE(frame, 51);
    EXPECT_EQ(gauge.fillAmount(), 1.0f);
    EXPECT_FALSE(heli().checkSuccess);
    frames(20);
    EXPECT_EQ(successes(), 1);
    // play(8) stored 8 as the lock; a single win raises it to 9, and the 20 extra frames must not
    // count again.
    EXPECT_EQ(engine.prefs().getInt(cb::progress::kLevelLock), 9);
    EXPECT_EQ(errorLines(), 0u);
}

// The play camera trails the submarine and the truck on their levels and stays on the jeep elsewhere.
TEST_F(GameplayHelicopter, PlayCameraTrailsEachLevelsCar) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        play(level);
        // Level 8 expects the jeep too, although the helicopter is flown there: that flight has a
        // camera of its own, HeliCamera.
        const cb::SceneObject* expected = level == 3                  ? gm->submarinChild.get()
                                          : level == 5 || level == 10 ? gm->truck.get()
                                                                      : gm->jeep.get();
        const auto* follow = gm->mainCamera->getComponent<cb::FollowCamera>();
        ASSERT_NE(follow->target.get(), nullptr);
        EXPECT_EQ(&follow->target->object(), expected);
    }
}

}  // namespace
