// The gameplay manager on the real "GamePlay" scene: what each level sets up on the first frame,
// what the start button hands over, the mode textures and the held failure.
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/hand_controls.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/missions.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/material.hpp"
#include "platform/video/input_devices.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"

namespace {

using cb::game::GameManager_KW3;
using Flags = std::map<std::string, bool>;

struct GameManager : cbtest::EngineFixture {
    GameManager_KW3* gm = nullptr;

    GameManager() { engine.addScene("GamePlay", cb::scenes::buildGameplay); }

    // Builds the scene for `level` and `mode` and stops before its first frame.
    void load(int level, int mode) {
        engine.prefs().setInt(cb::progress::kCurrentLevel, level);
        engine.prefs().setInt(cb::progress::kCurrentModeSelection, mode);
        engine.loadScene("GamePlay");
        engine.applySceneSwitch();
        gm = GameManager_KW3::instance.get();
        ASSERT_NE(gm, nullptr);
    }

    // The objects whose flags the manager may switch, by a readable name.
    std::vector<std::pair<std::string, cb::SceneObject*>> switched() const {
        std::vector<std::pair<std::string, cb::SceneObject*>> out = {
            {"jeep", gm->jeep.get()},
            {"samarin", gm->samarin.get()},
            {"truck", gm->truck.get()},
            {"plane", gm->plane.get()},
            {"drvCanvas", gm->drvCanvas.get()},
            {"planCanvas", gm->planCanvas.get()},
            {"gamePlayButtons", gm->gamePlayButtons.get()},
            {"statementPannel", gm->statementPannel.get()},
            {"pausePannel", gm->pausePannel.get()},
            {"successPannel", gm->successPannel.get()},
            {"failPannel", gm->failPannel.get()},
            {"HeliCamera", gm->HeliCamera.get()},
        };
        for (std::size_t k = 0; k < gm->level.size(); ++k) out.emplace_back("level" + std::to_string(k), gm->level[k].get());
        for (std::size_t k = 0; k < gm->Level1_Prison.size(); ++k)
            out.emplace_back("Level1_Prison" + std::to_string(k), gm->Level1_Prison[k].get());
        for (std::size_t k = 0; k < gm->Level5_Prison.size(); ++k)
            out.emplace_back("Level5_Prison" + std::to_string(k), gm->Level5_Prison[k].get());
        return out;
    }
    Flags flags() const {
        Flags out;
        for (auto& [name, o] : switched()) out[name] = o->activeSelf();
        return out;
    }
    // The flags that differ from `before`.
    Flags changedSince(const Flags& before) const {
        Flags out;
        for (auto& [name, on] : flags())
            if (before.at(name) != on) out[name] = on;
        return out;
    }
    bool cameraOn() const { return gm->mainCamera->getComponent<cb::Camera>()->enabled(); }
};

struct LevelCase {
    int level;
    Flags setUp;          // every flag the first frame sets, besides showing the statement panel
    int changeTarget, checkArrow;
    bool submarineCarOn;  // the submarine body's car controller after the first frame
    Flags started;        // every flag the start button sets, besides hiding the statement panel
};

TEST_F(GameManager, EachLevelSetsUpAndStartsAsItsRowSays) {
    const Flags truckRow{{"drvCanvas", false}, {"jeep", false}, {"samarin", false}, {"truck", true}};
    Flags lastRow = truckRow;
    for (int k = 0; k < 8; ++k) lastRow["Level5_Prison" + std::to_string(k)] = k % 2 == 1;
    const Flags jeepRow{{"samarin", false}, {"jeep", true}, {"drvCanvas", false}};
    const Flags standbyRow{{"drvCanvas", false}, {"jeep", true}, {"samarin", true}};
    const Flags handOver{{"drvCanvas", true}, {"gamePlayButtons", true}, {"level0", true}};
    const std::vector<LevelCase> cases = {
        {1, jeepRow, 0, 0, true, handOver},
        {2, {{"jeep", true}, {"drvCanvas", false}}, 1, 0, true, {{"level1", true}}},
        {3, {{"drvCanvas", false}, {"jeep", false}, {"samarin", true}}, 2, 1, true, {{"level2", true}}},
        {4, standbyRow, 3, 0, false, {{"level3", true}, {"level6", true}}},
        {5, truckRow, 4, 2, true, {{"level4", true}}},
        {6, jeepRow, 0, 0, true, handOver},
        {7, {{"jeep", true}, {"drvCanvas", false}, {"Level1_Prison0", false}, {"Level1_Prison1", true}}, 1, 0, true,
         {{"level1", true}}},
        {8, {{"drvCanvas", false}, {"jeep", false}, {"samarin", false}, {"gamePlayButtons", false}}, 5, 3, true,
         {{"level5", true}}},
        {9, standbyRow, 3, 0, false, {{"level3", true}, {"level7", true}}},
        {10, lastRow, 4, 2, true, {{"level4", true}}},
        {0, {}, 0, 0, true, {}},  // outside 1 to 10: only the mode textures and the panel
        {11, {}, 0, 0, true, {}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        load(c.level, 1);
        // Give every flag a row names the opposite value first, so each set shows as a change and
        // any flag the row does not name must come out as the editor left it.
        Flags setUp = c.setUp;
        setUp["statementPannel"] = true;
        for (auto& [name, o] : switched()) {
            if (auto it = setUp.find(name); it != setUp.end()) o->setActive(!it->second);
            else if (auto st = c.started.find(name); st != c.started.end()) o->setActive(!st->second);
        }
        const Flags editor = flags();
        analytics->clearEvents();
        frames(1);

        EXPECT_EQ(changedSince(editor), setUp);
        EXPECT_EQ(analytics->events(), std::vector<std::string>{"Level_Started" + std::to_string(c.level)});
        EXPECT_EQ(gm->changeTarget, c.changeTarget);
        EXPECT_EQ(gm->checkArrow, c.checkArrow);
        EXPECT_EQ(gm->submarinChild->getComponent<cb::CarController>()->enabled(), c.submarineCarOn);
        EXPECT_FALSE(gm->timeCheck);
        EXPECT_EQ(gm->Levels, c.level);
        const bool inRange = c.level >= 1 && c.level <= 10;
        EXPECT_EQ(gm->mission->mission1, inRange ? gm->missionStatements[c.level - 1] : std::string());

        const Flags briefing = flags();
        engine.setTimeScale(0.0);  // as a restart from the pause panel leaves it
        gm->playButton();
        Flags started = c.started;
        started["statementPannel"] = false;
        EXPECT_EQ(changedSince(briefing), started);
        EXPECT_EQ(engine.timeScale(), 1.0);
        const bool handedOver = c.level == 1 || c.level == 6;
        EXPECT_EQ(gm->timeCheck, handedOver);
        EXPECT_EQ(cameraOn(), handedOver || !inRange);
        EXPECT_EQ(gm->map->localScale(), handedOver ? glm::vec3(0.7f, 0.7f, 1.0f) : glm::vec3(1.0f));
    }
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(GameManager, StoryLevelsGiveTheirPrisonersTheSecondAvatar) {
    load(7, 2);
    frames(1);
    EXPECT_EQ(gm->prisoner->getComponent<cb::AnimationController>()->avatar.get(), gm->Prison_Avatar[1].get());
    EXPECT_EQ(gm->prisoner_Level5[0]->getComponent<cb::AnimationController>()->avatar.get(), nullptr);

    load(10, 2);
    frames(1);
    for (auto& figure : gm->prisoner_Level5)
        EXPECT_EQ(figure->getComponent<cb::AnimationController>()->avatar.get(), gm->Prison_Avatar[1].get());
    EXPECT_EQ(gm->prisoner->getComponent<cb::AnimationController>()->avatar.get(), nullptr);
}

TEST_F(GameManager, TheModeRetexturesEightMaterialsFromSevenTextures) {
    // Per material: index of the main texture, of "_EmissionMap" and of "_DetailAlbedoMap" (-1: unset).
    const int table[8][3] = {{0, -1, -1}, {1, -1, -1}, {1, -1, -1}, {2, 2, 2},
                             {3, 3, -1},  {4, 4, -1},  {5, 5, -1},  {6, 6, -1}};
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        cb::Logger::instance().clearCapture();
        load(2, mode);
        const cb::Material& first = *gm->Mission2[0];
        EXPECT_TRUE(first.isKeywordEnabled("_EmissionMap")) << "on creation";
        EXPECT_TRUE(first.isKeywordEnabled("_DetailAlbedoMap"));
        frames(1);
        const auto* textures = mode == 1 ? &gm->envirnomentTextures_MS1 : &gm->envirnomentTextures_MS2;
        auto tex = [&](int k) -> const cb::Texture* { return mode <= 2 && k >= 0 ? (*textures)[k].get() : nullptr; };
        for (int m = 0; m < 8; ++m) {
            SCOPED_TRACE("material " + std::to_string(m));
            const cb::Material& mat = *gm->Mission2[m];
            EXPECT_EQ(mat.mainTexture.get(), tex(table[m][0]));
            EXPECT_EQ(mat.texture("_EmissionMap").get(), tex(table[m][1]));
            EXPECT_EQ(mat.texture("_DetailAlbedoMap").get(), tex(table[m][2]));
        }
        EXPECT_EQ(logged("MS1"), mode == 1);
        EXPECT_EQ(logged("MS2"), mode == 2);
    }
}

// A pause during the five seconds after time over holds the failure until time runs again, and the
// failure itself leaves time running.
TEST_F(GameManager, APauseHoldsTheFailureThatTimeOverScheduled) {
    load(1, 1);
    frames(1);
    gm->playButton();
    analytics->clearEvents();
    gm->TimeOver(5.0f);
    EXPECT_EQ(analytics->events(), std::vector<std::string>{"GP_TimesUP1"});
    seconds(2.0);
    gm->Pause();
    seconds(10.0);
    EXPECT_FALSE(gm->failPannel->activeSelf());
    gm->Resume();
    seconds(2.9);
    EXPECT_FALSE(gm->failPannel->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(gm->failPannel->activeSelf());
    EXPECT_EQ(analytics->events(), (std::vector<std::string>{"GP_TimesUP1", "GP_Pause1", "GP_Resume1", "GP_Fail1"}));
    EXPECT_EQ(engine.timeScale(), 1.0);
    EXPECT_EQ(errorLines(), 0u);
}

// Won or failed, only the result panel's own buttons act: the pause button, Esc, P, a pad's Start
// and a lost focus do not pause (a resume would run the countdown on to a second result), Reset
// does not move the car, and the other result never comes.
TEST_F(GameManager, AfterAWinOrAFailureOnlyTheResultPanelsButtonsAct) {
    struct Case {
        const char* name;
        bool won;
        double timeScale;  // what the result leaves
    };
    for (const Case& c : {Case{"won", true, 0.0}, Case{"failed", false, 1.0}}) {
        SCOPED_TRACE(c.name);
        engine.prefs().setInt(cb::progress::kLevelLock, 1);
        load(1, 1);
        frames(1);
        gm->playButton();
        seconds(0.5);
        if (c.won) {
            gm->Success();
        } else {
            gm->TimeOver(5.0f);
            seconds(5.1);
        }
        ASSERT_TRUE((c.won ? gm->successPannel : gm->failPannel)->activeSelf());
        analytics->clearEvents();
        // On its side, for Reset to right it.
        cb::RigidBody& chassis = *gm->jeep->getComponent<cb::RigidBody>();
        chassis.teleport(chassis.position() + glm::vec3(0, 0.5f, 0), cb::quatFromEuler({0.0f, 0.0f, 90.0f}));

        cb::app::HandControls hand;
        auto keys = [&](auto press) {
            cb::Controls controls;
            press(controls);
            hand.apply(engine, controls);
            frames(2);
        };
        keys([](cb::Controls& k) { k.back = 1; });       // Esc, a pad's B
        keys([](cb::Controls& k) { k.pause = 1; });      // P, a pad's Start
        keys([](cb::Controls& k) { k.focusLost = 1; });  // the window left
        for (const char* button : {"Pause Button", "Reset Vehicle Button"}) {
            engine.queuePointer(cb::Engine::PointerKind::Click, named(button));  // a finger
            frames(2);
        }
        EXPECT_FALSE(gm->pausePannel->activeSelf());
        EXPECT_EQ(engine.timeScale(), c.timeScale);
        EXPECT_GT(std::abs(gm->jeep->transform().eulerAngles().z), 45.0f) << "Reset stood the car up";

        // The other result, by the road that would bring it: refused.
        engine.setTimeScale(1.0);
        if (c.won) {
            gm->TimeOver(5.0f);
            seconds(5.1);
        } else {
            gm->Success();
        }
        EXPECT_EQ(gm->successPannel->activeSelf(), c.won);
        EXPECT_EQ(gm->failPannel->activeSelf(), !c.won);
        EXPECT_EQ(engine.prefs().getInt(cb::progress::kLevelLock), c.won ? 2 : 1);
        EXPECT_EQ(analytics->events(), c.won ? std::vector<std::string>{"GP_TimesUP1"} : std::vector<std::string>{});
    }
    EXPECT_EQ(errorLines(), 0u);
}

// The goal gauges fill at time scale 0, so a win can come while paused: the success panel then
// stands alone, and Esc or P no longer resume.
TEST_F(GameManager, AWinWhilePausedLeavesOnlyTheSuccessPanel) {
    load(1, 1);
    frames(1);
    gm->playButton();
    gm->Pause();
    gm->Success();
    EXPECT_FALSE(gm->pausePannel->activeSelf());
    EXPECT_TRUE(gm->successPannel->activeSelf());
    cb::app::HandControls hand;
    cb::Controls controls;
    controls.back = 1;
    controls.pause = 1;
    hand.apply(engine, controls);
    frames(2);
    EXPECT_EQ(engine.timeScale(), 0.0);
    EXPECT_FALSE(gm->pausePannel->activeSelf());
}

}  // namespace
