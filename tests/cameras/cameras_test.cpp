// The follow cameras: the damped trailing camera and its presets, the look-at components and the
// physics-step follower.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "cameras/follow_target.hpp"
#include "cameras/follow_target1.hpp"
#include "cameras/follow_target_camera.hpp"
#include "cameras/smooth_follows.hpp"
#include "platform/core/scene_object.hpp"
#include "support/engine_fixture.hpp"

namespace {

using cb::game::SmoothFollows;

// The heading in degrees from 0 to 360: 0 along +z and 90 along +x. atan2 gives -180 to 180, so a
// negative angle is raised by a full turn, -10 becoming 350.
float yawOf(const cb::Transform& t) {
    const glm::vec3 f = t.forward();
    float y = glm::degrees(std::atan2(f.x, f.z));
    return y < 0.0f ? y + 360.0f : y;
}

// The angle between two rotations, degrees.
float angleBetween(const glm::quat& a, const glm::quat& b) {
    // The dot product of two unit quaternions is the cosine of half the angle, hence the factor 2.
    // A quaternion and its negative are the same rotation, which abs allows for. The cap at 1
    // keeps a rounding excess from making acos return NaN.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// A scene with one target and one SmoothFollows camera already aimed at it. The physics step is
// set to the frame time before the scene starts, so that a frame carries one physics step and the
// step counts below can be worked out by hand.
struct Cameras : cbtest::EngineFixture {
    static constexpr double kFrame = 0.02;
    cb::SceneObject* target = nullptr;
    cb::SceneObject* camera = nullptr;
    SmoothFollows* follow = nullptr;

    Cameras() {
        engine.clock().fixedStep = kFrame;
        start([this](cb::Scene& s) {
            target = &s.createObject("Target");
            camera = &s.createObject("Camera");
            follow = &camera->addComponent<SmoothFollows>();
            follow->target = &target->transform();
        });
    }
    void step(int n = 1) {
        for (int k = 0; k < n; ++k) engine.frame(kFrame);
    }
    // The camera facing `yaw` at `y`, with the target at the origin facing 0.
    void place(float yaw, float y) {
        // Sets the transform directly, without damping, so that the next step starts from a known
        // gap in yaw and height.
        camera->transform().setPosition({0.0f, y, 0.0f});
        camera->transform().setEulerAngles({0.0f, yaw, 0.0f});
    }
};

TEST(SmoothFollowsYaw, TurnsTheShortWayRound) {
    struct Case {
        float current, wanted, t, result;
    };
    // The difference is wrapped to half a turn at most and the share held between 0 and 1. From 10
    // to 350 the 340 wraps to -20, so the full share gives -10, not 350: the result itself is not
    // wrapped. From 0 to 540 half a turn remains, and half of that is 90. Shares of 2 and -1 act
    // as 1 and 0.
    const Case cases[] = {{10, 350, 1, -10}, {10, 350, 0.5f, 0},  {350, 10, 0.5f, 360}, {0, 180, 1, 180},
                          {0, 190, 1, -170}, {0, 540, 0.5f, 90},  {30, 30, 1, 30},      {10, 350, 2, -10},
                          {10, 350, -1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " to " << c.wanted << " by " << c.t);
        EXPECT_NEAR(cb::game::lerpAngleDegrees(c.current, c.wanted, c.t), c.result, 1e-4f);
    }
}

// From 10 towards 350 the camera swings through 0, never round by 180.
TEST_F(Cameras, YawTrailsTheTargetThroughZero) {
    place(10.0f, 5.0f);
    target->transform().setEulerAngles({0.0f, 350.0f, 0.0f});
    for (int k = 0; k < 200; ++k) {
        step();
        const float yaw = yawOf(camera->transform());
        // Since yawOf runs from 0 to 360, the short arc lies at both ends of its range: up to 10,
        // or from 350. Any yaw between means that the camera took the long way or overshot.
        ASSERT_TRUE(yaw <= 10.001f || yaw >= 349.999f) << "frame " << k << ": " << yaw;
    }
    EXPECT_NEAR(yawOf(camera->transform()), 350.0f, 0.01f);
}

// One frame of 0.02 s after each preset: the share of the yaw and height gaps closed, the new
// target, and the camera at exactly the new distance behind.
TEST_F(Cameras, PresetsSetTargetDistanceHeightAndDamping) {
    cb::Scene& s = *engine.activeScene();
    struct Case {
        const char* op;
        cb::Handle<cb::Transform> SmoothFollows::*slot;
        float distance, height, yawShare, heightShare;
    };
    // The shares are the damping times the frame of 0.02 s: 0.04 stands for a damping of 2, 0.02
    // for 1 and 0.01 for 0.5.
    const Case cases[] = {
        {"player_cams", &SmoothFollows::playercam, 9, 3, 0.04f, 0.02f},
        {"player_cams1", &SmoothFollows::playercam1, 9, 3, 0.04f, 0.02f},
        {"rober_cams", &SmoothFollows::robbercam, 9, 3, 0.04f, 0.02f},
        {"player_cams2", &SmoothFollows::playercam2, 9, 3, 0.04f, 0.02f},
        {"player_cams3", &SmoothFollows::playercam3, 9, 3, 0.04f, 0.02f},
        {"Truck_Cam_rotation", &SmoothFollows::truck_camrotation, 10, 3, 0.01f, 0.01f},
        {"fire_Cam_rotation", &SmoothFollows::firecam, 10, 3, 0.01f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        cb::SceneObject& mark = s.createObject(std::string(c.op) + " mark");
        follow->*c.slot = &mark.transform();
        // Called by name and argument count through the type's operations, not as a C++ method, so
        // the registered names are tested too.
        follow->type().operation(c.op, 0)->invoke(*follow, {});
        EXPECT_EQ(follow->target.get(), &mark.transform());
        // Placed after the preset, so each case starts from the same gaps. With the target at the
        // origin, a yaw share of 0.04 takes 40 to 38.4, and a height share of 0.02 takes 13 to
        // 12.8 on the way to 3.
        place(40.0f, 13.0f);
        step();
        EXPECT_NEAR((40.0f - yawOf(camera->transform())) / 40.0f, c.yawShare, 1e-4f);
        EXPECT_NEAR((13.0f - camera->transform().position().y) / (13.0f - c.height), c.heightShare, 1e-4f);
        // The height is dropped because the distance is measured on the ground. It is exact after
        // one frame, while yaw and height still lag.
        glm::vec3 flat = camera->transform().position();
        flat.y = 0.0f;
        EXPECT_NEAR(glm::length(flat), c.distance, 1e-4f);
    }
}

TEST_F(Cameras, CameraSwitchKeepsTheDamping) {
    cb::SceneObject& mark = engine.activeScene()->createObject("Mark");
    // Values that none of the presets above produce, so a switch that reset the damping would be
    // noticed.
    follow->heightDamping = 0.7f;
    follow->rotationDamping = 1.1f;
    const cb::Value args[] = {cb::Value::ofRef(mark.transform().id()), cb::Value::ofFloat(4.0f), cb::Value::ofFloat(2.0f)};
    follow->type().operation("CameraSwitch", 3)->invoke(*follow, args);
    EXPECT_EQ(follow->target.get(), &mark.transform());
    EXPECT_EQ(follow->distance, 4.0f);
    EXPECT_EQ(follow->height, 2.0f);
    EXPECT_EQ(follow->heightDamping, 0.7f);
    EXPECT_EQ(follow->rotationDamping, 1.1f);
}

// Settled behind a still target it stays put; without a target, or on the target itself, it
// neither moves nor turns.
TEST_F(Cameras, StillTargetNoTargetAndATargetUnderfoot) {
    target->transform().setPosition({3.0f, 1.0f, -2.0f});
    place(0.0f, 6.0f);
    step(600);
    const glm::vec3 settled = camera->transform().position();
    // Behind a target facing 0 means towards -z: height 1 + 5 = 6 and z = -2 - 10 = -12, with the
    // default height 5 and distance 10.
    EXPECT_NEAR(glm::distance(settled, glm::vec3(3.0f, 6.0f, -12.0f)), 0.0f, 1e-3f);
    step(10);
    EXPECT_NEAR(glm::distance(camera->transform().position(), settled), 0.0f, 1e-5f);

    follow->target.reset();
    camera->transform().setPosition({1.0f, 2.0f, 3.0f});
    camera->transform().setEulerAngles({10.0f, 20.0f, 0.0f});
    const glm::quat turned = camera->transform().rotation();
    step(5);
    EXPECT_EQ(camera->transform().position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(camera->transform().rotation(), turned);

    // Distance and height 0 put the camera on the target: no direction to look along.
    follow->target = &target->transform();
    follow->distance = 0.0f;
    follow->height = 0.0f;
    // 100 times 0.02 is 2, more than the full share, so the height gap closes in one frame and the
    // camera lands on the target itself.
    follow->heightDamping = 100.0f;
    step(3);
    EXPECT_NEAR(glm::distance(camera->transform().position(), target->transform().position()), 0.0f, 1e-5f);
    // Keeps the rotation it had, and the check below shows that the missing direction logs no
    // error.
    EXPECT_EQ(camera->transform().rotation(), turned);
    EXPECT_EQ(errorLines(), 0u);
}

// With time stopped the yaw and height hold while the camera still keeps up with the target.
TEST_F(Cameras, AtTimeScaleZeroOnlyTheHorizontalFollows) {
    place(30.0f, 9.0f);
    target->transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    engine.setTimeScale(0.0);
    target->transform().setPosition({5.0f, 2.0f, 0.0f});
    step(3);
    EXPECT_NEAR(yawOf(camera->transform()), 30.0f, 1e-3f);
    EXPECT_NEAR(camera->transform().position().y, 9.0f, 1e-5f);
    const float r = glm::radians(30.0f);
    // The offset follows the camera's held yaw of 30, not the target's 90: x = 5 - 10 * 0.5 = 0
    // and z = -8.66.
    EXPECT_NEAR(camera->transform().position().x, 5.0f - 10.0f * std::sin(r), 1e-4f);
    EXPECT_NEAR(camera->transform().position().z, -10.0f * std::cos(r), 1e-4f);
}

TEST_F(Cameras, FirstFrameResetsTheSharedCameraSwitch) {
    // The field is static, one value for all cameras. Any value but 0 would do here, so that the
    // reset can be seen.
    SmoothFollows::cameraSwitch = 4;
    engine.activeScene()->createObject("Second").addComponent<SmoothFollows>();
    step();
    EXPECT_EQ(SmoothFollows::cameraSwitch, 0);
}

TEST_F(Cameras, LookAtComponentsFaceTheirTargetAndStayWithoutOne) {
    cb::Scene& s = *engine.activeScene();
    auto& a = s.createObject("Look A").addComponent<cb::game::follow_Target>();
    auto& b = s.createObject("Look B").addComponent<cb::game::FollowTarget1>();
    a.transform().setPosition({0.0f, 0.0f, -5.0f});
    b.transform().setPosition({5.0f, 0.0f, 0.0f});
    a.target = &target->transform();
    b.Target = &target->transform();
    step();
    EXPECT_NEAR(glm::dot(a.transform().forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(b.transform().forward(), glm::vec3(-1, 0, 0)), 1.0f, 1e-5f);
    EXPECT_EQ(a.transform().position(), glm::vec3(0.0f, 0.0f, -5.0f));

    a.target.reset();
    const glm::quat before = a.transform().rotation();
    // Moved after the target was taken away, so a component still tracking it would turn and fail
    // the check.
    target->transform().setPosition({9.0f, 0.0f, 9.0f});
    step(3);
    EXPECT_EQ(a.transform().rotation(), before);
    int warnings = 0;
    for (const auto& l : cb::Logger::instance().lines()) warnings += l.text.find("no target to look at") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "said once, not every frame";
}

// Default forces on a 0.02 s step close a tenth of the distance and of the turn each step.
TEST_F(Cameras, FollowTargetCameraClosesTenPercentAStep) {
    auto& trail = engine.activeScene()->createObject("Trail").addComponent<cb::game::FollowTargetCamera>();
    trail.Target = &target->transform();
    target->transform().setPosition({10.0f, 0.0f, 0.0f});
    target->transform().setEulerAngles({30.0f, 90.0f, 0.0f});  // pitched: the heading stays level
    const glm::quat level = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    step();
    // A tenth of 10 is 1, and the second step adds a tenth of the remaining 9, giving 1.9. The
    // turn goes the same way: 90 leaves 81, then 72.9.
    EXPECT_NEAR(trail.transform().position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(angleBetween(trail.transform().rotation(), glm::quat(1, 0, 0, 0)), 9.0f, 1e-2f);
    EXPECT_NEAR(angleBetween(trail.transform().rotation(), level), 81.0f, 1e-2f);
    step();
    EXPECT_NEAR(trail.transform().position().x, 1.9f, 1e-5f);
    EXPECT_NEAR(angleBetween(trail.transform().rotation(), level), 72.9f, 1e-2f);

    // Pointing straight up, the target has no heading: world forward stands in.
    target->transform().lookAt(target->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
    // Spins the target about its own line of sight, which gives it an arbitrary roll but still no
    // heading.
    target->transform().setRotation(glm::angleAxis(glm::radians(37.0f), glm::vec3(0, 1, 0)) * target->transform().rotation());
    // Starts the camera a quarter turn from world forward, so one step of a tenth must leave 81
    // degrees.
    trail.transform().setRotation(level);
    step();
    EXPECT_NEAR(angleBetween(trail.transform().rotation(), glm::quat(1, 0, 0, 0)), 81.0f, 1e-2f);
}

}  // namespace
