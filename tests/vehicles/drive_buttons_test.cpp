// The pedals and steering buttons feeding the car's input.
#include "physics/physics_fixture.hpp"
#include "platform/packages/car_controller.hpp"
#include "vehicles/drive_buttons.hpp"

namespace vehtest {

using cb::game::PointerDownCheck;

struct Pedals : cbtest::EngineFixture {
    cb::CarController* car = nullptr;
    cb::game::DriveButtons* pedals = nullptr;
    PointerDownCheck *gas = nullptr, *brake = nullptr, *left = nullptr, *right = nullptr;
    // Numbers the scenes, so a test that builds repeatedly starts Pedals1, Pedals2 and so on.
    int builds = 0;

    // Drops the car from 1.2 units and waits until it has settled. Each call replaces the
    // fixture's pointers, so ones copied before it must not be used after.
    void build() {
        start([&](cb::Scene& s) {
            physicstest::ground(s, 300.0f);
            auto& jeep = s.createObject("Jeep");
            jeep.transform().setLocalPosition({0, 1.2f, 0});
            car = &jeep.addComponent<cb::CarController>();
            auto& panel = s.createObject("Driving Controls");
            pedals = &panel.addComponent<cb::game::DriveButtons>();
            auto control = [&](const char* name) {
                return &s.createObject(name, &panel).addComponent<PointerDownCheck>();
            };
            pedals->throttle = gas = control("Throttle");
            pedals->brake = brake = control("Brake");
            pedals->steerLeft = left = control("Left");
            pedals->steerRight = right = control("Right");
            pedals->cars.emplace_back(car);
        }, "Pedals" + std::to_string(++builds));
        seconds(1.0);  // settled on its wheels
    }
    void hold(PointerDownCheck* c) { engine.deliverPointer(cb::Engine::PointerKind::Press, c->object()); }
    void letGo(PointerDownCheck* c) { engine.deliverPointer(cb::Engine::PointerKind::Release, c->object()); }
    // Returns a copy, a snapshot of the input; a test that wants to change it writes through
    // car->input().
    cb::VehicleInput in() const { return car->input(); }
};

TEST_F(Pedals, HeldControlsBecomeTheCarsInputAtTheNextStep) {
    // Left and right together cancel to 0, as -1 and 1 add up. With both pedals held the brake
    // wins, and the car standing still turns it into throttle -1 with brake 0.
    struct Case {
        std::vector<int> held;  // 0 throttle, 1 brake, 2 left, 3 right
        float throttle, brake, steer;
    } cases[] = {{{0}, 1, 0, 0},       {{2}, 0, 0, -1},       {{3}, 0, 0, 1},      {{2, 3}, 0, 0, 0},
                 {{0, 3}, 1, 0, 1},    {{1}, -1, 0, 0},       {{0, 1}, -1, 0, 0}};  // at rest, the brake reverses
    for (const Case& c : cases) {
        build();
        PointerDownCheck* controls[] = {gas, brake, left, right};
        for (int k : c.held) hold(controls[k]);
        frames(2);
        SCOPED_TRACE(::testing::PrintToString(c.held));
        EXPECT_EQ(in().throttle, c.throttle);
        EXPECT_EQ(in().brake, c.brake);
        EXPECT_EQ(in().steer, c.steer);
    }
}

TEST_F(Pedals, TheBrakePedalBrakesWhileRollingForwardThenReverses) {
    build();
    hold(gas);
    seconds(2.0);
    // The car must really be rolling here: at rest the brake pedal would give reverse throttle at
    // once and the braking checks below would fail.
    ASSERT_GT(car->forwardSpeed(), 3.0f);
    letGo(gas);
    hold(brake);
    frames(2);
    EXPECT_EQ(in().brake, 1.0f);
    EXPECT_EQ(in().throttle, 0.0f);
    seconds(4.0);
    EXPECT_EQ(in().throttle, -1.0f) << "stopped, so it backs up";
    EXPECT_LT(car->forwardSpeed(), -0.5f);
}

TEST_F(Pedals, LettingGoClearsTheInputOnceAndLeavesOtherDriversAlone) {
    build();
    hold(gas);
    hold(right);
    frames(2);
    letGo(gas);
    letGo(right);
    frames(2);
    EXPECT_EQ(in().throttle, 0.0f);
    EXPECT_EQ(in().steer, 0.0f);
    car->input().throttle = 0.5f;  // keys or a script
    // The 0.5 must survive ten frames with no control held: releasing clears the input once rather
    // than at each step, which would wipe what another driver wrote.
    frames(10);
    EXPECT_EQ(in().throttle, 0.5f);
    hold(left);
    frames(2);
    EXPECT_EQ(in().steer, -1.0f);
    // No frame runs between hiding the panel and the check, so the steering is cleared by the
    // deactivation itself and not at a later step.
    pedals->object().setActive(false);  // the controls hidden while held
    EXPECT_EQ(in().steer, 0.0f);
}

}  // namespace vehtest
