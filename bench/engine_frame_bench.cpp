// One frame over 1,000 live components. Mixed: per-frame, fixed-step and after-update hooks, delayed
// calls that reschedule themselves and routines that keep waiting. Trivial: a per-frame counter and
// nothing else, one component on each of 1,000 objects. After warm-up the engine loop should
// allocate nothing.
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "platform/core/engine.hpp"

namespace {

class Busy : public cb::Component {
    CB_CLASS(Busy)
    long long frames = 0, steps = 0, afters = 0, calls = 0, wakes = 0;
    bool timers = false;

    void onFirstFrame() override {
        if (!timers) return;
        callLater("Again", 0.05);
        startRoutine(tick());
    }
    void onFrame() override { ++frames; }
    void onFixedStep() override { ++steps; }
    void onAfterFrame() override { ++afters; }
    void Again() {
        ++calls;
        callLater("Again", 0.05);
    }
    cb::Routine tick() {
        for (;;) {
            co_await cb::WaitSeconds(0.1);
            ++wakes;
            co_await cb::NextFrame();
        }
    }
};

class Trivial : public cb::Component {
    CB_CLASS(Trivial)
    long long frames = 0;
    void onFrame() override { ++frames; }
};

}  // namespace

namespace {
CB_REGISTER(Busy, cb::Component) { t.op("Again", &Busy::Again); }
CB_REGISTER(Trivial, cb::Component) {}

// Frames after warm-up, with the heap allocations they made. Counted over frames of their own, so
// what the timing loop itself allocates is not counted.
void runFrames(benchmark::State& state, cb::Engine& engine) {
    for (int k = 0; k < 600; ++k) engine.frame(1.0 / 60.0);  // warm-up: every list at its working size
    constexpr int kCounted = 6000;
    const long long before = cbbench::allocationCount();
    for (int k = 0; k < kCounted; ++k) engine.frame(1.0 / 60.0);
    state.counters["allocs_per_frame"] = static_cast<double>(cbbench::allocationCount() - before) / kCounted;
    long long frames = 0;
    for (auto _ : state) {
        engine.frame(1.0 / 60.0);
        ++frames;
    }
    state.SetItemsProcessed(frames * 1000);
}

void BM_FrameOverThousandComponents(benchmark::State& state) {
    cb::Logger::instance().setEcho(false);
    cb::Engine engine;
    engine.addScene("Bench", [](cb::Scene& s) {
        for (int o = 0; o < 100; ++o) {
            auto& obj = s.createObject("object " + std::to_string(o));
            for (int c = 0; c < 10; ++c) obj.addComponent<Busy>().timers = (c == 0);
        }
    });
    engine.loadScene("Bench");
    engine.applySceneSwitch();
    runFrames(state, engine);
}
BENCHMARK(BM_FrameOverThousandComponents)->Unit(benchmark::kMicrosecond);

void BM_FrameTrivialThousandComponents(benchmark::State& state) {
    cb::Logger::instance().setEcho(false);
    cb::Engine engine;
    engine.addScene("Bench", [](cb::Scene& s) {
        for (int o = 0; o < 1000; ++o) s.createObject("object " + std::to_string(o)).addComponent<Trivial>();
    });
    engine.loadScene("Bench");
    engine.applySceneSwitch();
    runFrames(state, engine);
}
BENCHMARK(BM_FrameTrivialThousandComponents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
