#pragma once
// The shared engine fixture with the analytics SDK in memory, so every event the level flow sends
// can be read back.
#include "platform/sdk/analytics.hpp"
#include "support/engine_fixture.hpp"

namespace lftest {

struct LevelflowFixture : cbtest::EngineFixture {
    cb::AnalyticsSdk* sdk = nullptr;

    LevelflowFixture() { sdk = &engine.addService(std::make_unique<cb::AnalyticsSdk>(std::filesystem::path{})); }
};

}  // namespace lftest
