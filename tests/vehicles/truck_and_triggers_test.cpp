// The truck's gauge, the straightening triggers, and the checkpoint chain with its arrow.
#include <glm/gtc/quaternion.hpp>

#include "support/engine_fixture.hpp"
#include "vehicles/checkpoint_controller.hpp"
#include "vehicles/re_size.hpp"
#include "vehicles/reset_pos.hpp"
#include "vehicles/truck_controller.hpp"
#include "support/gameplay_fixture.hpp"

namespace vehtest {

using cb::game::truckController;

// Puts vehicle components into a running engine, sends them trigger contacts, steps frames and
// reads back their fields, transforms and log lines. The truck tests play a whole level and follow
// a gauge that fills while the truck touches its goal. The other fixtures build tiny scenes: one
// for straightening on contact, one for a chain of checkpoints that passes an arrow's target
// along, one for the turning of that arrow. Their pointers are null or empty until playTruck() or
// build() has run.
struct TruckGoal : cbtest::GameplayFixture {
    truckController* truck = nullptr;
    // Starts the level afresh, so a loop can call it once per case. The log is cleared last, which
    // makes count() see just the lines written after the level has started.
    void playTruck() {
        play(5);
        truck = gm->truck->getComponent<truckController>();
        cb::Logger::instance().clearCapture();
    }
    int count(const std::string& line) const {
        int n = 0;
        // A bool adds as 0 or 1, and the whole line must match: a longer line that contains "now"
        // is not counted.
        for (const std::string& t : logTexts()) n += t == line;
        return n;
    }
};

TEST_F(TruckGoal, EveryContactLogsNowAndOnlyLevel5AlsoLogsThisAndFills) {
    // The goal is recognised by its exact tag: "level5" differs in case alone and must not start
    // the gauge.
    struct Case {
        const char* tag;
        bool goal;
    } cases[] = {{"Level5", true}, {"level5", false}, {"Level1", false}, {"Untagged", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        playTruck();
        cb::SceneObject& z = enter(gm->truck.deref(), c.tag);
        EXPECT_EQ(count("now"), 1);
        EXPECT_EQ(count("this"), c.goal ? 1 : 0);
        EXPECT_EQ(truck->successPoint, c.goal);
        EXPECT_EQ(truck->obj.get() == &z, c.goal);
        frames(10);
        // Ten frames make 0.2, so the gauge gains 0.02 a frame; without the goal it stays at 0.
        EXPECT_NEAR(truck->checkSuccess->fillAmount(), c.goal ? 0.2f : 0.0f, 1e-5f);
    }
}

TEST_F(TruckGoal, LeavingEmptiesTheGaugeAndReenteringStartsFromZero) {
    playTruck();
    cb::SceneObject& self = gm->truck.deref();
    cb::SceneObject& depot = enter(self, "Level5");
    // Forty frames bring the gauge to about 0.8. If leaving kept that, ten more frames would fill
    // it, and the checks after re-entry would see it full far too early.
    frames(40);
    exit(self, depot);
    EXPECT_EQ(truck->checkSuccess->fillAmount(), 0.0f);
    EXPECT_FALSE(truck->successPoint);
    engine.sendContact(self, cb::ContactKind::TriggerBegin, depot);
    // Fifty steps of 0.02 make 1 on paper, but the summed floats are expected to end just below
    // it, so the strict comparison holds and the goal is reached one frame later.
    frames(50);
    EXPECT_LT(truck->checkSuccess->fillAmount(), 1.0f);
    EXPECT_FALSE(truck->set2->activeSelf());
    frames(1);
    EXPECT_TRUE(truck->set2->activeSelf()) << "the 51st frame since re-entering";
    EXPECT_FALSE(depot.activeSelf());
    EXPECT_FALSE(gm->successPannel->activeSelf());
}

struct Triggers : cbtest::EngineFixture {
    cb::SceneObject* soldier = nullptr;
    cb::SceneObject* gate = nullptr;
    int builds = 0;

    void build() {
        start([&](cb::Scene& s) {
            soldier = &s.createObject("Soldier");
            soldier->addComponent<cb::game::ResetPos>();
            gate = &s.createObject("Gate");
            gate->addComponent<cb::game::reSize>();
        }, "Triggers" + std::to_string(++builds));
    }
    cb::SceneObject& touch(cb::SceneObject& self, const std::string& tag, const std::string& name) {
        cb::SceneObject& o = engine.activeScene()->createObject(name);
        o.setTag(tag);
        engine.sendContact(self, cb::ContactKind::TriggerBegin, o);
        return o;
    }
};

// The "reset" and "prison" straightening: the first two quaternion components read as degrees.
TEST_F(Triggers, AResetContactStandsAnyPoseUprightFacingWorldForward) {
    const glm::vec3 poses[] = {{0, 0, 0}, {0, 90, 0}, {0, 180, 0}, {30, 200, 45}, {90, 0, 0}, {10, 270, 170}};
    for (glm::vec3 pose : poses) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{pose.x, pose.y, pose.z}));
        build();
        soldier->transform().setEulerAngles(pose);
        const glm::quat q = soldier->transform().rotation();
        touch(*soldier, "reset", "Quay Steps");
        const glm::quat after = soldier->transform().rotation();
        // The components of a unit quaternion lie between -1 and 1, so read as degrees they leave
        // hardly any turn: a yaw of 180 has a y of size 1 and ends as a yaw of one degree. That is
        // why 1.5 degrees is enough slack below.
        const glm::quat expected = cb::quatFromEuler({q.x, q.y, 0.0f});
        // q and -q are the same rotation, so the sign of the dot product is dropped.
        EXPECT_NEAR(std::abs(glm::dot(after, expected)), 1.0f, 1e-6f);
        EXPECT_LT(glm::degrees(glm::angle(after)), 1.5f) << "upright, facing world forward";
    }
}

TEST_F(Triggers, StraighteningGoesByTagForResetAndByNameForPrison) {
    struct Case {
        bool onSoldier;  // else through the gate
        const char* tag;
        const char* name;
        bool straightened;
    } cases[] = {{true, "reset", "Contact", true},   {true, "Reset", "Contact", false}, {true, "Untagged", "reset", false},
                 {false, "Untagged", "prison", true}, {false, "prison", "Prisoner", false}, {false, "Untagged", "Prison", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.name);
        build();
        const glm::vec3 tilted{20.0f, 135.0f, 60.0f};
        cb::SceneObject* moved = c.onSoldier ? soldier : nullptr;
        if (moved) moved->transform().setEulerAngles(tilted);
        cb::SceneObject& other = c.onSoldier ? touch(*soldier, c.tag, c.name) : [&]() -> cb::SceneObject& {
            cb::SceneObject& o = engine.activeScene()->createObject(c.name);
            o.setTag(c.tag);
            o.transform().setEulerAngles(tilted);
            o.transform().setLocalScale({2, 2, 2});
            engine.sendContact(*gate, cb::ContactKind::TriggerBegin, o);
            return o;
        }();
        cb::SceneObject& target = c.onSoldier ? *soldier : other;
        EXPECT_EQ(glm::degrees(glm::angle(target.transform().rotation())) < 1.5f, c.straightened);
        if (!c.onSoldier) {
            EXPECT_EQ(other.transform().localScale(), glm::vec3(2.0f)) << "scale untouched";
        }
    }
}

struct Chain : cbtest::EngineFixture {
    cb::game::CheckpointController* route = nullptr;
    std::vector<cb::game::Checkpoint*> stops;
    cb::SceneObject* arrow = nullptr;

    // Call it once per test: stops is appended to and not cleared. The closing frame lets the
    // route pick its first stop, hide the rest and aim the arrow before a test looks.
    void build(int count) {
        start([&, count](cb::Scene& s) {
            arrow = &s.createObject("Arrow");
            route = &s.createObject("Route").addComponent<cb::game::CheckpointController>();
            route->Arrow = &arrow->addComponent<cb::game::LookAtTargetController>();
            for (int k = 0; k < count; ++k) {
                auto& o = s.createObject("Stop " + std::to_string(k));
                o.transform().setPosition({10.0f * static_cast<float>(k), 0, 30});
                stops.push_back(&o.addComponent<cb::game::Checkpoint>());
                route->CheckpointsList.emplace_back(stops.back());
            }
        });
        frames(1);
    }
    void pass(int k) {
        cb::SceneObject& truck = engine.activeScene()->createObject("Truck");
        engine.sendContact(stops[k]->object(), cb::ContactKind::TriggerBegin, truck);
    }
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (auto* c : stops) out.push_back(c->object().activeSelf());
        return out;
    }
};

TEST_F(Chain, ThreeCheckpointsArePassedInOrderThenTheArrowGoes) {
    build(3);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(route->Arrow->Target.get(), &stops[0]->transform());
    pass(2);  // not the current one: hidden, so no contact reaches it
    EXPECT_EQ(route->CheckpointId, 0);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        pass(k);
        EXPECT_EQ(route->CheckpointId, k + 1);
        EXPECT_EQ(route->CurrentCheckpoint.get(), stops[k + 1]);
        EXPECT_EQ(route->Arrow->Target.get(), &stops[k + 1]->transform());
        EXPECT_EQ(stops[k]->CheckpointActivated.size(), 0u) << "the passed one is no longer listened to";
        EXPECT_EQ(stops[k + 1]->CheckpointActivated.size(), 1u);
    }
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    frames(1);
    // The stop's position serves as a direction from the origin, and a positive dot product means
    // the arrow points less than 90 degrees away from it.
    EXPECT_GT(glm::dot(arrow->transform().forward(), glm::normalize(stops[2]->transform().position())), 0.0f)
        << "the arrow turns towards the current stop";

    pass(2);
    // The id ends one past the last index, while CurrentCheckpoint keeps pointing at the last
    // stop.
    EXPECT_EQ(route->CheckpointId, 3);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_EQ(route->CurrentCheckpoint.get(), stops[2]);
    EXPECT_EQ(stops[2]->CheckpointActivated.size(), 0u);
    stops[2]->CheckpointActivated.raise();  // a fourth activation finds nobody listening
    EXPECT_EQ(route->CheckpointId, 3);
    int activations = 0;
    for (const std::string& t : logTexts()) activations += t == "Activate";
    // One per stop: neither the contact with the hidden stop nor the bare raise() logs this line.
    EXPECT_EQ(activations, 3);
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(Chain, AnEmptyListDoesNothing) {
    build(0);
    EXPECT_EQ(route->CurrentCheckpoint.get(), nullptr);
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_EQ(errorLines(), 0u);
}

TEST(CheckpointEvent, AHandlerMayUnsubscribeItselfAndSubscribeAnotherWhileRaised) {
    cb::game::CheckpointEvent event;
    std::vector<std::string> calls;
    // Declared ahead of add() because the handler captures it by reference; by the time raise()
    // runs the handler, it holds the id to remove.
    std::uint64_t self = 0;
    self = event.add([&] {
        calls.push_back("first");
        event.remove(self);
        event.add([&] { calls.push_back("second"); });
    });
    event.add([&] { calls.push_back("other"); });
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "other"})) << "the new one waits for the next raise";
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "other", "other", "second"}));
}

// A controller passing on to the next checkpoint: while the first is raised, its handler leaves
// it and joins the second, then still reads what it holds. Raising copies no handler (a copy of
// the list would copy each one, and mid-level that allocates).
TEST(CheckpointEvent, AHandlerMovesToTheNextWhileRaisedAndNoHandlerIsCopied) {
    cb::game::CheckpointEvent first, second;
    struct Counted {
        int* copies;
        std::vector<std::string>* calls;
        std::string name;
        std::function<void(const Counted&)> body;
        Counted(int* c, std::vector<std::string>* l, std::string n, std::function<void(const Counted&)> b)
            : copies(c), calls(l), name(std::move(n)), body(std::move(b)) {}
        Counted(const Counted& o) : copies(o.copies), calls(o.calls), name(o.name), body(o.body) { ++*copies; }
        Counted(Counted&&) noexcept = default;
        void operator()() const { body(*this); }
    };
    int copies = 0;
    std::vector<std::string> calls;
    std::uint64_t token = 0;
    token = first.add(Counted(&copies, &calls, "mover", [&](const Counted& self) {
        first.remove(token);
        token = second.add([&calls] { calls.push_back("mover on the second"); });
        calls.push_back(self.name);  // its own state outlives its removal until the raise is over
    }));
    first.add(Counted(&copies, &calls, "stayer", [](const Counted& self) { self.calls->push_back(self.name); }));
    copies = 0;
    first.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"mover", "stayer"}));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
    first.raise();
    second.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"mover", "stayer", "stayer", "mover on the second"}));
    EXPECT_EQ(copies, 0) << "a raise copied its handlers";
}

struct LookAt : cbtest::EngineFixture {
    cb::game::LookAtTargetController* look = nullptr;
    cb::SceneObject* target = nullptr;
    int builds = 0;
    void build(bool smooth, glm::vec3 at) {
        start([&, smooth, at](cb::Scene& s) {
            target = &s.createObject("Target");
            target->transform().setPosition(at);
            look = &s.createObject("Arrow").addComponent<cb::game::LookAtTargetController>();
            look->smooth = smooth;
            look->Target = &target->transform();
        }, "LookAt" + std::to_string(++builds));
    }
    // Measured from +z towards +x, so a target at (10, 0, 0) gives 90 degrees.
    float yaw() const {
        const glm::vec3 f = look->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(LookAt, TurnsAtOnceOrByDampingTimesFrameTimeAndHoldsWithNoDirection) {
    build(false, {10, 0, 0});
    frames(1);
    EXPECT_NEAR(yaw(), 90.0f, 1e-3f);

    build(true, {10, 0, 0});
    frames(1);
    EXPECT_NEAR(yaw(), 90.0f * 0.1f, 1e-2f) << "6 per second over 1/60 s: a tenth of the way";
    // About 120 more steps, each leaving nine tenths of the remaining angle: 90 * 0.9^121 is under
    // 0.001 degrees.
    seconds(2.0);
    EXPECT_NEAR(yaw(), 90.0f, 1e-2f);

    // A yaw that matches neither the start nor the last target, so holding still can be told from
    // turning.
    look->transform().setEulerAngles({0, 45, 0});
    target->transform().setPosition(look->transform().position());  // on the target: no direction
    frames(1);
    EXPECT_NEAR(yaw(), 45.0f, 1e-3f);
    EXPECT_FALSE(glm::any(glm::isnan(look->transform().rotation())));
}

}  // namespace vehtest
