/*
 * Checks in which frame delayed calls and routines run, by stepping an engine through frames of
 * 1/60 s and comparing frame numbers. The fixture puts one Timed component on an object; a test
 * asks it for calls or routines, runs frames, then reads the vectors in which Timed noted the
 * frame count. The clock starts at frame 0 and the first frame run is number 1, so at normal speed
 * a delay of s seconds asked at the start is due in frame 60 * s.
 */
#include <string>
#include <vector>

#include "support/engine_fixture.hpp"

namespace {

class Timed : public cb::Component {
    CB_CLASS(Timed)
    std::vector<std::uint64_t> pingFrames;
    // Filled by both routines below, so a test that uses the two in turn clears it in between.
    std::vector<std::uint64_t> wakeFrames;
    std::vector<std::string> ran;  // "op@frame"
    void Ping() { pingFrames.push_back(clock().frameCount); }
    void A() { ran.push_back("A@" + std::to_string(clock().frameCount)); }
    void B() { ran.push_back("B@" + std::to_string(clock().frameCount)); }
    void C() { ran.push_back("C@" + std::to_string(clock().frameCount)); }

    // Each wait begins where the last one ended, so the marks are evenly spaced; with times at 0
    // it ends without waiting or marking.
    cb::Routine waitThenMark(double seconds, int times) {
        for (int k = 0; k < times; ++k) {
            co_await cb::WaitSeconds(seconds);
            wakeFrames.push_back(clock().frameCount);
        }
    }
    cb::Routine markNow() {
        wakeFrames.push_back(clock().frameCount);  // runs at once, before the first wait
        co_await cb::NextFrame();
        wakeFrames.push_back(clock().frameCount);
    }
};
// callLater and cancelCalls find a method by these strings, so a method left out here cannot be
// scheduled.
CB_REGISTER(Timed, cb::Component) {
    t.op("Ping", &Timed::Ping);
    t.op("A", &Timed::A);
    t.op("B", &Timed::B);
    t.op("C", &Timed::C);
}

struct Timers : cbtest::EngineFixture {
    // Points into the scene that start builds, so it must not be used once another scene has
    // replaced that one.
    Timed* timed = nullptr;
    Timers() {
        start([this](cb::Scene& s) { timed = &s.createObject("t").addComponent<Timed>(); });
    }
};

TEST_F(Timers, ADelayedCallRunsInTheFirstFrameThatReachesItsTime) {
    // 5.0 s at 60 frames a second is frame 300: nothing may run in frame 299, and the 100 frames
    // afterwards show that the call does not repeat.
    timed->callLater("Ping", 5.0);  // scheduled at time 0
    frames(299);
    EXPECT_TRUE(timed->pingFrames.empty());
    frames(1);
    EXPECT_EQ(timed->pingFrames, (std::vector<std::uint64_t>{300}));
    frames(100);
    EXPECT_EQ(timed->pingFrames.size(), 1u);
}

// Pending calls are kept ordered by due time: asked out of order, some cancelled, some asked
// while others run, each still runs in the frame that reaches it, earlier times first.
TEST_F(Timers, ManyCallsAskedOutOfOrderAndPartlyCancelledRunByDueTime) {
    timed->callLater("A", 0.5);
    timed->callLater("B", 0.1);
    for (double s : {0.9, 0.3, 0.7, 0.2, 0.6, 0.4}) timed->callLater("A", s);
    timed->callLater("B", 0.45);
    // Drops both pending B calls, due at 0.1 and 0.45, but not the B asked for two lines further
    // on, which runs in frame 3.
    timed->cancelCalls("B");  // the soonest of all goes
    timed->callLater("C", 0.35);
    timed->callLater("B", 0.05);
    frames(15);  // 0.25 s
    timed->callLater("C", 0.05);  // due at 0.3, with an A asked earlier
    // Seven A calls, one C and one B were left after the cancelling; B@3 and A@12 have run, and
    // the new C makes 8.
    EXPECT_EQ(engine.pendingCallCount(), 8u);
    frames(45);
    EXPECT_EQ(timed->ran, (std::vector<std::string>{"B@3", "A@12", "A@18", "C@18", "C@21", "A@24", "A@30", "A@36",
                                                    "A@42", "A@54"}));
    EXPECT_EQ(engine.pendingCallCount(), 0u);
}

TEST_F(Timers, TimeScaleZeroHoldsCallsAndRoutines) {
    timed->callLater("Ping", 0.5);
    timed->startRoutine(timed->waitThenMark(0.5, 1));
    frames(15);
    engine.setTimeScale(0);
    // Frames are still counted while engine time stands still: 15 + 100 + 15 gives frame 130, at
    // only 0.5 s of engine time.
    frames(100);
    EXPECT_TRUE(timed->pingFrames.empty());
    EXPECT_TRUE(timed->wakeFrames.empty());
    engine.setTimeScale(1);
    frames(15);
    EXPECT_EQ(timed->pingFrames, (std::vector<std::uint64_t>{130}));
    EXPECT_EQ(timed->wakeFrames, (std::vector<std::uint64_t>{130}));
}

TEST_F(Timers, HalfSpeedDoublesTheFrames) {
    engine.setTimeScale(0.5);
    timed->callLater("Ping", 1.0);
    // Each frame now adds 1/120 s, so 1.0 s takes 120 frames.
    frames(119);
    EXPECT_TRUE(timed->pingFrames.empty());
    frames(1);
    EXPECT_EQ(timed->pingFrames.size(), 1u);
}

TEST_F(Timers, RoutinesRunAtOnceAndWaitExactly) {
    timed->startRoutine(timed->markNow());
    EXPECT_EQ(timed->wakeFrames, (std::vector<std::uint64_t>{0}));
    frames(1);
    EXPECT_EQ(timed->wakeFrames, (std::vector<std::uint64_t>{0, 1}));
    timed->wakeFrames.clear();
    // Started in frame 1, so the marks fall at 1 + 6, 1 + 12 and 1 + 18.
    timed->startRoutine(timed->waitThenMark(0.1, 3));  // at 1/60 s: every 6 frames
    frames(18);
    EXPECT_EQ(timed->wakeFrames, (std::vector<std::uint64_t>{7, 13, 19}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Timers, AnUnknownOperationIsAnErrorAtSchedulingTime) {
    timed->callLater("Nope", 1.0);
    EXPECT_TRUE(loggedPart("delayed call: Timed on 't' has no operation \"Nope\""));
    EXPECT_EQ(engine.pendingCallCount(), 0u);
}

TEST_F(Timers, CallsAndRoutinesEndWithTheScene) {
    engine.addScene("Other", [](cb::Scene& s) { s.createObject("o"); });
    timed->callLater("Ping", 0.1);
    timed->startRoutine(timed->waitThenMark(0.1, 5));
    engine.loadScene("Other");
    // The 0.1 s waits would end in frame 6, so after a single frame the zero counts can only come
    // from the scene change.
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Other");
    EXPECT_EQ(engine.pendingCallCount(), 0u);
    EXPECT_EQ(engine.routineCount(), 0u);
}

}  // namespace
