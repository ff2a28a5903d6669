// The car controller on the raycast vehicle, and the follow camera that trails it.
#include <cmath>

#include "physics_fixture.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/follow_camera.hpp"

namespace physicstest {

// car and carObject point into the scene built last. Each build() replaces them, so copies kept
// from before it must not be used.
struct CarTest : cbtest::EngineFixture {
    cb::CarController* car = nullptr;
    cb::SceneObject* carObject = nullptr;
    // Numbers the scenes, so a test that builds several times gets a new scene name for each.
    int builds = 0;

    // The scene callback copies tuning and euler, since it must not depend on parameters that end
    // with this call; the fields are reached through this.
    void build(const cb::VehicleDef& tuning = cb::carPresets::jeep(), glm::vec3 euler = {0, 0, 0}) {
        start([&, tuning, euler](cb::Scene& s) {
            ground(s, 500.0f);
            carObject = &s.createObject("Jeep");
            carObject->transform().setLocalPosition({0, 1.2f, 0});
            carObject->transform().setLocalEulerAngles(euler);
            car = &carObject->addComponent<cb::CarController>(tuning);
        }, "Drive" + std::to_string(++builds));
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    glm::vec3 pos() const { return carObject->transform().position(); }
    // Degrees from +Z towards +X, between -180 and 180: forward (1, 0, 0) gives atan2(1, 0) = 90.
    // The vertical part is ignored, so a slight pitch does not matter.
    float heading() const {
        const glm::vec3 f = carObject->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(CarTest, SettlesOnFourWheelsThenFullThrottleDrivesForwardAndBrakesToAStop) {
    build();
    seconds(2.0);
    ASSERT_TRUE(car->hasVehicle());
    EXPECT_EQ(car->wheelsOnGround(), 4);
    const glm::vec3 rest = pos();
    EXPECT_GT(rest.y, 0.5f) << "the wheels hold the chassis off the ground";
    seconds(0.5);
    EXPECT_LT(glm::length(pos() - rest), 1e-3f) << "at rest on its suspension";
    // The ground's top is y = 0, so a wheel that touches it has its centre one radius up.
    EXPECT_NEAR(car->wheelPosition(0).y, car->tuning().wheelRadius, 1e-3f) << "wheels touch the ground";

    car->input().throttle = 1.0f;
    seconds(3.0);
    EXPECT_GT(car->forwardSpeed(), 5.0f);
    EXPECT_GT(pos().z - rest.z, 10.0f) << "forward is +Z";
    EXPECT_NEAR(pos().x, rest.x, 0.2f) << "straight ahead with no steer";
    EXPECT_NEAR(heading(), 0.0f, 1.0f);

    // Input values stay as set from frame to frame, so the throttle has to be released before
    // braking.
    car->input().throttle = 0.0f;
    car->input().brake = 1.0f;
    seconds(3.0);
    EXPECT_NEAR(car->forwardSpeed(), 0.0f, 0.05f);
    const glm::vec3 stopped = pos();
    seconds(1.0);
    EXPECT_NEAR(glm::length(pos() - stopped), 0.0f, 0.02f);
}

TEST_F(CarTest, ThrottleIsCappedAtMaxSpeedAndReverseGoesBackwards) {
    cb::VehicleDef t = cb::carPresets::jeep();
    t.maxSpeed = 6.0f;
    build(t);
    seconds(1.0);
    car->input().throttle = 1.0f;
    seconds(8.0);
    EXPECT_NEAR(car->forwardSpeed(), 6.0f, 0.6f);
    car->input().throttle = -1.0f;
    seconds(8.0);
    EXPECT_LT(car->forwardSpeed(), -0.5f);
    // A third of 6 is 2; the limit adds the same 0.6 that the forward speed is allowed.
    EXPECT_GT(car->forwardSpeed(), -2.6f) << "reverse tops out at a third of max speed";
}

TEST_F(CarTest, SteerTurnsTheCarLeftAndRight) {
    struct Case {
        float steer;
        float sign;  // of the heading change: +1 right (towards +X)
    } cases[] = {{1.0f, 1.0f}, {-1.0f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steer);
        build();
        seconds(1.0);
        car->input().throttle = 0.6f;
        car->input().steer = c.steer;
        seconds(2.0);
        // Multiplying by sign lets one bound serve both directions: a left turn of -25 gives 25.
        // It works only below half a turn, where heading() wraps.
        EXPECT_GT(heading() * c.sign, 20.0f);
        EXPECT_GT(pos().x * c.sign, 1.0f);
        EXPECT_GT(carObject->transform().up().y, 0.95f) << "no roll-over";
    }
}

TEST_F(CarTest, DisabledCarTakesNoInputButKeepsItsWheels) {
    build();
    seconds(1.0);
    car->setEnabled(false);
    car->input().throttle = 1.0f;
    car->input().steer = 1.0f;
    const glm::vec3 p = pos();
    seconds(2.0);
    EXPECT_LT(glm::length(pos() - p), 0.05f);
    EXPECT_EQ(car->wheelsOnGround(), 4);
    const cb::FieldInfo* f = car->type().field("enabled");
    ASSERT_NE(f, nullptr);
    // The throttle set while the car was off is still there, so enabling it by name is enough to
    // make it drive.
    f->set(*car, cb::Value::ofBool(true));
    seconds(1.0);
    EXPECT_GT(car->forwardSpeed(), 1.0f);
}

TEST_F(CarTest, ACarSwitchedOffWhileHiddenStaysOffWhenShownAgain) {
    build();
    seconds(1.0);
    carObject->setActive(false);
    // The order matters: the switch-off comes while the object is inactive, so showing it must not
    // turn the controller on again.
    car->setEnabled(false);
    carObject->setActive(true);
    car->input().throttle = 1.0f;
    seconds(1.0);
    EXPECT_EQ(car->wheelsOnGround(), 4);
    EXPECT_LT(std::abs(car->forwardSpeed()), 0.05f);
}

// The world's own vehicle, with no package component: built while its chassis is a dynamic body
// in the world, and gone with its chassis' scene.
TEST_F(CarTest, TheWorldBuildsItsVehicleOnADynamicChassisOnly) {
    cb::RigidBody* rb = nullptr;
    start([&](cb::Scene& s) {
        ground(s, 500.0f);
        rb = box(s, "Chassis", {0, 1.2f, 0}, cb::VehicleDef{}.chassisSize, 1.0f).getComponent<cb::RigidBody>();
    });
    auto& world = engine.service<cb::PhysicsWorld>();
    cb::Vehicle& v = world.createVehicle(*rb, cb::VehicleDef{});
    // The vehicle goes with its chassis' scene, after which v and rb must not be touched; the
    // handle then gives null instead.
    const cb::Handle<cb::Vehicle> handle(v);
    seconds(1.0);
    ASSERT_TRUE(v.isBuilt());
    EXPECT_EQ(rb->mass(), cb::VehicleDef{}.mass) << "the chassis takes the vehicle's mass";
    EXPECT_EQ(v.wheelsOnGround(), 4);
    v.input.throttle = 1.0f;
    seconds(1.0);
    EXPECT_GT(v.forwardSpeed(), 1.0f);

    rb->setKinematic(true);
    // The vehicle object itself stays while the chassis is kinematic. Only its built state goes,
    // and it comes back without another createVehicle() once the body is dynamic again.
    frames(2);  // one fixed step
    EXPECT_FALSE(v.isBuilt());
    EXPECT_EQ(v.wheelsOnGround(), 0);
    rb->setKinematic(false);
    frames(2);
    EXPECT_TRUE(v.isBuilt());

    start([](cb::Scene& s) { ground(s); }, "Elsewhere");
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(world.vehicleCount(), 0u);
}

TEST_F(CarTest, ResetInPlaceUprightsACarLyingOnItsSide) {
    build(cb::carPresets::jeep(), {0, 30, 90});  // heading 30, rolled onto its side
    seconds(2.0);
    ASSERT_LT(std::abs(carObject->transform().up().y), 0.2f) << "it lies on its side";
    const glm::vec3 lying = pos();
    car->resetInPlace();
    // Read before any frame runs: the reset takes effect at once, keeps place and heading, and
    // clears the motion. The later frames let the car settle on its wheels.
    EXPECT_NEAR(heading(), 30.0f, 2.0f);
    EXPECT_NEAR(carObject->transform().up().y, 1.0f, 1e-4f);
    EXPECT_EQ(pos(), lying);
    EXPECT_EQ(car->chassis()->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(car->chassis()->angularVelocity(), glm::vec3(0.0f));
    seconds(2.0);
    EXPECT_GT(carObject->transform().up().y, 0.99f);
    EXPECT_EQ(car->wheelsOnGround(), 4);
    EXPECT_NEAR(heading(), 30.0f, 2.0f);
    EXPECT_NEAR(pos().x, lying.x, 0.3f);
    EXPECT_NEAR(pos().z, lying.z, 0.3f);
}

TEST_F(CarTest, EachPresetDrivesOnFlatGround) {
    for (const char* name : {"jeep", "truck", "submarine"}) {
        SCOPED_TRACE(name);
        // This controller is attached to no object and only turns a preset name into tuning.
        // build() copies that, so the probe may end with the pass.
        cb::CarController probe;
        probe.usePreset(name);
        build(probe.tuning());
        seconds(2.0);
        EXPECT_EQ(car->wheelsOnGround(), 4);
        EXPECT_EQ(car->chassis()->mass(), car->tuning().mass);
        car->input().throttle = 1.0f;
        seconds(3.0);
        EXPECT_GT(car->forwardSpeed(), 2.0f);
        EXPECT_GT(carObject->transform().up().y, 0.98f);
    }
}

TEST_F(CarTest, FollowCameraTrailsBehindAndAboveSmoothlyAndLooksAtTheCar) {
    cb::FollowCamera* cam = nullptr;
    build();
    auto& camObject = engine.activeScene()->createObject("Camera");
    cam = &camObject.addComponent<cb::FollowCamera>();
    cam->setTarget(*car);
    cam->distance = 13.5f;
    cam->height = 4.5f;
    seconds(1.0);
    car->input().throttle = 1.0f;
    seconds(3.0);
    auto check = [&] {
        const glm::vec3 c = camObject.transform().position(), p = pos();
        const glm::vec3 behind = p - c;
        // The distance is measured flat, apart from the height. A dot product above 0.98 means
        // within about 11 degrees of straight behind, and 0.9999 means aiming within about 1
        // degree of the look point.
        EXPECT_NEAR(glm::length(glm::vec2(behind.x, behind.z)), 13.5f, 0.01f);
        EXPECT_GT(glm::dot(glm::normalize(glm::vec3(behind.x, 0, behind.z)), carObject->transform().forward()), 0.98f);
        EXPECT_NEAR(c.y - p.y, 4.5f, 0.3f);
        const glm::vec3 look = glm::normalize(p + cam->lookOffset - c);
        EXPECT_GT(glm::dot(camObject.transform().forward(), look), 0.9999f);
    };
    check();
    // A sudden quarter turn of the car: the camera swings round over several frames.
    const glm::vec3 before = camObject.transform().position();
    carObject->transform().setEulerAngles({0, 90, 0});
    frames(1);
    const float firstFrame = glm::length(camObject.transform().position() - before);
    // The camera's old and new places lie a quarter turn apart on a circle of radius 13.5, and
    // 13.5 * sqrt(2) is 19.1. Staying under 3 shows that the turn is spread out.
    EXPECT_LT(firstFrame, 3.0f) << "a quarter turn would jump about 19 units";
    car->input().throttle = 0.0f;
    car->input().brake = 1.0f;
    seconds(5.0);
    check();
}

}  // namespace physicstest
