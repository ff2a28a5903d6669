#include "support/engine_fixture.hpp"

namespace {

class Timed : public cb::Component {
    CB_CLASS(Timed)
    std::vector<std::uint64_t> pingFrames;
    std::vector<std::uint64_t> wakeFrames;
    void Ping() { pingFrames.push_back(clock().frameCount); }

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
CB_REGISTER(Timed, cb::Component) { t.op("Ping", &Timed::Ping); }

struct Timers : cbtest::EngineFixture {
    Timed* timed = nullptr;
    Timers() {
        start([this](cb::Scene& s) { timed = &s.createObject("t").addComponent<Timed>(); });
    }
};

TEST_F(Timers, ADelayedCallRunsInTheFirstFrameThatReachesItsTime) {
    timed->callLater("Ping", 5.0);  // scheduled at time 0
    frames(299);
    EXPECT_TRUE(timed->pingFrames.empty());
    frames(1);
    EXPECT_EQ(timed->pingFrames, (std::vector<std::uint64_t>{300}));
    frames(100);
    EXPECT_EQ(timed->pingFrames.size(), 1u);
}

TEST_F(Timers, TimeScaleZeroHoldsCallsAndRoutines) {
    timed->callLater("Ping", 0.5);
    timed->startRoutine(timed->waitThenMark(0.5, 1));
    frames(15);
    engine.setTimeScale(0);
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
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Other");
    EXPECT_EQ(engine.pendingCallCount(), 0u);
    EXPECT_EQ(engine.routineCount(), 0u);
}

}  // namespace
