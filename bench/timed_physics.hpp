#pragma once
// Takes the physics world's place among the engine's systems and times its step, so a frame and
// the step inside it are measured in the same run.
#include <chrono>

#include "platform/physics/physics_world.hpp"

namespace cbbench {

struct TimedPhysics final : cb::System {
    using Clock = std::chrono::steady_clock;
    explicit TimedPhysics(cb::PhysicsWorld& w) : world(w) {}
    cb::PhysicsWorld& world;
    Clock::duration spent{};
    void fixedStep(double dt) override {
        const auto start = Clock::now();
        world.fixedStep(dt);
        spent += Clock::now() - start;
    }
    void frameUpdate(double dt) override { world.frameUpdate(dt); }
    void render() override { world.render(); }
    void sceneUnloading(cb::Scene& scene) override { world.sceneUnloading(scene); }
};

}  // namespace cbbench
