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

}  // namespace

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
