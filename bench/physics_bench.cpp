// Fixed steps per second: one car driving on ground among 50 static boxes and 20 triggers.
// Also counts heap allocations per step after warm-up (should be zero).
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"

#include "app/game.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"


namespace {

class Counter : public cb::Component {
    CB_CLASS(Counter)
    long long contacts = 0;
    void onTriggerBegin(const cb::Contact&) override { ++contacts; }
    void onTriggerEnd(const cb::Contact&) override { ++contacts; }
};

}  // namespace

namespace {
CB_REGISTER(Counter, cb::Component) {}

struct Yard {
    cb::Engine engine;
    cb::CarController* car = nullptr;

    Yard() {
        cb::Logger::instance().setEcho(false);
        cb::app::ServiceOptions options;
        options.adSettings = cb::AdSettings::defaults();
        cb::app::installServices(engine, std::move(options));
        engine.addScene("Yard", [this](cb::Scene& s) {
            auto& g = s.createObject("Ground");
            g.transform().setLocalPosition({0, -0.5f, 0});
            g.addComponent<cb::BoxCollider>().size = {1000, 1, 1000};
            for (int k = 0; k < 50; ++k) {
                auto& b = s.createObject("Box" + std::to_string(k));
                const float a = 6.2831853f * static_cast<float>(k) / 50.0f;
                b.transform().setLocalPosition({std::sin(a) * 60.0f, 1.0f, std::cos(a) * 60.0f});
                b.addComponent<cb::BoxCollider>().size = {2, 2, 2};
            }
            for (int k = 0; k < 20; ++k) {
                auto& t = s.createObject("Zone" + std::to_string(k));
                const float a = 6.2831853f * static_cast<float>(k) / 20.0f;
                t.transform().setLocalPosition({std::sin(a) * 25.0f, 1.0f, std::cos(a) * 25.0f - 25.0f});
                auto& c = t.addComponent<cb::BoxCollider>();
                c.size = {6, 2, 6};
                c.isTrigger = true;
                t.addComponent<Counter>();
            }
            auto& jeep = s.createObject("Jeep");
            jeep.transform().setLocalPosition({0, 1.2f, 0});
            car = &jeep.addComponent<cb::CarController>();
            car->input().throttle = 0.7f;
            car->input().steer = 0.35f;  // circles through the ring of zones
        });
        engine.loadScene("Yard");
        engine.applySceneSwitch();
        engine.clock().fixedStep = 0.02;
        for (int k = 0; k < 300; ++k) engine.frame(0.02);  // warm-up: settle, fill Bullet's caches
    }
};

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
