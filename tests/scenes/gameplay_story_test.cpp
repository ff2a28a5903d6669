// The story sets on the real gameplay scene: the closings end their levels, a pause holds a
// pending hand-over, and errors stay out of the log (every opening handing over by itself:
// tests/app/every_level_test.cpp).
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"
#include "vehicles/controller_kw3.hpp"
#include "vehicles/truck_controller.hpp"

namespace {

using cb::game::GameManager_KW3;

// Plays the story sets of the gameplay scene frame by frame and checks how they begin, pause,
// restart and end. A test calls start(), which stores the level, loads the scene and presses play,
// then usually untilCountdown(), which steps frames until the manager's timeCheck shows that the
// story has handed over to the player. The manager belongs to the loaded scene, so gm is null
// before start() and has to be fetched again after a reload.
struct StorySets : cbtest::EngineFixture {
    GameManager_KW3* gm = nullptr;

    StorySets() { engine.addScene("GamePlay", cb::scenes::buildGameplay); }

    // The level and its mode go into the preferences before the load, so the new scene finds them
    // there. Levels up to 5 use mode 1, later ones mode 2.
    void start(int level) {
        engine.prefs().setInt(cb::progress::kCurrentLevel, level);
        engine.prefs().setInt(cb::progress::kCurrentModeSelection, level <= 5 ? 1 : 2);
        engine.loadScene("GamePlay");
        // loadScene asks for the switch and this call carries it out; the frame after it lets the
        // new scene come up before its manager is read.
        engine.applySceneSwitch();
        frames(1);
        gm = GameManager_KW3::instance.get();
        // On failure this returns from start(), so playButton() is not called through a null
        // pointer.
        ASSERT_NE(gm, nullptr);
        gm->playButton();
    }
    // Frames until the countdown runs, at most `limit` seconds; the seconds it took.
    double untilCountdown(double limit) {
        // Counts whole frames, so the result is a multiple of kDt, and 0 if the countdown already
        // runs. Running out of time is not a failure here: the result is then about the limit, and
        // callers check timeCheck or the time themselves.
        int n = 0;
        while (!gm->timeCheck && n < static_cast<int>(limit / kDt)) {
            frames(1);
            ++n;
        }
        return n * kDt;
    }
    bool playCamera() const { return gm->mainCamera->getComponent<cb::Camera>()->enabled(); }
};

TEST_F(StorySets, EveryClosingEndsItsLevelWithSuccessWithin20Seconds) {
    struct Case {
        int level;
        // A function rather than a pointer, because each case loads a new scene and the vehicle
        // exists only after start(). The lambdas below capture nothing, so they convert to this
        // type.
        cb::SceneObject* (*vehicle)(GameManager_KW3&);
        glm::vec3 goal;
    };
    auto jeep = [](GameManager_KW3& m) { return m.jeep.get(); };
    auto truck = [](GameManager_KW3& m) { return m.truck.get(); };
    auto submarine = [](GameManager_KW3& m) { return m.submarinChild.get(); };
    // Levels five apart share a closing and therefore a goal: 4 with 9, and 5 with 10.
    const Case cases[] = {{4, jeep, {180.0f, 1.2f, -40.0f}},
                          {9, jeep, {180.0f, 1.2f, -40.0f}},
                          {5, truck, {-150.0f, 1.8f, -120.0f}},
                          {10, truck, {-150.0f, 1.8f, -120.0f}},
                          {3, submarine, {0.0f, -3.4f, 220.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        start(c.level);
        untilCountdown(30.0);
        ASSERT_TRUE(gm->timeCheck);
        // Puts the vehicle straight at the goal instead of driving it there, so the test covers
        // the closing and not the route.
        c.vehicle(*gm)->transform().setPosition(c.goal);
        int n = 0;
        // The loop ends on success or after 20 seconds' worth of frames, so the panel has to be
        // checked again afterwards.
        while (!gm->successPannel->activeSelf() && n < static_cast<int>(20.0 / kDt)) {
            frames(1);
            ++n;
        }
        EXPECT_TRUE(gm->successPannel->activeSelf());
        // The success screen stops game time.
        EXPECT_EQ(engine.timeScale(), 0.0);
        // Comparing with an empty list, rather than testing for emptiness, prints the unexpected
        // messages on failure.
        EXPECT_EQ(errorTexts(), std::vector<std::string>{});
    }
}

TEST_F(StorySets, APauseHoldsThePendingHandOver) {
    // Each level's last step is a delayed call: pause just after it is scheduled.
    struct Case {
        int level;
        const char* scheduledWhen;  // the log line or object that shows it was scheduled
        // Polled after each frame, so it must return false, not fail, while its object is still in
        // an earlier state.
        bool (*scheduled)(GameManager_KW3&);
    };
    const Case cases[] = {
        {2, "the yard gate opens (EndProcess)",
         [](GameManager_KW3& m) {
             // The level list starts at zero, so level 2's set is level[1]. Children without an
             // animation controller are passed over before their name is compared.
             for (std::size_t i = 0; i < m.level[1]->childCount(); ++i)
                 if (auto* a = m.level[1]->child(i)->getComponent<cb::AnimationController>();
                     a && m.level[1]->child(i)->name() == "Yard Gate")
                     return a->state() == "RR-Animation 0";
             return false;
         }},
        {5, "the gate guard sits (Soldier1MS5)",
         [](GameManager_KW3& m) {
             for (std::size_t i = 0; i < m.level[4]->childCount(); ++i)
                 if (m.level[4]->child(i)->name() == "Soldier 1 Seated") return m.level[4]->child(i)->activeSelf();
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        start(c.level);
        // At most 1800 frames; the assertion after the loop tells a timeout from a hit.
        int n = 0;
        while (!c.scheduled(*gm) && n++ < 30 * 60) frames(1);
        ASSERT_TRUE(c.scheduled(*gm)) << c.scheduledWhen;
        gm->Pause();
        // Far longer than the delay still pending, so a call that ignored the pause would have set
        // timeCheck by now.
        seconds(10.0);
        EXPECT_FALSE(gm->timeCheck);
        EXPECT_FALSE(playCamera());
        gm->Resume();
        // The limit of 2.5 lies above the 2.1 allowed, so a hand-over that does not come also
        // fails this check.
        EXPECT_LT(untilCountdown(2.5), 2.1) << "handed over once time runs again";
        EXPECT_TRUE(gm->timeCheck);
    }
}

TEST_F(StorySets, ARestartDuringTheStoryStartsItAfresh) {
    for (int level : {2, 3, 4, 5, 8}) {
        SCOPED_TRACE(level);
        start(level);
        // An uninterrupted run gives the time that the restarted story has to match.
        const double fresh = untilCountdown(30.0);
        start(level);
        // Long enough for the story to be under way, with steps done and others pending.
        seconds(3.0);
        gm->Restart();
        frames(2);  // the reload, then the new scene's first frame
        gm = GameManager_KW3::instance.get();
        ASSERT_NE(gm, nullptr);
        EXPECT_TRUE(gm->statementPannel->activeSelf());
        // Before play is pressed no set may be active, whatever the interrupted run had switched
        // on.
        for (auto& set : gm->level) EXPECT_FALSE(set->activeSelf()) << set->name();
        // Restart() brings back the opening panel, so play has to be pressed again, which start()
        // otherwise does.
        gm->playButton();
        // Times are whole frames, so this allows a difference of one frame and rejects two. A call
        // left over from the old run would hand over early and show up here.
        EXPECT_NEAR(untilCountdown(30.0), fresh, 1.5 * kDt);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{});
    }
}

// The clips key children by these names: a figure without them would stand stiff, one without
// meshes would not be seen at all.
TEST_F(StorySets, EveryStoryFigureHasABodyAndTheLimbsTheClipsSwing) {
    start(2);
    int figures = 0;
    // Walks the scene's whole object list, not just level 2's set.
    for (auto& o : engine.activeScene()->objects()) {
        const std::string& n = o->name();
        const auto* body = o->getComponent<cb::RigidBody>();
        if (!o->getComponent<cb::CapsuleCollider>() || !body || !body->isKinematic()) continue;
        // rfind with position 0 matches only at the start of the name, so "Truck Prisoner" needs
        // its own test beside "Prisoner".
        if (n.rfind("Prisoner", 0) != 0 && n.rfind("Soldier", 0) != 0 && n.rfind("Truck Prisoner", 0) != 0) continue;
        SCOPED_TRACE(n);
        ++figures;
        EXPECT_NE(o->getComponent<cb::MeshRenderer>(), nullptr);
        for (const char* limb : {"Left Arm", "Right Arm", "Left Leg", "Right Leg"}) {
            cb::SceneObject* found = nullptr;
            // Only direct children count, as a limb deeper down would not be found here.
            for (cb::Transform* c : o->transform().children())
                if (c->object().name() == limb) found = &c->object();
            ASSERT_NE(found, nullptr) << limb;
            EXPECT_NE(found->getComponent<cb::MeshRenderer>(), nullptr) << limb;
        }
    }
    // Without a minimum, a filter that matched nobody would let the test pass with nothing
    // checked.
    EXPECT_GE(figures, 30) << "every set's people, hidden ones included";
}

// The pilot walks to a helicopter that is there: the stand-in wears the real one's model, in its
// place, and only the real one has a body to collide with.
TEST_F(StorySets, TheParkedHelicopterLooksLikeTheRealOneAndIsNoBody) {
    start(8);
    cb::SceneObject* parked = nullptr;
    for (auto& o : engine.activeScene()->objects())
        if (o->name() == "Parked Helicopter") parked = o.get();
    ASSERT_NE(parked, nullptr);
    cb::SceneObject& real = *gm->plane;
    EXPECT_TRUE(parked->activeInHierarchy());
    EXPECT_FALSE(real.activeSelf());
    std::vector<cb::MeshRenderer*> standIn, flown;
    // The flag takes in inactive objects as well, which matters for the real helicopter because it
    // is switched off at this point.
    parked->componentsInDescendants(standIn, true);
    real.componentsInDescendants(flown, true);
    // Rules out two empty lists, which would also be equal in size.
    EXPECT_GT(standIn.size(), 10u);
    EXPECT_EQ(standIn.size(), flown.size()) << "the same model";
    EXPECT_EQ(parked->transform().position(), real.transform().position());
    std::vector<cb::Collider*> colliders;
    // Searches the whole model, so a collider on a nested part would be caught too.
    parked->componentsInDescendants(colliders, true);
    EXPECT_TRUE(colliders.empty());
    std::vector<cb::RigidBody*> bodies;
    parked->componentsInDescendants(bodies, true);
    EXPECT_TRUE(bodies.empty());
}

TEST_F(StorySets, TheWalkingPrisonersClipSwingsHisArms) {
    start(2);
    // Lets the clip run for a while, so the angle read below comes from the animation and not from
    // the rest pose.
    seconds(1.1);
    cb::SceneObject* prisoner = gm->prisoner.get();
    ASSERT_NE(prisoner, nullptr);
    for (cb::Transform* c : prisoner->transform().children())
        if (c->object().name() == "Left Arm") {
            // The absolute value accepts a swing forwards or back, and 5 degrees leaves room for
            // reading it partway through the swing.
            EXPECT_GT(std::abs(c->localEulerAngles().x), 5.0f) << "the walk cycle keys it to 25 degrees";
        }
}

}  // namespace
