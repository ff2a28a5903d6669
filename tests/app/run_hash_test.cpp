// The hash that proves a run, the bot's and a player's alike: every body's rotation counts as
// well as its position, and a player's run hash covers where it stopped, its frame count included.
#include <cstdint>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "app/autoplay.hpp"
#include "app/game.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/rigid_body.hpp"
#include "support/game_on_level.hpp"

namespace {

std::unique_ptr<cb::Engine> levelOne() { return cbtest::gameOnLevel(1); }

// The hash of a run that stops here after `frames` frames, as the window and a replay end it.
std::uint64_t stoppedHash(cb::Engine& engine, std::uint64_t frames) {
    std::ostringstream rows;
    cb::app::RunWatch watch(engine, rows);
    return watch.finish(frames).hash;
}

cb::SceneObject* aBody(cb::Engine& engine) {
    cb::SceneObject* found = nullptr;
    engine.forEachObject([&](cb::SceneObject& o) {
        if (!found && !o.markedForDestroy() && o.getComponent<cb::RigidBody>()) found = &o;
    });
    return found;
}

TEST(RunHash, CoversEveryBodysRotationAsWellAsItsPosition) {
    auto engine = levelOne();
    cb::SceneObject* body = aBody(*engine);
    ASSERT_NE(body, nullptr);
    const std::uint64_t before = stoppedHash(*engine, 100);
    ASSERT_EQ(stoppedHash(*engine, 100), before) << "the same state hashes alike";
    cb::Transform& t = body->transform();
    const glm::quat q = t.rotation();
    const glm::vec3 p = t.position();

    t.setRotation(q * glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f)));  // turned on the spot
    EXPECT_EQ(t.position(), p);
    EXPECT_NE(stoppedHash(*engine, 100), before) << "a body turned in place left the hash as it was";
    t.setRotation(q);
    EXPECT_EQ(stoppedHash(*engine, 100), before);

    t.setPosition(p + glm::vec3(0.25f, 0.0f, 0.0f));
    EXPECT_NE(stoppedHash(*engine, 100), before) << "a body moved left the hash as it was";
}

TEST(RunHash, CoversWhereThePlayersRunStoppedItsFrameCountIncluded) {
    auto engine = levelOne();
    const std::uint64_t atHundred = stoppedHash(*engine, 100);
    EXPECT_NE(stoppedHash(*engine, 101), atHundred) << "one frame more, the same hash";
    EXPECT_NE(stoppedHash(*engine, 99), atHundred);
    EXPECT_EQ(stoppedHash(*engine, 100), atHundred);
}

}  // namespace
