// Building the "GamePlay" scene of level 1 in a game engine that has just started: the scene
// switch alone, from the request to a scene with its creation and activation hooks run.
#include <chrono>

#include <benchmark/benchmark.h>

#include "app/game.hpp"
#include "levelflow/progress_keys.hpp"

namespace {

void BM_BuildGamePlayScene(benchmark::State& state) {
    cb::Logger::instance().setEcho(false);
    for (auto _ : state) {
        auto engine = cb::app::createGame({});
        cb::progress::chooseLevel(engine->prefs(), static_cast<int>(state.range(0)));
        const auto start = std::chrono::steady_clock::now();
        engine->loadScene("GamePlay");
        engine->applySceneSwitch();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(engine->activeSceneName());
    }
}
BENCHMARK(BM_BuildGamePlayScene)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
