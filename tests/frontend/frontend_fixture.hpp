#pragma once
// An engine with the application service and both SDKs in memory, the log captured, and the
// front end's statics reset, so each test starts as a fresh run of the game.
#include "frontend/back_to_main_menu_ad.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/sdk/analytics.hpp"
#include "platform/system/application.hpp"
#include "services/plexo_ads.hpp"
#include "support/engine_fixture.hpp"

namespace fetest {

struct FrontendFixture : cbtest::EngineFixture {
    cb::Application* app = nullptr;
    cb::AdMediationSdk* ads = nullptr;
    cb::AnalyticsSdk* analytics = nullptr;

    explicit FrontendFixture(cb::EngineConfig config = {}, cb::AdSettings settings = cb::AdSettings::defaults())
        : EngineFixture(std::move(config)) {
        cb::game::PlexoAds::_instance.reset();
        cb::game::BackToMainMenuAd::isBack = false;
        app = &engine.addService(std::make_unique<cb::Application>(engine));
        ads = &engine.addService(std::make_unique<cb::AdMediationSdk>(std::move(settings), &engine));
        analytics = &engine.addService(std::make_unique<cb::AnalyticsSdk>(std::filesystem::path{}));
    }
    ~FrontendFixture() override { cb::game::PlexoAds::_instance.reset(); }
};

}  // namespace fetest
