// Fixed steps per second: one car driving on ground among 50 static boxes and 20 triggers.
// Also counts heap allocations per step after warm-up (should be zero).
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"

#include "car_yard.hpp"

namespace {

using cbbench::Yard;

void BM_PhysicsFixedStep(benchmark::State& state) {
    Yard yard;
    auto& world = yard.engine.service<cb::PhysicsWorld>();
    const long long before = cbbench::allocationCount();
    long long steps = 0;
    for (auto _ : state) {
        world.fixedStep(0.02);
        ++steps;
    }
    state.SetItemsProcessed(steps);
    state.counters["allocs_per_step"] = static_cast<double>(cbbench::allocationCount() - before) / static_cast<double>(steps);
    state.counters["pairs"] = static_cast<double>(world.touchingPairCount());
}
BENCHMARK(BM_PhysicsFixedStep)->Unit(benchmark::kMicrosecond);

// The same through the engine's frame: one fixed step per frame, with every hook around it.
void BM_EngineFrameOneStep(benchmark::State& state) {
    Yard yard;
    const long long before = cbbench::allocationCount();
    long long frames = 0;
    for (auto _ : state) {
        yard.engine.frame(0.02);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(cbbench::allocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_EngineFrameOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
