// Every level as the autoplay bot plays it (through a player's inputs alone, its own turn left
// out of every figure): the whole frame against the physics step of the same world inside that
// frame, timed in one run with one fixed step a frame, and the heap allocations of those frames,
// from one second after the bot pressed Start to the frame that shows the result panel (story
// hand-overs that bring bodies into the world, new contact pairs and a hull that becomes a car
// included; the goal is zero). Then a headless start of the game from its command line to the end
// of its first frame, on a fresh and on a used data folder, in this process (start_bench times
// the program itself, loading included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "alloc_counter.hpp"

#include "app/autoplay.hpp"
#include "app/game.hpp"
#include "app/run.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/physics_world.hpp"
#include "timed_physics.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 0.02;  // the game's fixed step: each frame below runs exactly one
constexpr int kFirstSecond = 50;  // frames after Start left out

using cbbench::TimedPhysics;

bool shown(const cb::Handle<cb::SceneObject>& o) { return o.get() && o->activeInHierarchy(); }

// Sums the measured frames of one level: each frame's time, the step's inside it, its allocations.
struct LevelProbe final : cb::app::FrameProbe {
    explicit LevelProbe(const TimedPhysics& t) : timed(t) {}
    const TimedPhysics& timed;
    enum class Phase { Loading, Statement, Playing, Over } phase = Phase::Loading;
    int played = 0;  // frames since Start was pressed
    Clock::time_point began;
    Clock::duration stepBefore{};
    long long allocationsBefore = 0;

    Clock::duration frameTime{}, stepTime{};
    long long frames = 0, allocations = 0, framesAllocating = 0;

    void frameBegins() override {
        allocationsBefore = cbbench::allocationCount();
        stepBefore = timed.spent;
        began = Clock::now();
    }
    void frameEnded() override {
        const Clock::duration spent = Clock::now() - began;
        const long long allocated = cbbench::allocationCount() - allocationsBefore;
        const Clock::duration step = timed.spent - stepBefore;
        const cb::game::GameManager_KW3* manager = cb::game::GameManager_KW3::instance.get();
        if (!manager || phase == Phase::Over) return;
        if (phase != Phase::Playing) {
            // The level's statement shows until the bot presses Start.
            const bool statement = shown(manager->statementPannel);
            if (statement) phase = Phase::Statement;
            if (statement || phase == Phase::Loading) return;
            phase = Phase::Playing;
        }
        // The frame that builds the result panel ends the level's play.
        if (shown(manager->successPannel) || shown(manager->failPannel)) {
            phase = Phase::Over;
            return;
        }
        if (++played <= kFirstSecond) return;
        frameTime += spent;
        stepTime += step;
        ++frames;
        allocations += allocated;
        framesAllocating += allocated > 0;
    }
};

void BM_GamePlayDrivenFrameAgainstPhysicsStep(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Clock::duration frameTime{}, stepTime{};
    long long frames = 0, allocations = 0, framesAllocating = 0;
    bool won = true;
    for (auto _ : state) {
        cb::Logger::instance().setEcho(false);
        auto engine = cb::app::createGame({});
        cb::PhysicsWorld& world = engine->service<cb::PhysicsWorld>();
        TimedPhysics timed(world);
        engine->removeSystem(world);
        engine->addSystem(timed);
        LevelProbe probe(timed);
        cb::app::Session session;
        session.probe = &probe;
        std::ostringstream rows;
        const cb::app::AutoplayReport report = cb::app::autoplay(*engine, level, kStep, rows, session);
        engine->removeSystem(timed);
        engine->addSystem(world);
        won = won && report.allWon();
        frameTime += probe.frameTime;
        stepTime += probe.stepTime;
        frames += probe.frames;
        allocations += probe.allocations;
        framesAllocating += probe.framesAllocating;
    }
    if (!won) state.SkipWithError("the bot did not win the level");
    if (frames == 0) return state.SkipWithError("no frame of play was measured");
    const double n = static_cast<double>(frames);
    const double frameUs = std::chrono::duration<double, std::micro>(frameTime).count() / n;
    const double stepUs = std::chrono::duration<double, std::micro>(stepTime).count() / n;
    state.counters["frames"] = n / static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameUs;
    state.counters["physics_us"] = stepUs;
    state.counters["ratio"] = frameUs / stepUs;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["frames_allocating"] = static_cast<double>(framesAllocating) / static_cast<double>(state.iterations());
}
// Every level; each iteration plays it through once more on a fresh game.
BENCHMARK(BM_GamePlayDrivenFrameAgainstPhysicsStep)->ArgName("level")->DenseRange(1, 10)->Iterations(2)->Unit(benchmark::kMillisecond);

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
