// The jeep's goal gauge, its level-4 ending, its camera settings and the prison hand-over, in the
// gameplay scene.
#include "vehicles/controller_kw3.hpp"

#include <algorithm>

#include "platform/packages/car_controller.hpp"
#include "platform/render/camera.hpp"
#include "support/gameplay_fixture.hpp"

namespace vehtest {

using cb::game::Controller_KW3;

// Loads a level with the jeep in play and reads its goal gauge. The jeep pointer is null until
// playJeep has run and is fetched anew by each call, so a test looping over levels must use it
// after the call for its own case.
struct JeepGoal : cbtest::GameplayFixture {
    Controller_KW3* jeep = nullptr;

    // Switches the jeep on before stepping a frame, so its controller is active when instance is
    // read. ASSERT_NE needs a function returning void; on failure it leaves just this helper and
    // the calling test goes on.
    void playJeep(int level) {
        play(level);
        gm->jeep->setActive(true);  // hidden on the other vehicles' levels
        frames(1);
        jeep = Controller_KW3::instance.get();
        ASSERT_NE(jeep, nullptr);
    }
    float fill() const { return jeep->checkSuccess->fillAmount(); }
};

TEST_F(JeepGoal, TheGaugeStartsEmptyAndIsFullOnThe51stFrameInsideAZone) {
    // The tag need not match the level number: level 6 is won in a Level4 zone and level 8 in a
    // Level1 zone. Levels 4 and 9 are absent because a full gauge there ends the level another
    // way.
    struct Case {
        int level;
        const char* tag;
    } cases[] = {{1, "Level1"}, {2, "Level2"}, {6, "Level4"}, {7, "Level1"}, {5, "Level2"}, {8, "Level1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.tag);
        playJeep(c.level);
        EXPECT_EQ(fill(), 0.0f);
        enter(gm->jeep.deref(), c.tag);
        // The win waits for the gauge to reach 1, so the rounding of fifty additions costs one
        // more frame than 1 / 0.02 suggests.
        frames(50);
        EXPECT_LT(fill(), 1.0f) << "50 single-precision steps of 0.02 stop short of 1";
        EXPECT_GT(fill(), 0.99999f);
        EXPECT_FALSE(gm->successPannel->activeSelf());
        frames(1);
        EXPECT_EQ(fill(), 1.0f);
        EXPECT_FALSE(jeep->successPoint);
        EXPECT_TRUE(gm->successPannel->activeSelf());
        EXPECT_EQ(engine.timeScale(), 0.0);
        frames(5);  // done: the gauge stays full, with no second success
        EXPECT_EQ(fill(), 1.0f);
    }
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(JeepGoal, OnlyTheThreeGoalTagsCountExactly) {
    struct Case {
        const char* tag;
        bool goal;
    } cases[] = {{"Level1", true},  {"Level2", true},  {"Level4", true},   {"level1", false},
                 {"LEVEL2", false}, {"Level5", false}, {"Level4 ", false}, {"Untagged", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        playJeep(1);
        cb::SceneObject& z = enter(gm->jeep.deref(), c.tag);
        // Ten frames at 0.02 make 0.2 for a goal tag, while a tag differing in case or by a
        // trailing space leaves the gauge at 0, since tags are compared exactly.
        frames(10);
        EXPECT_EQ(jeep->successPoint, c.goal);
        EXPECT_NEAR(fill(), c.goal ? 0.2f : 0.0f, 1e-5f);
        EXPECT_EQ(jeep->obj.get() == &z, std::string(c.tag) == "Level4") << "only a Level4 zone is recorded";
    }
}

TEST_F(JeepGoal, LeavingAnyTaggedZoneEmptiesTheGaugeEvenInsideAnother) {
    playJeep(1);
    cb::SceneObject& self = gm->jeep.deref();
    cb::SceneObject& yard = enter(self, "Level1");
    frames(10);
    cb::SceneObject& gate = enter(self, "Level2");
    frames(1);
    EXPECT_NEAR(fill(), 0.22f, 1e-5f) << "entering a second zone does not reset the gauge";
    cb::SceneObject& other = enter(self, "Untagged");
    exit(self, other);
    EXPECT_NEAR(fill(), 0.22f, 1e-5f) << "an untagged contact ending changes nothing";

    // The controller keeps one inside-or-not flag rather than a count of zones, so leaving the
    // gate clears it although the yard has not been left.
    exit(self, gate);
    EXPECT_EQ(fill(), 0.0f);
    EXPECT_FALSE(jeep->successPoint);
    // Sixty frames exceed the 51 needed for a win, so a gauge still running would show up here.
    frames(60);
    EXPECT_EQ(fill(), 0.0f) << "still inside the yard, but outside until a zone is entered again";
    EXPECT_FALSE(gm->successPannel->activeSelf());
    exit(self, yard);
    enter(self, "Level1");
    frames(51);
    EXPECT_TRUE(gm->successPannel->activeSelf());
}

// Levels 4 and 9 end with the closing sequence instead of success, with or without a recorded zone.
TEST_F(JeepGoal, LevelsFourAndNineRunTheClosingSequenceInsteadOfSuccess) {
    struct Case {
        int level;
        const char* tag;
    } cases[] = {{4, "Level4"}, {9, "Level4"}, {9, "Level1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.tag);
        playJeep(c.level);
        // Both are turned on first, so finding them off below proves that the closing sequence did
        // it.
        gm->timeCheck = true;  // handed over
        gm->drvCanvas->setActive(true);
        cb::SceneObject& z = enter(gm->jeep.deref(), c.tag);
        frames(51);
        EXPECT_FALSE(gm->successPannel->activeSelf());
        EXPECT_EQ(std::count(analytics->events().begin(), analytics->events().end(), "GP_Success" + std::to_string(c.level)), 0);
        EXPECT_EQ(z.activeSelf(), std::string(c.tag) != "Level4") << "the recorded Level4 zone goes";
        EXPECT_FALSE(jeep->successPoint);
        EXPECT_FALSE(jeep->checkSuccess->object().activeSelf());
        EXPECT_FALSE(gm->timeCheck);
        EXPECT_FALSE(gm->drvCanvas->activeSelf());
        EXPECT_TRUE(jeep->Level4_End->activeSelf());
        EXPECT_FALSE(jeep->Cam1->getComponent<cb::Camera>()->enabled());
        EXPECT_FALSE(gm->jeep->activeSelf());
        EXPECT_EQ(Controller_KW3::instance.get(), jeep);
    }
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(JeepGoal, TheFollowCameraIsHeldOnTheJeepOnItsLevelsOnly) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        playJeep(level);
        cb::FollowCamera& cam = jeep->cam.deref();
        // The target is cleared and unusual distances are set, so one frame shows whether the
        // controller writes them: 13.5 and 4.5 on a followed level, 11 and 3 left alone on the
        // others.
        cam.target = nullptr;
        cam.distance = 11.0f;  // a story camera's setting
        cam.height = 3.0f;
        frames(1);
        const bool followed = level == 1 || level == 2 || level == 4 || level == 6 || level == 7 || level == 9;
        EXPECT_EQ(cam.target.get() == gm->jeep->getComponent<cb::CarController>(), followed);
        EXPECT_EQ(cam.distance, followed ? 13.5f : 11.0f);
        EXPECT_EQ(cam.height, followed ? 4.5f : 3.0f);
    }
}

TEST_F(JeepGoal, PrisonPutsAHiddenJeepBackOnTheRoadAndRestartsTheLevel) {
    play(2);
    gm->playButton();  // the prison story plays, the play camera off
    frames(1);
    // This test calls play and not playJeep, so the fixture's own jeep pointer is still null; this
    // local hides it.
    Controller_KW3* jeep = Controller_KW3::instance.get();
    ASSERT_NE(jeep, nullptr);
    gm->jeep->setActive(false);
    // A scale unlike the expected one, so that the 0.7, 0.7, 1 checked below has to come from
    // prison().
    gm->map->setLocalScale({2.0f, 3.0f, 4.0f});
    const glm::quat facing = gm->jeep->transform().rotation();
    jeep->prison();
    EXPECT_FALSE(jeep->prisons->activeSelf());
    EXPECT_EQ(gm->jeep->transform().position(), jeep->position->position());
    EXPECT_EQ(gm->jeep->transform().rotation(), facing);
    EXPECT_TRUE(gm->mainCamera->getComponent<cb::Camera>()->enabled());
    EXPECT_TRUE(gm->drvCanvas->activeSelf());
    EXPECT_TRUE(gm->jeep->activeSelf());
    EXPECT_TRUE(gm->timeCheck);
    EXPECT_TRUE(gm->gamePlayButtons->activeSelf());
    EXPECT_EQ(gm->map->localScale(), glm::vec3(0.7f, 0.7f, 1.0f));
    seconds(1.0);
    EXPECT_LT(glm::distance(gm->jeep->transform().position(), jeep->position->position()), 1.0f)
        << "it stays where it was put, on its wheels";
    EXPECT_EQ(errorLines(), 0u);
}

}  // namespace vehtest
