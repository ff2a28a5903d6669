// The engine's timing rules, one row each: what runs, on which object, in which frame, in what order.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/scene_object.hpp"
#include "support/engine_fixture.hpp"

namespace {

class TimingProbe;
using Hook = std::function<void(TimingProbe&)>;

// Notes every call and routine step as "object:what@frame" into one shared list; its hooks do what
// a row gives them.
class TimingProbe : public cb::Component {
    CB_CLASS(TimingProbe)
    std::vector<std::string>* notes = nullptr;
    Hook firstFrame, fixedStep, update, afterUpdate, onStart;
    cb::Handle<cb::SceneObject> victim;  // what Kill destroys
    bool waitSeconds = false;            // the routine's wait: WaitSeconds(0) instead of NextFrame

    void note(const std::string& what) {
        notes->push_back(object().name() + ":" + what + "@" + std::to_string(clock().frameCount));
    }
    void A() { note("A"); }
    void B() { note("B"); }
    void Kill() {
        note("Kill");
        engine().destroy(*victim);
    }
    void Start() { startRoutine(waitOnce()); }  // for a delayed call that starts the routine

    cb::Routine waitOnce() {
        note("wait");
        if (waitSeconds)
            co_await cb::WaitSeconds(0);
        else
            co_await cb::NextFrame();
        note("resume");
    }
    // Resumes in frame 1, inside the routine pass, and starts another routine there.
    cb::Routine startFromARoutine() {
        co_await cb::NextFrame();
        startRoutine(waitOnce());
    }

    void onFirstFrame() override { run(firstFrame); }
    void onFixedStep() override { run(fixedStep); }
    void onFrame() override { run(update); }
    void onAfterFrame() override { run(afterUpdate); }

private:
    void run(Hook& h) {
        if (!h) return;
        Hook once = std::move(h);  // each hook acts once, in the first frame it runs
        h = nullptr;
        once(*this);
    }
};
CB_REGISTER(TimingProbe, cb::Component) {
    t.op("A", &TimingProbe::A);
    t.op("B", &TimingProbe::B);
    t.op("Kill", &TimingProbe::Kill);
    t.op("Start", &TimingProbe::Start);
}

// "p" sits under "parent"; "q" stands alone and is created last.
struct Rig {
    cb::Engine& engine;
    TimingProbe& p;
    TimingProbe& q;
    cb::SceneObject& parent;
};

// Acts in frame `frame` from the per-frame hook (each frame's update asks again until then).
Hook inFrame(std::uint64_t frame, Hook act) {
    return [frame, act](TimingProbe& self) {
        if (self.clock().frameCount == frame) return act(self);
        self.update = inFrame(frame, act);
    };
}

struct Rule {
    const char* name;
    std::function<void(Rig&)> arrange;
    std::vector<double> frames;  // durations in seconds
    std::vector<std::string> expected;
    friend void PrintTo(const Rule& r, std::ostream* os) { *os << r.name; }
};

std::vector<double> framesOf(int n, double dt = 1.0 / 60.0) { return std::vector<double>(static_cast<std::size_t>(n), dt); }

const Rule kRules[] = {
    // ---- Delayed calls due at the same time run in the order they were asked for.
    {"SameTimeInTheOrderAsked",
     [](Rig& r) {
         r.p.callLater("B", 0.5);
         r.p.callLater("A", 0.5);
     },
     framesOf(30), {"p:B@30", "p:A@30"}},
    {"SameTimeOnTwoObjectsInTheOrderAsked",
     [](Rig& r) {
         r.q.callLater("A", 0.5);
         r.p.callLater("B", 0.5);
     },
     framesOf(30), {"q:A@30", "p:B@30"}},
    // Asked 1.45 s apart for the same moment: summed frames put the later one a hair earlier.
    {"SameTimeAskedInDifferentFramesInTheOrderAsked",
     [](Rig& r) {
         r.p.callLater("A", 1.5);
         r.q.update = inFrame(87, [](TimingProbe& q) { q.callLater("B", 0.05); });
     },
     framesOf(90), {"p:A@90", "q:B@90"}},
    {"OneLongFrameRunsEarlierTimesFirst",
     [](Rig& r) {
         r.p.callLater("A", 0.3);
         r.p.callLater("B", 0.1);
     },
     {0.5}, {"p:B@1", "p:A@1"}},

    // ---- A wait lasts at least one frame, wherever the routine was started.
    {"WaitStartedInTheFirstFrameHook", [](Rig& r) { r.p.firstFrame = [](TimingProbe& p) { p.startRoutine(p.waitOnce()); }; },
     framesOf(3), {"p:wait@1", "p:resume@2"}},
    {"WaitStartedInAFixedStep", [](Rig& r) { r.p.fixedStep = [](TimingProbe& p) { p.startRoutine(p.waitOnce()); }; },
     framesOf(4), {"p:wait@2", "p:resume@3"}},  // frame 1 is too short for a fixed step
    {"WaitStartedInAFrameHook", [](Rig& r) { r.p.update = [](TimingProbe& p) { p.startRoutine(p.waitOnce()); }; },
     framesOf(3), {"p:wait@1", "p:resume@2"}},
    {"ZeroSecondsStartedInAFrameHook",
     [](Rig& r) {
         r.p.waitSeconds = true;
         r.p.update = [](TimingProbe& p) { p.startRoutine(p.waitOnce()); };
     },
     framesOf(3), {"p:wait@1", "p:resume@2"}},
    {"WaitStartedByADelayedCall", [](Rig& r) { r.p.callLater("Start", 0.0); }, framesOf(3),
     {"p:wait@1", "p:resume@2"}},
    {"WaitStartedByARoutine", [](Rig& r) { r.p.startRoutine(r.p.startFromARoutine()); }, framesOf(3),
     {"p:wait@1", "p:resume@2"}},
    {"ZeroSecondsStartedByARoutine",
     [](Rig& r) {
         r.p.waitSeconds = true;
         r.p.startRoutine(r.p.startFromARoutine());
     },
     framesOf(3), {"p:wait@1", "p:resume@2"}},
    {"WaitStartedAfterTheUpdates", [](Rig& r) { r.p.afterUpdate = [](TimingProbe& p) { p.startRoutine(p.waitOnce()); }; },
     framesOf(3), {"p:wait@1", "p:resume@2"}},

    // ---- A delayed call due in the frame its object is destroyed does not run.
    // q's call of the same frame shows that calls of that frame do run.
    {"DestroyedByAFrameHookOfThatFrame",
     [](Rig& r) {
         r.p.callLater("A", 0.5);
         r.q.callLater("B", 0.5);
         r.q.update = inFrame(30, [&r](TimingProbe&) { r.engine.destroy(r.p.object()); });
     },
     framesOf(31), {"q:B@30"}},
    {"DestroyedByAnEarlierCallOfThatFrame",
     [](Rig& r) {
         r.q.victim = &r.p.object();
         r.q.callLater("Kill", 0.5);
         r.p.callLater("A", 0.5);
         r.q.callLater("B", 0.5);
     },
     framesOf(31), {"q:Kill@30", "q:B@30"}},
    {"ParentDestroyedInAFixedStepOfThatFrame",
     [](Rig& r) {
         r.p.callLater("A", 0.5);
         r.q.callLater("B", 0.5);
         // Armed in frame 29, it acts in frame 30's fixed step, before that frame's calls.
         r.q.update = inFrame(29, [&r](TimingProbe& q) { q.fixedStep = [&r](TimingProbe&) { r.engine.destroy(r.parent); }; });
     },
     framesOf(31), {"q:B@30"}},
    {"DestroyedInAnEarlierFrame",
     [](Rig& r) {
         r.p.callLater("A", 0.5);
         r.q.update = inFrame(10, [&r](TimingProbe&) { r.engine.destroy(r.p.object()); });
     },
     framesOf(31), {}},
    {"DestroyedTheFrameAfterItRanStillRan",
     [](Rig& r) {
         r.p.callLater("A", 0.5);
         r.q.update = inFrame(31, [&r](TimingProbe&) { r.engine.destroy(r.p.object()); });
     },
     framesOf(32), {"p:A@30"}},
};

struct TimingRules : cbtest::EngineFixture, ::testing::WithParamInterface<Rule> {};

TEST_P(TimingRules, RunAsTheRowSays) {
    std::vector<std::string> notes;
    TimingProbe *p = nullptr, *q = nullptr;
    cb::SceneObject* parent = nullptr;
    start([&](cb::Scene& s) {
        parent = &s.createObject("parent");
        p = &s.createObject("p", parent).addComponent<TimingProbe>();
        q = &s.createObject("q").addComponent<TimingProbe>();
    });
    p->notes = q->notes = &notes;
    Rig rig{engine, *p, *q, *parent};
    GetParam().arrange(rig);
    for (double dt : GetParam().frames) engine.frame(dt);
    EXPECT_EQ(notes, GetParam().expected);
    EXPECT_EQ(errorLines(), 0u) << errorTexts().front();
}

INSTANTIATE_TEST_SUITE_P(Table, TimingRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
