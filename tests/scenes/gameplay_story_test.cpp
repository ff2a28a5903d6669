// The story sets on the real gameplay scene: every opening hands its vehicle over by itself, the
// closings end their levels, and errors stay out of the log.
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/render/camera.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"
#include "vehicles/controller_kw3.hpp"
#include "vehicles/truck_controller.hpp"

namespace {

using cb::game::GameManager_KW3;

struct StorySets : cbtest::EngineFixture {
    GameManager_KW3* gm = nullptr;

    StorySets() { engine.addScene("GamePlay", cb::scenes::buildGameplay); }

    void start(int level) {
        engine.prefs().setInt(cb::progress::kCurrentLevel, level);
        engine.prefs().setInt(cb::progress::kCurrentModeSelection, level <= 5 ? 1 : 2);
        engine.loadScene("GamePlay");
        engine.applySceneSwitch();
        frames(1);
        gm = GameManager_KW3::instance.get();
        ASSERT_NE(gm, nullptr);
        gm->playButton();
    }
    // Frames until the countdown runs, at most `limit` seconds; the seconds it took.
    double untilCountdown(double limit) {
        int n = 0;
        while (!gm->timeCheck && n < static_cast<int>(limit / kDt)) {
            frames(1);
            ++n;
        }
        return n * kDt;
    }
    bool playCamera() const { return gm->mainCamera->getComponent<cb::Camera>()->enabled(); }
};

TEST_F(StorySets, EveryOpeningHandsTheVehicleOverWithNoInput) {
    for (int level : {2, 3, 4, 5, 7, 8, 9, 10}) {
        SCOPED_TRACE(level);
        start(level);
        frames(30);
        EXPECT_FALSE(gm->timeCheck) << "half a second in, the story still runs";
        const double t = untilCountdown(30.0);
        ASSERT_TRUE(gm->timeCheck) << "no hand-over within 30 s";
        std::cout << "level " << level << " hands over after " << t << " s\n";
        EXPECT_TRUE(gm->gamePlayButtons->activeSelf());
        if (level == 8) {
            EXPECT_TRUE(gm->plane->activeSelf());
            EXPECT_TRUE(gm->HeliCamera->activeSelf());
            EXPECT_TRUE(gm->planCanvas->activeSelf());
            EXPECT_FALSE(playCamera());
        } else {
            EXPECT_TRUE(playCamera());
            EXPECT_TRUE(gm->drvCanvas->activeSelf());
        }
        seconds(60.0);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{});
    }
}

}  // namespace
