// The gameplay scene's vehicles under the manager: what the radar follows, the reset button, and
// the jeep driving on the scene's own ground.
#include <cmath>
#include <functional>

#include <glm/geometric.hpp>

#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/physics/rigid_body.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"

namespace {

using cb::game::GameManager_KW3;

struct GameplayVehicles : cbtest::EngineFixture {
    GameManager_KW3* gm = nullptr;

    GameplayVehicles() { engine.addScene("GamePlay", cb::scenes::buildGameplay); }

    // Loads the scene on `level` and runs its first frame.
    void play(int level) {
        engine.prefs().setInt(cb::progress::kCurrentLevel, level);
        engine.prefs().setInt(cb::progress::kCurrentModeSelection, level <= 5 ? 1 : 2);
        engine.loadScene("GamePlay");
        engine.applySceneSwitch();
        frames(1);
        gm = GameManager_KW3::instance.get();
        ASSERT_NE(gm, nullptr);
    }

    static void tip(cb::SceneObject& v) { v.transform().setEulerAngles({0.0f, 30.0f, 90.0f}); }
    static bool upright(const cb::SceneObject& v) { return v.transform().up().y > 0.999f; }
    static float heading(const cb::SceneObject& v) {
        const glm::vec3 f = v.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(GameplayVehicles, RadarFollowsTheLevelsVehicle) {
    struct Case {
        int level;
        std::function<cb::Transform*(GameManager_KW3&)> followed;
    };
    auto jeepPoint = [](GameManager_KW3& m) { return &m.jeep->child(0)->transform(); };
    auto submarine = [](GameManager_KW3& m) { return &m.submarinChild->transform(); };
    auto truck = [](GameManager_KW3& m) { return &m.truck->transform(); };
    auto plane = [](GameManager_KW3& m) { return &m.plane->transform(); };
    auto nothing = [](GameManager_KW3&) -> cb::Transform* { return nullptr; };
    const Case cases[] = {{1, jeepPoint}, {2, jeepPoint}, {3, submarine}, {4, jeepPoint}, {5, truck},
                          {6, jeepPoint}, {7, jeepPoint}, {8, plane},     {9, jeepPoint}, {10, truck},
                          {0, nothing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        play(c.level);
        EXPECT_EQ(gm->Targets->followed(), c.followed(*gm));
    }
    EXPECT_EQ(errorLines(), 0u);
}

// The reset button rights the first of jeep, truck and submarine body whose own flag is set, and
// leaves the others lying as they are.
TEST_F(GameplayVehicles, GameRestartRightsTheFirstActiveVehicleInPlace) {
    struct Case {
        int level;
        std::function<cb::SceneObject&(GameManager_KW3&)> chosen;
    };
    const Case cases[] = {
        {1, [](GameManager_KW3& m) -> cb::SceneObject& { return *m.jeep; }},
        {5, [](GameManager_KW3& m) -> cb::SceneObject& { return *m.truck; }},
        {3, [](GameManager_KW3& m) -> cb::SceneObject& { return *m.submarinChild; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        play(c.level);
        // The submarine lies moored until the boarding hands it over.
        gm->submarinChild->getComponent<cb::RigidBody>()->setKinematic(false);
        cb::SceneObject* vehicles[] = {gm->jeep.get(), gm->truck.get(), gm->submarinChild.get()};
        for (cb::SceneObject* v : vehicles) tip(*v);
        seconds(1.5);  // the active one falls and comes to rest on its side
        cb::SceneObject& car = c.chosen(*gm);
        ASSERT_FALSE(upright(car));
        const glm::vec3 lying = car.transform().position();
        const float facing = heading(car);

        gm->gameRestart();
        EXPECT_TRUE(upright(car));
        EXPECT_NEAR(heading(car), facing, 0.5f) << "heading kept";
        EXPECT_LT(glm::length(car.transform().position() - lying), 1e-3f) << "reset in place";
        EXPECT_LT(glm::length(car.getComponent<cb::RigidBody>()->velocity()), 1e-4f);
        for (cb::SceneObject* v : vehicles) {
            if (v != &car) {
                EXPECT_FALSE(upright(*v)) << v->name() << " is not the one reset";
            }
        }

        seconds(2.0);
        EXPECT_EQ(car.getComponent<cb::CarController>()->wheelsOnGround(), 4) << "back on its wheels";
    }
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(GameplayVehicles, GameRestartWithNoVehicleActiveDoesNothing) {
    play(8);  // the plane's level: jeep and truck hidden
    gm->submarinChild->setActive(false);
    cb::SceneObject* vehicles[] = {gm->jeep.get(), gm->truck.get(), gm->submarinChild.get()};
    for (cb::SceneObject* v : vehicles) tip(*v);
    gm->gameRestart();
    for (cb::SceneObject* v : vehicles) EXPECT_FALSE(upright(*v)) << v->name();
    EXPECT_EQ(errorLines(), 0u);
}

// Level 1 on the scene's own ground: the jeep settles, drives straight ahead under full throttle,
// and the play camera trails behind it.
TEST_F(GameplayVehicles, JeepDrivesForwardUnderFullThrottle) {
    play(1);
    gm->playButton();
    seconds(2.0);
    auto* car = gm->jeep->getComponent<cb::CarController>();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->wheelsOnGround(), 4);
    const glm::vec3 rest = gm->jeep->transform().position();

    car->input().throttle = 1.0f;
    seconds(3.0);
    const glm::vec3 now = gm->jeep->transform().position();
    EXPECT_GT(now.z - rest.z, 10.0f) << "forward is +Z";
    EXPECT_NEAR(now.x, rest.x, 0.5f);
    EXPECT_GT(car->forwardSpeed(), 5.0f);
    EXPECT_LT(gm->mainCamera->transform().position().z, now.z) << "the camera trails behind";
    EXPECT_EQ(errorLines(), 0u);
}

}  // namespace
