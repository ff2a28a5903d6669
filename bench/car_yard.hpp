#pragma once
// The car world the physics benchmarks share: ground, 50 static boxes on a ring of radius 60, 20
// triggers on a ring of radius 25 whose zones the car's circle crosses, one jeep at throttle 0.7 and
// steer 0.35. bench/peer/vehicle builds the same world for the peer engine.
#include <cmath>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"

namespace cbbench {

inline constexpr int kYardBoxes = 50, kYardTriggers = 20;
inline constexpr float kYardThrottle = 0.7f, kYardSteer = 0.35f;

// The jeep, held to 12 m/s: faster, it drifts wide, leaves the zones and ends against a box.
inline cb::VehicleDef yardCar() {
    cb::VehicleDef t = cb::carPresets::jeep();
    t.maxSpeed = 12.0f;
    return t;
}

// Ring positions, shared with the raw Bullet copy of the world.
inline glm::vec3 yardBoxPosition(int k) {
    const float a = 6.2831853f * static_cast<float>(k) / kYardBoxes;
    return {std::sin(a) * 60.0f, 1.0f, std::cos(a) * 60.0f};
}
inline glm::vec3 yardTriggerPosition(int k) {
    const float a = 6.2831853f * static_cast<float>(k) / kYardTriggers;
    return {std::sin(a) * 25.0f, 1.0f, std::cos(a) * 25.0f - 25.0f};
}

class TriggerCounter : public cb::Component {
    CB_CLASS(TriggerCounter)
    long long contacts = 0;
    void onTriggerBegin(const cb::Contact&) override { ++contacts; }
    void onTriggerEnd(const cb::Contact&) override { ++contacts; }
};
CB_REGISTER(TriggerCounter, cb::Component) {}

struct Yard {
    cb::Engine engine;
    cb::CarController* car = nullptr;
    std::vector<TriggerCounter*> zones;

    Yard() {
        cb::Logger::instance().setEcho(false);
        cb::app::ServiceOptions options;
        options.adSettings = cb::AdSettings::defaults();
        cb::app::installServices(engine, std::move(options));
        engine.addScene("Yard", [this](cb::Scene& s) {
            auto& g = s.createObject("Ground");
            g.transform().setLocalPosition({0, -0.5f, 0});
            g.addComponent<cb::BoxCollider>().size = {1000, 1, 1000};
            for (int k = 0; k < kYardBoxes; ++k) {
                auto& b = s.createObject("Box" + std::to_string(k));
                b.transform().setLocalPosition(yardBoxPosition(k));
                b.addComponent<cb::BoxCollider>().size = {2, 2, 2};
            }
            for (int k = 0; k < kYardTriggers; ++k) {
                auto& t = s.createObject("Zone" + std::to_string(k));
                t.transform().setLocalPosition(yardTriggerPosition(k));
                auto& c = t.addComponent<cb::BoxCollider>();
                c.size = {6, 2, 6};
                c.isTrigger = true;
                zones.push_back(&t.addComponent<TriggerCounter>());
            }
            auto& jeep = s.createObject("Jeep");
            jeep.transform().setLocalPosition({0, 1.2f, 0});
            car = &jeep.addComponent<cb::CarController>(yardCar());
            car->input().throttle = kYardThrottle;
            car->input().steer = kYardSteer;
        });
        engine.loadScene("Yard");
        engine.applySceneSwitch();
        engine.clock().fixedStep = 0.02;
        for (int k = 0; k < 300; ++k) engine.frame(0.02);  // warm-up: settle, fill Bullet's caches
    }
    long long zoneContacts() const {
        long long n = 0;
        for (const TriggerCounter* z : zones) n += z->contacts;
        return n;
    }
};

}  // namespace cbbench
