#pragma once
// A small engine fixture: one scene built from a lambda, frames stepped by hand.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.hpp"

namespace cbtest {

struct EngineFixture : ::testing::Test {
    cb::Engine engine;
    static constexpr double kDt = 1.0 / 60.0;

    EngineFixture() {
        cb::Logger::instance().setEcho(false);
        cb::Logger::instance().clearCapture();
    }
    // Loads a scene named `name` built by `build`, as a direct load between frames.
    cb::Scene& start(std::function<void(cb::Scene&)> build, const std::string& name = "Test") {
        engine.addScene(name, std::move(build));
        engine.loadScene(name);
        engine.applySceneSwitch();
        return *engine.activeScene();
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine.frame(kDt);
    }
    bool logged(const std::string& part) const {
        for (auto& l : cb::Logger::instance().lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace cbtest
