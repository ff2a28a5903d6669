// The helicopter's flight rules on real physics: throttle band, engine force and its caps, lift,
// drift, the stick's dead zones, the ground, and the "forward" line.
#include "helicopter_fixture.hpp"

namespace vehicletest {

using Helicopter = HelicopterFixture;

// The lever's float widens to double: 0.6f is a hair above 0.6 and 0.4f a hair above 0.4.
TEST_F(Helicopter, ThrottleBandComparesInDoublePrecision) {
    build({0, 50, 0});
    struct Case {
        float lever;
        float before, after;
    };
    const Case cases[] = {
        {0.6f, 1.0f, 1.15f},  {1.0f, 1.0f, 1.15f}, {0.5999f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f},
        {0.4f, 1.0f, 1.0f},   {0.3999f, 1.0f, 0.8f}, {0.0f, 1.0f, 0.8f},   {0.0f, 0.1f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lever);
        heli->setEngineForce(c.before);
        lever->setValue(c.lever);
        steps(1);
        EXPECT_FLOAT_EQ(heli->EngineForce(), c.after);
    }
    EXPECT_EQ(errorLines(), 0u);
}

// Held at full, the force grows 0.15 a step with no bound of its own; rotors stop at 3000 degrees
// a second and the pitch at 1.2.
TEST_F(Helicopter, EngineForceSpinsRotorsAndRaisesPitchUpToTheirCaps) {
    build({0, 50, 0});
    const cb::FieldInfo& force = *heli->type().field("EngineForce");
    struct Case {
        float force, main, tail, pitch;
    };
    const Case cases[] = {{10.0f, 800.0f, 400.0f, 0.25f},    {37.5f, 3000.0f, 1500.0f, 0.9375f},
                          {40.0f, 3000.0f, 1600.0f, 1.0f},    {48.0f, 3000.0f, 1920.0f, 1.2f},
                          {60.0f, 3000.0f, 2400.0f, 1.2f},    {90.0f, 3000.0f, 3000.0f, 1.2f},
                          {-5.0f, 0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        EXPECT_EQ(force.set(*heli, cb::Value::ofFloat(c.force)), "");  // as a scene binding writes it
        EXPECT_EQ(force.get(*heli).f, c.force);
        EXPECT_FLOAT_EQ(mainRotor().RotarSpeed(), c.main);
        EXPECT_FLOAT_EQ(tailRotor().RotarSpeed(), c.tail);
        EXPECT_FLOAT_EQ(sound->pitch(), c.pitch);
    }
    heli->setEngineForce(0.0f);
    lever->setValue(1.0f);
    steps(400);
    EXPECT_NEAR(heli->EngineForce(), 60.0f, 0.01f);
    EXPECT_EQ(mainRotor().RotarSpeed(), 3000.0f);
    EXPECT_EQ(sound->pitch(), 1.2f);
}

// Lift is the engine force times the mass, faded out linearly up to the effective height.
TEST_F(Helicopter, LiftFadesWithHeightAndIsNoneAtTheEffectiveHeight) {
    struct Case {
        float y, rise;  // speed gained in one step at engine force 20
    };
    const Case cases[] = {{0.0f, 0.4f}, {50.0f, 0.2f}, {99.0f, 0.004f}, {100.0f, 0.0f}, {150.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        build({0, c.y, 0});
        heli->setEngineForce(20.0f);
        steps(1);
        EXPECT_NEAR(body->velocity().y, c.rise, 1e-4f);
        if (c.rise == 0.0f) {
            EXPECT_EQ(body->velocity().y, 0.0f);
        }
    }
}

// The drift moves hMove by whole steps, so a value nearer 0 than a step swings to the other side.
TEST_F(Helicopter, DriftBackOvershootsAndAlternatesAroundZero) {
    build({0, 50, 0});
    heli->hMove = {0.005f, -0.005f};
    const float expected[][2] = {{-0.015f, 0.015f}, {0.005f, -0.005f}, {-0.015f, 0.015f}};
    for (const auto& e : expected) {
        steps(1);
        EXPECT_NEAR(heli->hMove.x, e[0], 1e-6f);
        EXPECT_NEAR(heli->hMove.y, e[1], 1e-6f);
    }
    heli->hMove = {0.5f, 0.0f};
    steps(10);
    EXPECT_NEAR(heli->hMove.x, 0.3f, 1e-5f);
    EXPECT_EQ(heli->hMove.y, 0.0f);
}

// In the air the stick acts from 13 pixels sideways and 6 up or down; 12 and 5 do nothing.
TEST_F(Helicopter, StickDeadZones) {
    struct Case {
        int h, v;
        float dx, dy;
        bool yaws, logs;
    };
    const Case cases[] = {
        {12, 0, 0.0f, 0.0f, false, false},   {13, 0, 0.01f, 0.0f, true, true},   {-12, 0, 0.0f, 0.0f, false, false},
        {-13, 0, -0.01f, 0.0f, true, false}, {0, 5, 0.0f, 0.0f, false, false},   {0, 6, 0.0f, 0.02f, false, false},
        {0, -5, 0.0f, 0.0f, false, false},   {0, -6, 0.0f, -0.02f, false, false}, {100, 100, 0.01f, 0.02f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << ", v " << c.v);
        build({0, 50, 0});
        airborne();
        cb::Logger::instance().clearCapture();
        stick->h = c.h;
        stick->v = c.v;
        steps(1);
        EXPECT_FLOAT_EQ(heli->hMove.x, c.dx);
        EXPECT_FLOAT_EQ(heli->hMove.y, c.dy);
        const float yawRate = body->angularVelocity().y;
        if (c.yaws)
            EXPECT_GT(yawRate * static_cast<float>(c.h), 0.0f) << "turns the way the stick points";
        else
            EXPECT_EQ(yawRate, 0.0f);
        EXPECT_EQ(linesOf("forward"), c.logs ? 1 : 0);
    }
}

// On the ground the stick moves nothing, hMove still drifts home, and "forward" is still written.
TEST_F(Helicopter, OnTheGroundTheStickOnlyWritesForward) {
    build({0, 50, 0});
    ASSERT_TRUE(heli->IsOnGround);
    stick->h = 100;
    stick->v = 100;
    steps(5);
    EXPECT_EQ(heli->hMove, glm::vec2(0.0f));
    EXPECT_EQ(body->angularVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(linesOf("forward"), 1);
    heli->hMove = {0.1f, -0.1f};
    steps(5);
    EXPECT_NEAR(heli->hMove.x, 0.0f, 1e-6f);
    EXPECT_NEAR(heli->hMove.y, 0.0f, 1e-6f);
}

// One line per push of the stick rather than one every physics step: a held stick would flood
// the log and make every step allocate.
TEST_F(Helicopter, ForwardIsWrittenOncePerPushOfTheStick) {
    build({0, 50, 0});
    airborne();
    stick->h = 40;
    steps(50);
    EXPECT_EQ(linesOf("forward"), 1);
    stick->h = 12;
    steps(1);
    stick->h = 13;
    steps(3);
    stick->h = -40;
    steps(3);
    EXPECT_EQ(linesOf("forward"), 2);
}

// Grounded while anything touches: the end of one contact while another goes on keeps it grounded.
TEST_F(Helicopter, GroundedWhileAnyCollisionGoesOn) {
    build({0, 50, 0});
    cb::Scene& s = *engine.activeScene();
    cb::SceneObject& ground = s.createObject("Ground");
    cb::SceneObject& crate = s.createObject("Crate");
    cb::SceneObject& self = heli->object();
    auto touch = [&](cb::SceneObject& other, bool begin) {
        engine.sendContact(self, begin ? cb::ContactKind::CollisionBegin : cb::ContactKind::CollisionEnd, other);
    };
    touch(ground, false);  // an end with nothing begun
    EXPECT_FALSE(heli->IsOnGround);
    touch(ground, true);
    touch(crate, true);
    touch(ground, false);
    EXPECT_TRUE(heli->IsOnGround);
    touch(crate, false);
    EXPECT_FALSE(heli->IsOnGround);
    // Touching the goal volume is no landing.
    cb::SceneObject& zone = s.createObject("Zone");
    zone.setTag("Level6");
    engine.sendContact(self, cb::ContactKind::TriggerBegin, zone);
    EXPECT_FALSE(heli->IsOnGround);
    EXPECT_TRUE(heli->checkSuccess);
}

// Real physics: standing on the ground it is grounded; the lever lifts it off and the stick then flies.
TEST_F(Helicopter, LiftsOffTheGroundAndFliesForward) {
    build({0, 1.3f, 0}, true);
    engine.activeScene()->createObject("Ground").addComponent<cb::BoxCollider>().size = {400, 0.1f, 400};
    engine.activeScene()->find("Ground")->transform().setPosition({0, -0.05f, 0});
    steps(20);
    EXPECT_TRUE(heli->IsOnGround);
    lever->setValue(1.0f);
    steps(150);
    lever->setValue(0.5f);
    steps(60);
    EXPECT_FALSE(heli->IsOnGround);
    EXPECT_GT(body->position().y, 3.0f);
    stick->v = 50;
    steps(100);
    EXPECT_FLOAT_EQ(heli->hMove.y, 1.0f);
    EXPECT_GT(heli->hTilt.y, 10.0f) << "pitches forward as it goes";
    EXPECT_LT(heli->hTilt.y, 20.0f);
    EXPECT_NEAR(heli->transform().localEulerAngles().x, heli->hTilt.y, 1e-3f);
    EXPECT_GT(body->position().z, 5.0f);
    EXPECT_EQ(errorLines(), 0u);
}

using RotorSpinner = cbtest::EngineFixture;

TEST_F(RotorSpinner, SpinsAboutItsAxisKeepingTheOtherAnglesAndClampsItsSpeed) {
    cb::game::RotorSpinner* rotor = nullptr;
    start([&](cb::Scene& s) {
        auto& o = s.createObject("Tail Rotor");
        o.transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
        rotor = &o.addComponent<cb::game::RotorSpinner>();
        rotor->RotateAxis = cb::game::RotorAxis::X;
    });
    rotor->setRotarSpeed(90.0f);
    frames(30);  // half a second
    EXPECT_NEAR(rotor->rotateDegree, 45.0f, 1e-3f);
    const glm::vec3 e = rotor->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 45.0f, 1e-3f);
    EXPECT_NEAR(e.y, 90.0f, 1e-3f);
    rotor->setRotarSpeed(5000.0f);
    EXPECT_EQ(rotor->RotarSpeed(), 3000.0f);
    frames(12);  // 600 degrees more: wrapped
    EXPECT_NEAR(rotor->rotateDegree, 285.0f, 1e-2f);
    rotor->setRotarSpeed(-10.0f);
    EXPECT_EQ(rotor->RotarSpeed(), 0.0f);
}

}  // namespace vehicletest
