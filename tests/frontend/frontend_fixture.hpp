#pragma once
// An engine with the application service and both SDKs in memory, the log captured, and the
// front end's statics reset, so each test starts as a fresh run of the game.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/back_to_main_menu_ad.hpp"
#include "platform/core/engine.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/sdk/analytics.hpp"
#include "platform/system/application.hpp"
#include "services/plexo_ads.hpp"

namespace fetest {

struct FrontendFixture : ::testing::Test {
    cb::Engine engine;
    cb::Application* app = nullptr;
    cb::AdMediationSdk* ads = nullptr;
    cb::AnalyticsSdk* analytics = nullptr;
    static constexpr double kDt = 1.0 / 60.0;

    explicit FrontendFixture(cb::EngineConfig config = {}, cb::AdSettings settings = cb::AdSettings::defaults())
        : engine(std::move(config)) {
        cb::Logger::instance().setEcho(false);
        cb::Logger::instance().clearCapture();
        cb::game::PlexoAds::_instance.reset();
        cb::game::BackToMainMenuAd::isBack = false;
        app = &engine.addService(std::make_unique<cb::Application>(engine));
        ads = &engine.addService(std::make_unique<cb::AdMediationSdk>(std::move(settings), &engine));
        analytics = &engine.addService(std::make_unique<cb::AnalyticsSdk>(std::filesystem::path{}));
    }
    ~FrontendFixture() override { cb::game::PlexoAds::_instance.reset(); }

    // Adds scenes to the build list in order; the first is loaded and live on return.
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
    static bool logged(const std::string& text) {
        for (auto& l : cb::Logger::instance().lines())
            if (l.text == text) return true;
        return false;
    }
};

}  // namespace fetest
