#pragma once
// The engine fixture of every test program: the run's services installed by the game's own
// installer (ad placements given in memory), the game's statics reset, the log captured, scenes
// built from lambdas and frames stepped by hand.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game.hpp"
#include "app/scenario_test_scene.hpp"
#include "cameras/smooth_follows.hpp"
#include "frontend/back_to_main_menu_ad.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/time_controller.hpp"
#include "platform/core/engine.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/sdk/analytics.hpp"
#include "platform/system/application.hpp"
#include "services/custom_analytics.hpp"
#include "services/plexo_ads.hpp"
#include "startup/ads_consent_first_controller.hpp"
#include "vehicles/controller_kw3.hpp"
#include "vehicles/samarin_controller_kw3.hpp"

namespace cbtest {

// A test's engine gets the same services, in the same order, as a run of the game.
inline void installServices(cb::Engine& engine, cb::AdSettings ads = cb::AdSettings::defaults()) {
    cb::app::ServiceOptions options;
    options.adSettings = std::move(ads);
    cb::app::installServices(engine, std::move(options));
}

// Statics outlive scene loads, and so they would outlive a test: every fixture starts from these.
inline void resetGameStatics() {
    cb::game::PlexoAds::_instance.reset();
    cb::game::BackToMainMenuAd::isBack = false;
    cb::game::GameManager_KW3::instance.reset();
    cb::game::TimeController::instance.reset();
    cb::game::TimeController::isTimeOver = false;
    cb::game::TimeController::isGamePaused = false;
    cb::game::CustomAnalytics::ConsentValue = -1;
    cb::game::AdsConsentFirstController::firstcount = 0;
    cb::app::RunnerStatics::counter = 0;
    cb::game::Controller_KW3::instance.reset();
    cb::game::samarin_Controller_KW3::instance.reset();
    cb::game::SmoothFollows::cameraSwitch = 0;
}

// The first object of that name in the loaded scenes; a missing one fails the test, not the run.
inline cb::SceneObject& named(cb::Engine& engine, const std::string& name) {
    cb::SceneObject* found = nullptr;
    engine.forEachObject([&](cb::SceneObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
}

struct EngineFixture : ::testing::Test {
    cb::Engine engine;
    cb::Application* app = nullptr;
    cb::AdMediationSdk* ads = nullptr;
    cb::AnalyticsSdk* analytics = nullptr;
    static constexpr double kDt = 1.0 / 60.0;

    explicit EngineFixture(cb::EngineConfig config = {}, cb::AdSettings adSettings = cb::AdSettings::defaults())
        : engine(std::move(config)) {
        cb::Logger::instance().setEcho(false);
        resetGameStatics();
        installServices(engine, std::move(adSettings));
        app = &engine.service<cb::Application>();
        ads = &engine.service<cb::AdMediationSdk>();
        analytics = &engine.service<cb::AnalyticsSdk>();
        cb::Logger::instance().clearCapture();
    }
    ~EngineFixture() override { resetGameStatics(); }

    // Adds a scene to the build list and loads it as a direct load between frames.
    cb::Scene& start(std::function<void(cb::Scene&)> build, const std::string& name = "Test") {
        engine.addScene(name, std::move(build));
        engine.loadScene(name);
        engine.applySceneSwitch();
        return *engine.activeScene();
    }
    cb::SceneObject& named(const std::string& name) { return cbtest::named(engine, name); }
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
