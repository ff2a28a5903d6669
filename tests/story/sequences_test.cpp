// The story components' timed steps: delayed calls that outlive their object, the level branches
// of NewSoldier, pose copies, and a pause holding a hand-over.
#include <glm/gtc/quaternion.hpp>

#include "platform/render/camera.hpp"
#include "story/new_soldier.hpp"
#include "story/pose_copy.hpp"
#include "story/prison1.hpp"
#include "story/prison_controller.hpp"
#include "story/soldier1_ms5.hpp"
#include "story/soldier_level4_end.hpp"
#include "story/soldiers.hpp"
#include "story_fixture.hpp"
#include "vehicles/controller_kw3.hpp"

namespace storytest {

namespace {

using namespace cb::game;

// The timed tests below step to one frame short of a delay, check that nothing has happened yet,
// then step the last frame. At 60 frames a second, seconds(2.0 - kDt) runs 119 frames and
// frames(1) the 120th, so a call that comes a frame early or late fails.
struct Sequences : StoryFixture {
    bool camOn() const { return gm->mainCamera->getComponent<cb::Camera>()->enabled(); }
    // On the pose of the rig's marker for that field: its place, turned 90 degrees, scaled 2.
    void expectOnMarker(const cb::SceneObject& o, const std::string& marker) {
        // Each marker has its own z, so copying from the wrong marker fails here. at() throws on a
        // name rig() did not register, where operator[] would insert a null pointer.
        EXPECT_NEAR(glm::distance(o.transform().position(), objects.at(marker)->transform().position()), 0.0f, 1e-4f);
        // The copied objects start unscaled and at another heading, so 90 degrees and scale 2 can
        // only have come from the marker.
        EXPECT_NEAR(o.transform().eulerAngles().y, 90.0f, 1e-3f);
        EXPECT_EQ(o.transform().localScale(), glm::vec3(2.0f));
    }
};

TEST_F(Sequences, PoseCopyTakesScalePositionAndRotation) {
    play(1);
    // With the jeep as parent, the marker's local and world poses differ wherever the jeep is off
    // the origin. The figure has no parent, so it matches only if the world position and rotation
    // are copied.
    cb::SceneObject& marker = engine.activeScene()->createObject("Marker", gm->jeep.get());
    marker.transform().setPosition({5.0f, 2.0f, -3.0f});
    marker.transform().setEulerAngles({10.0f, 120.0f, 0.0f});
    marker.transform().setLocalScale({1.5f, 1.5f, 1.5f});
    cb::SceneObject& figure = engine.activeScene()->createObject("Figure");
    copyPose(marker.transform(), figure);
    EXPECT_EQ(figure.transform().localScale(), glm::vec3(1.5f));
    EXPECT_NEAR(glm::distance(figure.transform().position(), glm::vec3(5.0f, 2.0f, -3.0f)), 0.0f, 1e-4f);
    // A quaternion and its negative are the same rotation, hence the absolute value: a dot product
    // of 1 or -1 means equal.
    EXPECT_NEAR(glm::abs(glm::dot(figure.transform().rotation(), marker.transform().rotation())), 1.0f, 1e-5f);
}

TEST_F(Sequences, Soldier1MS5HandsTheTruckOverTwoSecondsAfterHidingHimself) {
    play(5);
    auto& s = rig<Soldier1MS5>();
    // Replaces the object rig() put in this field, so that the hand-over acts on the game's own
    // truck.
    s.Truck = gm->truck;
    objects["truckPosition"]->transform().setPosition({12.0f, 1.0f, 4.0f});
    gm->truck->setActive(false);
    // Differs from the marker's 90 degrees, so that a copied rotation would show in the heading
    // check at the end.
    gm->truck->transform().setEulerAngles({0.0f, 33.0f, 0.0f});
    // The canvas, the buttons and the camera are switched off first, so finding them on later
    // proves the hand-over did it.
    gm->drvCanvas->setActive(false);
    gm->gamePlayButtons->setActive(false);
    gm->mainCamera->getComponent<cb::Camera>()->setEnabled(false);
    touch("Untagged", "SoldierSitPoint");
    // The soldier is inactive from here on, yet his delayed call must still run.
    EXPECT_FALSE(self->activeSelf());
    seconds(2.0 - kDt);
    EXPECT_FALSE(gm->truck->activeSelf());
    EXPECT_FALSE(gm->timeCheck);
    EXPECT_TRUE(objects["set1"]->activeSelf());
    frames(1);
    EXPECT_FALSE(objects["set1"]->activeSelf());
    EXPECT_TRUE(gm->truck->activeSelf());
    EXPECT_NEAR(glm::distance(gm->truck->transform().position(), glm::vec3(12.0f, 1.0f, 4.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(gm->truck->transform().eulerAngles().y, 33.0f, 1e-3f) << "the truck keeps its heading";
    EXPECT_TRUE(camOn());
    EXPECT_TRUE(gm->drvCanvas->activeSelf());
    EXPECT_TRUE(gm->timeCheck);
    EXPECT_TRUE(gm->gamePlayButtons->activeSelf());
    EXPECT_EQ(gm->map->localScale(), glm::vec3(0.7f, 0.7f, 1.0f));
}

// One call to stopAnim is followed through three moments, at 0.4, 0.7 and 1.0 s, for every level
// from 1 to 10. Levels outside both branches must leave everything as it was set up.
TEST_F(Sequences, NewSoldierStopAnimBranchesOnTheLevelItReadsThen) {
    struct Case {
        int level;
        bool freesPrisoner;  // levels 3 and 8: "Idle3", prison on, "pos" at 0.7 s
        bool handsJeepOver;  // levels 4 and 9: cam, "Idle3", prisonLevel4 on, "pos1" 0.4 s, "storyEnds" 1.0 s
    };
    const Case cases[] = {{3, true, false}, {8, true, false}, {4, false, true}, {9, false, true},
                          {1, false, false}, {2, false, false}, {5, false, false}, {6, false, false},
                          {7, false, false}, {10, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        play(4);  // a scene with the jeep's controller; the branch follows the key as read at stopAnim
        auto& n = rig<NewSoldier>();
        // Everything the hand-over changes starts in the opposite state, so that both a missing
        // change and an unwanted one show.
        gm->jeep->setActive(false);
        gm->samarin->setActive(true);
        gm->timeCheck = false;
        gm->mainCamera->getComponent<cb::Camera>()->setEnabled(false);
        Controller_KW3::instance->cam->distance = 20.0f;
        engine.prefs().setInt(cb::progress::kCurrentLevel, c.level);
        // Drops what loading and rigging logged, so the error count at the end of the loop covers
        // this case alone.
        cb::Logger::instance().clearCapture();

        n.stopAnim();
        const bool any = c.freesPrisoner || c.handsJeepOver;
        // "Walk" is the state rig() started, so it means that no branch was taken.
        EXPECT_EQ(anim(*self).state(), any ? "Idle3" : "Walk");
        EXPECT_EQ(anim(*objects["prison"]).enabled(), c.freesPrisoner);
        EXPECT_EQ(anim(*objects["prisonLevel4"]).enabled(), c.handsJeepOver);
        EXPECT_EQ(Controller_KW3::instance->cam->distance, c.handsJeepOver ? 11.0f : 20.0f);
        // Checked only for the hand-over, because the test sets no height of its own to compare
        // with in the other cases.
        if (c.handsJeepOver) {
            EXPECT_EQ(Controller_KW3::instance->cam->height, 3.0f);
        }
        // Level 1 takes neither branch, so a delayed call that read the key again would do nothing
        // and fail the checks below.
        engine.prefs().setInt(cb::progress::kCurrentLevel, 1);  // the calls, once made, run regardless

        // 23 frames, and the next one makes 24, which is 0.4 s.
        seconds(0.4 - kDt);
        EXPECT_EQ(objects["prisonLevel4"]->transform().position().x, -9.0f);  // still where it was
        EXPECT_EQ(objects["prison"]->transform().position().x, -9.0f);
        frames(1);
        if (c.handsJeepOver) expectOnMarker(*objects["prisonLevel4"], "prisonPosLevel4");
        else EXPECT_EQ(objects["prisonLevel4"]->transform().position().x, -9.0f);
        // 17 frames more and then one: 24 + 18 = 42 frames, or 0.7 s since stopAnim.
        seconds(0.3 - kDt);
        EXPECT_EQ(objects["prison"]->transform().position().x, -9.0f);
        frames(1);
        if (c.freesPrisoner) expectOnMarker(*objects["prison"], "prisonPosition");
        else EXPECT_EQ(objects["prison"]->transform().position().x, -9.0f);
        // Another 18 frames in two steps bring the total to 60, the full second.
        seconds(0.3 - kDt);
        EXPECT_FALSE(gm->timeCheck);
        frames(1);
        EXPECT_EQ(gm->timeCheck, c.handsJeepOver);
        EXPECT_EQ(gm->jeep->activeSelf(), c.handsJeepOver);
        EXPECT_EQ(gm->samarin->activeSelf(), !c.handsJeepOver);
        EXPECT_EQ(objects["Level4"]->activeSelf(), !c.handsJeepOver);
        EXPECT_EQ(camOn(), c.handsJeepOver);
        if (c.handsJeepOver) {
            EXPECT_TRUE(gm->drvCanvas->activeSelf());
            EXPECT_TRUE(gm->gamePlayButtons->activeSelf());
            EXPECT_EQ(gm->map->localScale(), glm::vec3(0.7f, 0.7f, 1.0f));
            // Position and rotation of the marker, set before the jeep came on.
            EXPECT_NEAR(glm::distance(gm->jeep->transform().position(), objects["jeepPosLevel4"]->transform().position()),
                        0.0f, 0.05f);
            EXPECT_NEAR(gm->jeep->transform().eulerAngles().y, 90.0f, 0.5f);
        }
        EXPECT_EQ(errorLines(), 0u);
    }
}

TEST_F(Sequences, PrisonControllerSeatsOpensAndHandsOverASecondLater) {
    play(2);
    auto& p = rig<prisonController>();
    auto& door = anim(*objects["RR_Door"]);
    // rig() leaves the animators of its objects disabled.
    door.setEnabled(true);
    gm->mainCamera->getComponent<cb::Camera>()->setEnabled(false);
    p.SittingAnimation();
    expectOnMarker(*self, "prisonPosition");
    p.EndProcess();
    EXPECT_EQ(door.state(), "RR-Animation 0");
    // No frame has run since EndProcess, so the one-second clip was set to its end rather than
    // played there.
    EXPECT_FLOAT_EQ(door.normalizedTime(), 1.0f);
    seconds(0.5);
    gm->Pause();  // held while paused, however long
    seconds(10.0);
    EXPECT_FALSE(gm->timeCheck);
    gm->Resume();
    // 30 frames ran before the pause and 29 run here; the next completes the 60. The 600 paused
    // frames must not count.
    seconds(0.5 - kDt);
    EXPECT_FALSE(gm->timeCheck);
    frames(1);
    EXPECT_TRUE(gm->timeCheck);
    EXPECT_TRUE(camOn());
    EXPECT_TRUE(gm->drvCanvas->activeSelf());
    EXPECT_NEAR(glm::distance(gm->jeep->transform().position(),
                              Controller_KW3::instance->position->position()), 0.0f, 0.05f);
}

TEST_F(Sequences, Prison1SwapsTheSetsTwoSecondsAfterItsEvent) {
    play(1);
    auto& p = rig<Prison1>();
    // rig() leaves its objects active, so set2 has to be off for the swap to be seen.
    objects["set2"]->setActive(false);
    p.endPoint();
    seconds(2.0 - kDt);
    EXPECT_TRUE(objects["set1"]->activeSelf());
    frames(1);
    EXPECT_FALSE(objects["set1"]->activeSelf());
    EXPECT_TRUE(objects["set2"]->activeSelf());
}

TEST_F(Sequences, SoldierLevel4EndOpensTheGateAndStandsThePrisonerUpHalfASecondLater) {
    play(1);
    auto& s = rig<SoldierLevel4_End>();
    s.RRDoor();
    EXPECT_TRUE(anim(*objects["RR_Door"]).enabled());
    // Opening the door must not wake the prisoner; only stopAnim does that.
    EXPECT_FALSE(anim(*objects["prison"]).enabled());
    s.stopAnim();
    EXPECT_EQ(anim(*self).state(), "Idle3");
    EXPECT_TRUE(anim(*objects["prison"]).enabled());
    seconds(0.5 - kDt);
    // x = -9 is where rig() puts the objects that are not markers, so he has not been moved yet.
    EXPECT_EQ(objects["prison"]->transform().position().x, -9.0f);
    frames(1);
    expectOnMarker(*objects["prison"], "prisonPosition");
}

TEST_F(Sequences, SoldiersOpenTheDoorATenthLaterOnEveryContactAndIdleOnTheirEvent) {
    play(1);
    auto& s = rig<Soldiers>();
    touch("soldier", "Contact");
    // A tenth of a second is six frames: five pass without the door, the sixth opens it.
    frames(5);
    EXPECT_FALSE(anim(*objects["RR_Door"]).enabled());
    frames(1);
    EXPECT_TRUE(anim(*objects["RR_Door"]).enabled());
    // Switched off by hand so that the second contact's effect on the door can be told from the
    // first's.
    anim(*objects["RR_Door"]).setEnabled(false);
    touch("soldier", "Contact");  // again: the state replays and the door is asked again
    EXPECT_EQ(anim(*self).state(), "OpenDoor");
    EXPECT_TRUE(self->getComponent<cb::WaypointMover>()->isPaused());
    seconds(0.1);
    EXPECT_TRUE(anim(*objects["RR_Door"]).enabled());
    s.idlePos();
    // Read without stepping a frame: the idle state is set within the call itself.
    EXPECT_EQ(anim(*self).state(), "Idle3");
}

}  // namespace

}  // namespace storytest
