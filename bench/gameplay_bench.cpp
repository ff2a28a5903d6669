// A started level of the game: its whole frame against the physics step of the same world inside
// that frame, timed in one run (one fixed step a frame), and the heap allocations a frame makes
// once the level has run its first second, for every level (the goal is zero, story hand-overs
// that bring bodies into the world, new contact pairs and a hull that becomes a car included).
// Then a headless start of the game from its command line to the end of its first frame, on a
// fresh and on a used data folder, in this process (start_bench times the program itself, loading
// included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "alloc_counter.hpp"

#include "app/game.hpp"
#include "app/run.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/physics/physics_world.hpp"
#include "timed_physics.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 0.02;  // the game's fixed step: each frame below runs exactly one

using cbbench::TimedPhysics;

struct StartedLevel {
    std::unique_ptr<cb::Engine> engine;
    cb::PhysicsWorld* world = nullptr;
    std::unique_ptr<TimedPhysics> timed;

    explicit StartedLevel(int level) {
        cb::Logger::instance().setEcho(false);
        engine = cb::app::createGame({});
        world = &engine->service<cb::PhysicsWorld>();
        timed = std::make_unique<TimedPhysics>(*world);
        engine->removeSystem(*world);
        engine->addSystem(*timed);
        cb::progress::chooseLevel(engine->prefs(), level);
        engine->loadScene("GamePlay");
        engine->applySceneSwitch();
        engine->frame(kStep);
        cb::game::GameManager_KW3::instance->playButton();
    }
    ~StartedLevel() {
        engine->removeSystem(*timed);
        engine->addSystem(*world);
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine->frame(kStep);
    }
};

void BM_GamePlayFrameAgainstPhysicsStep(benchmark::State& state) {
    StartedLevel level(static_cast<int>(state.range(0)));
    level.frames(static_cast<int>(1.0 / kStep));  // the level's first second
    // Counted over frames of its own, so the timing loop's bookkeeping is not: 30 s of play.
    constexpr int kCounted = 1500;
    const long long before = cbbench::allocationCount();
    level.frames(kCounted);
    const auto allocations = static_cast<double>(cbbench::allocationCount() - before);
    state.counters["allocs"] = allocations;
    state.counters["allocs_per_frame"] = allocations / kCounted;
    level.timed->spent = {};
    Clock::duration total{};
    long long frames = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        level.engine->frame(kStep);
        total += Clock::now() - start;
        ++frames;
    }
    const double frameUs = std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(frames);
    const double stepUs = std::chrono::duration<double, std::micro>(level.timed->spent).count() / static_cast<double>(frames);
    state.counters["frame_us"] = frameUs;
    state.counters["physics_us"] = stepUs;
    state.counters["ratio"] = frameUs / stepUs;
}
// Every level; each timed run is another 30 s of play.
BENCHMARK(BM_GamePlayFrameAgainstPhysicsStep)->DenseRange(1, 10)->Iterations(1500)->Unit(benchmark::kMicrosecond);

// The program as started from its command line, to the end of its first frame and its exit.
void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    const bool fresh = state.range(0) == 0;
    char pattern[] = "/tmp/cbbench-start-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    long long n = 0;
    for (auto _ : state) {
        const std::filesystem::path dir = root / std::to_string(fresh ? n : 0);
        ++n;
        std::string a0 = "cellblock", a1 = "--headless", a2 = "--frames", a3 = "1", a4 = "--data-dir", a5 = dir.string();
        std::vector<char*> argv = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
        if (cb::app::run(static_cast<int>(argv.size()) - 1, argv.data()) != 0) state.SkipWithError("the run failed");
    }
    cb::Logger::instance().closeFile();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->ArgName("used")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
