// A headless run of the game at a fixed frame duration repeats exactly: the same inputs give the
// same poses, bit for bit, in a second engine of the same process.
#include <cstring>

#include <gtest/gtest.h>

#include "app/game.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "platform/packages/car_controller.hpp"
#include "support/game_on_level.hpp"

namespace {

struct Pose {
    glm::vec3 start;
    glm::vec3 position;
    glm::quat rotation;
};

// Level 1: start, then drive with full throttle and a little steering for five seconds.
Pose driveLevelOne() {
    auto engine = cbtest::gameOnLevel(1);
    auto& gm = *cb::game::GameManager_KW3::instance;
    gm.playButton();
    auto* car = gm.jeep->componentInDescendants<cb::CarController>();
    EXPECT_NE(car, nullptr);
    if (!car) return {};
    const glm::vec3 start = gm.jeep->transform().position();
    car->input().throttle = 1.0f;
    car->input().steer = 0.3f;
    for (int k = 0; k < 300; ++k) engine->frame(1.0 / 60.0);
    const cb::Transform& t = gm.jeep->transform();
    return {start, t.position(), t.rotation()};
}

TEST(Determinism, TwoRunsOfALevelGiveTheSamePosesBitForBit) {
    const Pose a = driveLevelOne();
    const Pose b = driveLevelOne();
    EXPECT_GT(glm::length(a.position - a.start), 5.0f);  // it really drove
    EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0);
    EXPECT_EQ(std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation), 0);
}

}  // namespace
