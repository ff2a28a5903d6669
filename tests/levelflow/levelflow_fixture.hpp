#pragma once
// An engine with the analytics SDK in memory and the log captured, one scene built by a lambda.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/sdk/analytics.hpp"

namespace lftest {

struct LevelflowFixture : ::testing::Test {
    cb::Engine engine;
    cb::AnalyticsSdk* sdk = nullptr;
    static constexpr double kDt = 1.0 / 60.0;

    LevelflowFixture() {
        cb::Logger::instance().setEcho(false);
        cb::Logger::instance().clearCapture();
        sdk = &engine.addService(std::make_unique<cb::AnalyticsSdk>(std::filesystem::path{}));
    }
    cb::Scene& start(std::function<void(cb::Scene&)> build, const std::string& name = "Test") {
        engine.addScene(name, std::move(build));
        engine.loadScene(name);
        engine.applySceneSwitch();
        return *engine.activeScene();
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine.frame(kDt);
    }
    static std::vector<std::string> logTexts() {
        std::vector<std::string> out;
        for (auto& l : cb::Logger::instance().lines()) out.push_back(l.text);
        return out;
    }
    static std::size_t errorLines() {
        std::size_t n = 0;
        for (auto& l : cb::Logger::instance().lines()) n += l.level == cb::LogLevel::Error;
        return n;
    }
};

}  // namespace lftest
