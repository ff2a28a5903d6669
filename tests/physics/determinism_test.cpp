// Two runs of the same scene end in bit-identical poses and the same contact order.
#include <cstring>

#include "physics_fixture.hpp"
#include "platform/packages/car_controller.hpp"

namespace physicstest {

namespace {

struct RunResult {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    std::vector<std::string> contacts;
};

RunResult runOnce() {
    cb::Logger::instance().setEcho(false);
    cb::Engine engine;
    cbtest::installServices(engine);
    cb::CarController* car = nullptr;
    engine.addScene("Yard", [&](cb::Scene& s) {
        ground(s, 300.0f);
        for (int k = 0; k < 12; ++k)
            box(s, "Crate" + std::to_string(k), {1.5f * (k % 4) - 2.0f, 0.6f + 1.05f * (k / 4), 12.0f + 0.01f * k}, {1, 1, 1}, 40.0f);
        for (int k = 0; k < 4; ++k) triggerZone(s, "Zone" + std::to_string(k), {0, 1, 4.0f + 6.0f * k}, {6, 2, 1})
                                        .addComponent<ContactLog>();
        auto& jeep = s.createObject("Jeep");
        jeep.transform().setLocalPosition({0, 1.2f, 0});
        car = &jeep.addComponent<cb::CarController>();
        jeep.addComponent<ContactLog>();
    });
    engine.loadScene("Yard");
    engine.applySceneSwitch();
    for (int f = 0; f < 600; ++f) {
        car->input().throttle = f < 300 ? 1.0f : -0.5f;
        car->input().steer = f > 150 && f < 240 ? 0.4f : 0.0f;
        engine.frame(1.0 / 60.0);
    }
    RunResult r;
    for (auto& o : engine.activeScene()->objects()) {
        r.positions.push_back(o->transform().position());
        r.rotations.push_back(o->transform().rotation());
        if (auto* log = o->getComponent<ContactLog>())
            for (auto& e : log->events) r.contacts.push_back(o->name() + ": " + e);
    }
    return r;
}

// A body and collider that join after the level's start (a story hand-over), in a world where
// another body with other colliders, speeds and settings has already come and gone, or not. The
// joiner's path, frame by frame.
std::vector<glm::vec3> lateJoinerPath(bool anotherCameAndWent) {
    cb::Logger::instance().setEcho(false);
    cb::Engine engine;
    cbtest::installServices(engine);
    cb::SceneObject* joiner = nullptr;
    cb::SceneObject* leaver = nullptr;
    engine.addScene("Yard", [&](cb::Scene& s) {
        ground(s);
        if (anotherCameAndWent) {
            leaver = &box(s, "Leaver", {3, 4, 0}, {2, 1, 3}, 80.0f);
            auto& ball = s.createObject("Ball", leaver);
            ball.transform().setLocalPosition({0, 1, 1});
            ball.addComponent<cb::SphereCollider>().radius = 0.7f;
            auto& rb = *leaver->getComponent<cb::RigidBody>();
            rb.setLinearDamping(0.4f);
            rb.setAngularDamping(0.9f);
            rb.setAffectedByGravity(false);
        }
        joiner = &s.createObject("Joiner");
        joiner->transform().setLocalPosition({-2, 3, 1});
        joiner->transform().setLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
        auto& capsule = joiner->addComponent<cb::CapsuleCollider>();
        capsule.radius = 0.4f;
        capsule.height = 1.8f;
        cb::RigidBodyDef def;
        def.mass = 60.0f;
        joiner->addComponent<cb::RigidBody>(def);
        joiner->setActive(false);
    });
    engine.loadScene("Yard");
    engine.applySceneSwitch();
    std::vector<glm::vec3> path;
    for (int f = 0; f < 240; ++f) {
        if (leaver && f < 20) {
            leaver->getComponent<cb::RigidBody>()->setVelocity({1, 2, -3});
            leaver->getComponent<cb::RigidBody>()->setAngularVelocity({4, 0, 1});
        }
        if (leaver && f == 20) leaver->setActive(false);
        if (f == 30) joiner->setActive(true);
        engine.frame(1.0 / 60.0);
        if (f >= 30) path.push_back(joiner->transform().position());
    }
    return path;
}

}  // namespace

// Records, bodies, shapes and broadphase storage are kept and reused: a joiner in what a leaver
// left behind moves bit for bit as one in a world that never had the leaver.
TEST(PhysicsDeterminism, ABodyJoiningInKeptStorageMovesAsInAFreshWorld) {
    const std::vector<glm::vec3> fresh = lateJoinerPath(false);
    const std::vector<glm::vec3> reused = lateJoinerPath(true);
    ASSERT_EQ(fresh.size(), reused.size());
    EXPECT_EQ(std::memcmp(fresh.data(), reused.data(), fresh.size() * sizeof(glm::vec3)), 0);
    // It fell, landed and came to rest on the ground.
    EXPECT_LT(fresh.back().y, 1.5f);
    EXPECT_GT(fresh.back().y, 0.2f);
}

TEST(PhysicsDeterminism, TwoRunsOfTheSameSceneRepeatExactly) {
    const RunResult a = runOnce();
    const RunResult b = runOnce();
    ASSERT_EQ(a.positions.size(), b.positions.size());
    EXPECT_EQ(std::memcmp(a.positions.data(), b.positions.data(), a.positions.size() * sizeof(glm::vec3)), 0);
    EXPECT_EQ(std::memcmp(a.rotations.data(), b.rotations.data(), a.rotations.size() * sizeof(glm::quat)), 0);
    EXPECT_EQ(a.contacts, b.contacts);
    // The run did something worth repeating: the jeep crossed zones and scattered crates.
    EXPECT_NE(std::find(a.contacts.begin(), a.contacts.end(), "Jeep: trigger+ Zone0"), a.contacts.end());
    int scattered = 0;
    for (std::size_t k = 1; k <= 12; ++k) scattered += std::abs(a.positions[k].z - 12.0f) > 0.5f;
    EXPECT_GT(scattered, 0);
}

}  // namespace physicstest
