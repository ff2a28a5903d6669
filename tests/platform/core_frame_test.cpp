#include <functional>
#include <stdexcept>
#include <utility>

#include "support/engine_fixture.hpp"

namespace {

std::vector<std::string> g_events;

// Records every hook as "name:hook".
class Recorder : public cb::Component {
    CB_CLASS(Recorder)
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
    bool throwInFrame = false;
    int calls = 0;

    void note(const char* hook) { g_events.push_back(label + ":" + hook); }
    void onCreate() override { note("create"); }
    void onActivate() override { note("activate"); }
    void onFirstFrame() override { note("first"); }
    void onFrame() override {
        note("frame");
        if (throwInFrame) throw std::runtime_error("boom");
    }
    void onFixedStep() override { note("fixed"); }
    void onAfterFrame() override { note("after"); }
    void onDeactivate() override { note("deactivate"); }
    void onDestroy() override { note("destroy"); }
    void Ping() {
        ++calls;
        note("ping");
    }
};

CB_REGISTER(Recorder, cb::Component) {
    t.field("label", &Recorder::label);
    t.op("Ping", &Recorder::Ping);
}

// Runs first-frame hooks ahead of the default order.
class Early : public Recorder {
    CB_CLASS(Early)
};
CB_REGISTER(Early, Recorder) { t.order(-10); }

struct FrameOrder : cbtest::EngineFixture {
    FrameOrder() { g_events.clear(); }
};

std::vector<std::string> only(const std::string& label) {
    std::vector<std::string> out;
    for (auto& e : g_events)
        if (e.rfind(label + ":", 0) == 0) out.push_back(e.substr(label.size() + 1));
    return out;
}

TEST_F(FrameOrder, HooksRunInTheDocumentedOrder) {
    start([](cb::Scene& s) { s.createObject("a").addComponent<Recorder>().label = "a"; });
    // Creation and activation at load; the first frame's fixed step falls due at 0.02 s, so frame 2.
    frames(2);
    EXPECT_EQ(only("a"), (std::vector<std::string>{"create", "activate", "first", "frame", "after", "fixed", "frame", "after"}));
}

TEST_F(FrameOrder, FirstFrameOrderFollowsClassOrderThenCreation) {
    start([](cb::Scene& s) {
        s.createObject("x").addComponent<Recorder>().label = "x";
        s.createObject("y").addComponent<Early>().label = "y";
        s.createObject("z").addComponent<Recorder>().label = "z";
    });
    g_events.clear();
    frames(1);
    std::vector<std::string> firsts;
    for (auto& e : g_events)
        if (e.ends_with(":first")) firsts.push_back(e);
    EXPECT_EQ(firsts, (std::vector<std::string>{"y:first", "x:first", "z:first"}));
}

// Creates a Recorder on a new object during its per-frame hook.
class Spawner : public cb::Component {
    CB_CLASS(Spawner)
    bool done = false;
    void onFrame() override {
        if (done) return;
        done = true;
        object().scene().createObject("spawned").addComponent<Recorder>("s");
        g_events.push_back("spawned");
    }
};
CB_REGISTER(Spawner, cb::Component) {}

TEST_F(FrameOrder, ComponentsCreatedMidFrameGetTheirFirstFrameBeforeTheirFirstUpdate) {
    start([](cb::Scene& s) { s.createObject("spawner").addComponent<Spawner>(); });
    frames(2);
    auto s = only("s");
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s[0], "create");
    EXPECT_EQ(s[1], "activate");
    EXPECT_EQ(s[2], "first");  // next frame, ahead of its first update
    EXPECT_EQ(s[3], "fixed");
}

TEST_F(FrameOrder, ObjectsThatStartHiddenWakeUpWhenShown) {
    cb::SceneObject* hidden = nullptr;
    start([&](cb::Scene& s) {
        hidden = &s.createObject("h");
        hidden->addComponent<Recorder>().label = "h";
        hidden->setActive(false);
    });
    frames(2);
    EXPECT_TRUE(only("h").empty());
    hidden->setActive(true);
    EXPECT_EQ(only("h"), (std::vector<std::string>{"create", "activate"}));
    frames(1);
    EXPECT_EQ(only("h")[2], "first");
}

TEST_F(FrameOrder, DeactivationStopsUpdatesButNotDelayedCallsAndEndsRoutines) {
    Recorder* r = nullptr;
    int resumed = 0;
    start([&](cb::Scene& s) { r = &s.createObject("a").addComponent<Recorder>(); });
    frames(1);
    r->callLater("Ping", 0.1);
    r->startRoutine([](int& n) -> cb::Routine {
        for (;;) {
            co_await cb::NextFrame();
            ++n;
        }
    }(resumed));
    r->object().setActive(false);
    g_events.clear();
    frames(12);
    EXPECT_EQ(only("r"), (std::vector<std::string>{"ping"}));
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(FrameOrder, ChildrenFollowTheirParentsActiveFlag) {
    cb::SceneObject *parent = nullptr, *child = nullptr;
    start([&](cb::Scene& s) {
        parent = &s.createObject("p");
        child = &s.createObject("c", parent);
        child->addComponent<Recorder>().label = "c";
    });
    parent->setActive(false);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    EXPECT_EQ(only("c"), (std::vector<std::string>{"create", "activate", "deactivate", "activate"}));
}

TEST_F(FrameOrder, DestructionWaitsForTheEndOfTheFrameAndEmptiesHandles) {
    cb::Handle<Recorder> handle;
    cb::Handle<cb::SceneObject> child;
    start([&](cb::Scene& s) {
        auto& o = s.createObject("a");
        handle = &o.addComponent<Recorder>();
        child = &s.createObject("child", &o);
    });
    frames(1);
    engine.destroy(handle->object());
    EXPECT_TRUE(handle);  // still there until the frame ends
    g_events.clear();
    frames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(child);
    // It still had its frame: destruction waits for the end.
    EXPECT_EQ(only("r"), (std::vector<std::string>{"fixed", "frame", "after", "deactivate", "destroy"}));
    EXPECT_THROW(handle->Ping(), cb::MissingReference);
}

TEST_F(FrameOrder, DestroyingATreeEndsEveryObjectOnceInAFixedOrder) {
    cb::SceneObject* root = nullptr;
    start([&](cb::Scene& s) {
        root = &s.createObject("p");
        auto add = [&](const char* name, cb::SceneObject* parent) {
            auto& o = s.createObject(name, parent);
            o.addComponent<Recorder>().label = name;
            return &o;
        };
        root->addComponent<Recorder>().label = "p";
        add("a", root);
        add("b1", add("b", root));
    });
    frames(1);
    engine.destroy(*root);
    engine.destroy(*root->child(1));  // already going with its parent
    g_events.clear();
    frames(1);
    std::vector<std::string> ends;
    for (auto& e : g_events)
        if (e.ends_with(":deactivate") || e.ends_with(":destroy")) ends.push_back(e);
    // Deactivation walks down in child order; destruction takes each object before its
    // children, the last child first. Runs must repeat this exactly.
    EXPECT_EQ(ends, (std::vector<std::string>{"p:deactivate", "a:deactivate", "b:deactivate", "b1:deactivate", "p:destroy",
                                              "b:destroy", "b1:destroy", "a:destroy"}));
    EXPECT_TRUE(engine.activeScene()->objects().empty());
}

TEST_F(FrameOrder, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    start([](cb::Scene& s) {
        auto& bad = s.createObject("bad").addComponent<Recorder>();
        bad.label = "bad";
        bad.throwInFrame = true;
        s.createObject("good").addComponent<Recorder>().label = "good";
    });
    frames(2);
    EXPECT_EQ(only("good").back(), "after");
    EXPECT_EQ(only("bad").back(), "after");
    EXPECT_TRUE(loggedPart("onFrame of Recorder on 'bad' failed: boom"));
}

TEST_F(FrameOrder, AnEmptyHandleNamesWhatIsMissing) {
    cb::Handle<Recorder> none;
    try {
        none->Ping();
        FAIL();
    } catch (const cb::MissingReference& e) {
        EXPECT_NE(std::string(e.what()).find("Recorder"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("not set"), std::string::npos);
    }
}

TEST_F(FrameOrder, FixedStepsFollowScaledTime) {
    Recorder* r = nullptr;
    start([&](cb::Scene& s) { r = &s.createObject("a").addComponent<Recorder>(); });
    g_events.clear();
    frames(60);  // one second: 50 steps of 0.02 s
    auto fixedCount = [&] { return std::count(g_events.begin(), g_events.end(), std::string("r:fixed")); };
    EXPECT_EQ(fixedCount(), 50);
    engine.setTimeScale(0);
    g_events.clear();
    frames(30);
    EXPECT_EQ(fixedCount(), 0);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), std::string("r:frame")), 30);
}

}  // namespace

// ---- Per-step hooks reach only the classes that override them, in live order, one run of a
// class at a time; what a hook changes takes effect from the next pass.

// Notes "label:hook"; its per-frame hook does what the test gives it, once.
class Stepper : public cb::Component {
    CB_CLASS(Stepper)
    explicit Stepper(std::string l) : label(std::move(l)) {}
    std::string label;
    std::function<void()> act;
    bool throws = false;
    void onFirstFrame() override { g_events.push_back(label + ":first"); }
    void onFrame() override {
        g_events.push_back(label + ":frame");
        if (auto once = std::exchange(act, nullptr)) once();
        if (throws) throw std::runtime_error("boom");
    }
};
CB_REGISTER(Stepper, cb::Component) {}

// Overrides only the after-update hook.
class AfterOnly : public cb::Component {
    CB_CLASS(AfterOnly)
    void onAfterFrame() override { g_events.push_back("late:after"); }
};
CB_REGISTER(AfterOnly, cb::Component) {}

// Inherits its base's per-frame hook and has a table of its own.
class InheritsFrame : public Stepper {
    CB_CLASS(InheritsFrame)
    using Stepper::Stepper;
};
CB_REGISTER(InheritsFrame, Stepper) {}

// No table of its own: its class table is Stepper's, which has no fixed step.
class Untabled : public Stepper {
public:
    using Stepper::Stepper;
    void onFixedStep() override { g_events.push_back(label + ":fixed"); }
};

TEST_F(FrameOrder, StepHooksReachOverridesOnlyAndChangesInsideAHookWaitForTheNextPass) {
    Stepper *a = nullptr, *c = nullptr, *e = nullptr;
    start([&](cb::Scene& s) {
        a = &s.createObject("a").addComponent<Stepper>("a");
        auto& b = s.createObject("b").addComponent<Stepper>("b");
        b.throws = true;  // the rest of its run still goes on
        c = &s.createObject("c").addComponent<Stepper>("c");
        s.createObject("d").addComponent<InheritsFrame>("d");
        e = &s.createObject("e").addComponent<Stepper>("e");
        s.createObject("late").addComponent<AfterOnly>();
        s.createObject("u").addComponent<Untabled>("u");
    });
    frames(1);  // every first frame
    e->object().setActive(false);
    frames(5);  // up to 0.1 s, where the fixed steps have caught up
    g_events.clear();
    // a hides c, later in its own run; shows e again, which had its first frame; adds f.
    a->act = [&] {
        c->object().setActive(false);
        e->object().setActive(true);
        a->object().scene().createObject("f").addComponent<Stepper>("f");
    };
    frames(1);  // no fixed step falls due in this frame
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:frame", "b:frame", "d:frame", "u:frame", "late:after"}));
    EXPECT_TRUE(loggedPart("onFrame of Stepper on 'b' failed: boom"));
    g_events.clear();
    frames(1);  // one fixed step, which only the untabled subclass overrides
    EXPECT_EQ(g_events, (std::vector<std::string>{"f:first", "u:fixed", "a:frame", "b:frame", "d:frame", "e:frame",
                                                  "u:frame", "f:frame", "late:after"}));
}
