// The whole autoplay, start-up screen to the end of level 10, headless at 1/60 s frames: how many
// times faster than real time it runs (every frame counted, menus and loading included).
#include <chrono>
#include <sstream>

#include <benchmark/benchmark.h>

#include "app/autoplay.hpp"
#include "app/game.hpp"

namespace {

void BM_AutoplayAllLevels(benchmark::State& state) {
    cb::Logger::instance().setEcho(false);
    double simulated = 0.0, wall = 0.0;
    int won = 0;
    for (auto _ : state) {
        auto engine = cb::app::createGame({});
        std::ostringstream rows;
        const auto start = std::chrono::steady_clock::now();
        const auto report = cb::app::autoplay(*engine, std::nullopt, 1.0 / 60.0, rows);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += static_cast<double>(report.runFrames) / 60.0;
        won = report.won();
        benchmark::DoNotOptimize(report.hash);
    }
    state.counters["times_real_time"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["levels_won"] = won;
}
BENCHMARK(BM_AutoplayAllLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
