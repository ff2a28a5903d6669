#pragma once
// A small engine fixture: scenes built from lambdas, frames stepped by hand, the log captured.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.hpp"

namespace cbtest {

struct EngineFixture : ::testing::Test {
    cb::Engine engine;
    static constexpr double kDt = 1.0 / 60.0;

    explicit EngineFixture(cb::EngineConfig config = {}) : engine(std::move(config)) {
        cb::Logger::instance().setEcho(false);
        cb::Logger::instance().clearCapture();
    }
    // Adds a scene to the build list and loads it as a direct load between frames.
    cb::Scene& start(std::function<void(cb::Scene&)> build, const std::string& name = "Test") {
        engine.addScene(name, std::move(build));
        engine.loadScene(name);
        engine.applySceneSwitch();
        return *engine.activeScene();
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine.frame(kDt);
    }
    void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }

    static std::vector<std::string> logTexts() {
        std::vector<std::string> out;
        for (auto& l : cb::Logger::instance().lines()) out.push_back(l.text);
        return out;
    }
    static std::vector<std::string> errorTexts() {
        std::vector<std::string> out;
        for (auto& l : cb::Logger::instance().lines())
            if (l.level == cb::LogLevel::Error) out.push_back(l.text);
        return out;
    }
    static std::size_t errorLines() { return errorTexts().size(); }
    // A line equal to `text`.
    static bool logged(const std::string& text) {
        for (auto& l : cb::Logger::instance().lines())
            if (l.text == text) return true;
        return false;
    }
    // A line containing `part`.
    static bool loggedPart(const std::string& part) {
        for (auto& l : cb::Logger::instance().lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace cbtest
