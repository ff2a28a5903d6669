// The helicopter's fixed step in flight: stick held forward and right, lever in its hold band.
// Counts heap allocations per step after warm-up (the goal is zero), for the flight controller
// alone and for a whole frame of one physics step around it.
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/ui/slider.hpp"
#include "vehicles/helicopter_controller.hpp"
#include "vehicles/rotor_spinner.hpp"

namespace {

struct Airfield {
    cb::Engine engine;
    cb::game::HelicopterController* heli = nullptr;

    Airfield() {
        cb::Logger::instance().setEcho(false);
        cb::PhysicsWorld::install(engine);
        engine.addScene("Airfield", [this](cb::Scene& s) {
            auto& g = s.createObject("Ground");
            g.transform().setLocalPosition({0, -0.5f, 0});
            g.addComponent<cb::BoxCollider>().size = {4000, 1, 4000};
            auto& o = s.createObject("Helicopter");
            o.transform().setPosition({0, 1.3f, 0});
            o.addComponent<cb::BoxCollider>().size = {2.6f, 2.6f, 9.0f};
            cb::RigidBodyDef def;
            def.mass = 2500.0f;
            def.linearDamping = 0.4f;
            def.angularDamping = 0.6f;
            auto& body = o.addComponent<cb::RigidBody>(def);
            auto& sound = o.addComponent<cb::AudioSource>();
            auto& main = s.createObject("Main Rotor", &o).addComponent<cb::game::RotorSpinner>();
            auto& tail = s.createObject("Tail Rotor", &o).addComponent<cb::game::RotorSpinner>();
            auto& lever = s.createObject("Throttle").addComponent<cb::Slider>();
            auto& stick = s.createObject("Stick").addComponent<cb::Joystick>();
            heli = &o.addComponent<cb::game::HelicopterController>();
            heli->HelicopterSound = &sound;
            heli->HelicopterModel = &body;
            heli->MainRotorController = &main;
            heli->SubRotorController = &tail;
            heli->upSlider = &lever;
            heli->joy = &stick;
        });
        engine.loadScene("Airfield");
        engine.applySceneSwitch();
        engine.clock().fixedStep = 0.02;
        // Warm-up: climb on full throttle, hold, then fly forward and turn until the caches settle.
        heli->upSlider->setValue(1.0f);
        frames(135);
        heli->upSlider->setValue(0.5f);
        frames(150);
        heli->joy->v = 50;
        heli->joy->h = 50;
        frames(300);
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine.frame(0.02);
    }
};

// Allocations over a run of steps of its own, so the timing loop's own bookkeeping is not counted.
template <class F> double allocationsPerStep(F&& step) {
    constexpr int kSteps = 10000;
    const long long before = cbbench::allocationCount();
    for (int k = 0; k < kSteps; ++k) step();
    return static_cast<double>(cbbench::allocationCount() - before) / kSteps;
}

void BM_HelicopterControllerStep(benchmark::State& state) {
    Airfield field;
    cb::Clock& clock = field.engine.clock();
    clock.inFixedStep = true;
    state.counters["allocs_per_step"] = allocationsPerStep([&] { field.heli->onFixedStep(); });
    long long steps = 0;
    for (auto _ : state) {
        field.heli->onFixedStep();
        ++steps;
    }
    clock.inFixedStep = false;
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_HelicopterControllerStep)->Unit(benchmark::kNanosecond);

void BM_HelicopterFrameOneStep(benchmark::State& state) {
    Airfield field;
    state.counters["allocs_per_step"] = allocationsPerStep([&] { field.engine.frame(0.02); });
    long long frames = 0;
    for (auto _ : state) {
        field.engine.frame(0.02);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    state.counters["height"] = field.heli->HelicopterModel->position().y;
    state.counters["grounded"] = field.heli->IsOnGround ? 1.0 : 0.0;
}
BENCHMARK(BM_HelicopterFrameOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
