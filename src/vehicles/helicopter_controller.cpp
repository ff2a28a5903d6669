#include "vehicles/helicopter_controller.hpp"

#include <algorithm>
#include <cmath>

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/clock.hpp"
#include "platform/core/log.hpp"

namespace cb::game {

namespace {

constexpr const char* kGoalTag = "Level6";

float clamp01(float t) { return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t; }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

// One step of the drift back to centre: towards 0 by a whole step, so it overshoots near 0.
float driftBack(float v, float step) { return v > 0.0f ? -step : v < 0.0f ? step : 0.0f; }

}  // namespace

CB_REGISTER(HelicopterController, Component) {
    t.field("checkSuccess", &HelicopterController::checkSuccess);
    t.field("HelicopterSound", &HelicopterController::HelicopterSound);
    t.field("ControlPanel", &HelicopterController::ControlPanel);
    t.field("HelicopterModel", &HelicopterController::HelicopterModel);
    t.field("MainRotorController", &HelicopterController::MainRotorController);
    t.field("SubRotorController", &HelicopterController::SubRotorController);
    t.field("TurnForce", &HelicopterController::TurnForce);
    t.field("ForwardForce", &HelicopterController::ForwardForce);
    t.field("ForwardTiltForce", &HelicopterController::ForwardTiltForce);
    t.field("TurnTiltForce", &HelicopterController::TurnTiltForce);
    t.field("EffectiveHeight", &HelicopterController::EffectiveHeight);
    t.field("turnTiltForcePercent", &HelicopterController::turnTiltForcePercent);
    t.field("turnForcePercent", &HelicopterController::turnForcePercent);
    t.field("upSlider", &HelicopterController::upSlider);
    t.field("joy", &HelicopterController::joy);
    t.property("EngineForce", [](const HelicopterController& h) { return h.EngineForce(); },
               [](HelicopterController& h, float v) { h.setEngineForce(v); });
    t.field("hMove", &HelicopterController::hMove);
    t.field("hTilt", &HelicopterController::hTilt);
    t.field("hTurn", &HelicopterController::hTurn);
    t.field("IsOnGround", &HelicopterController::IsOnGround);
}

void HelicopterController::setEngineForce(float force) {
    MainRotorController->setRotarSpeed(force * 80.0f);
    SubRotorController->setRotarSpeed(force * 40.0f);
    HelicopterSound->setPitch(std::clamp(force / 40.0f, 0.0f, 1.2f));
    engineForce_ = force;
}

// Contacts begun before the body left the world were dropped without an end.
void HelicopterController::onActivate() { touching_ = 0; }

void HelicopterController::onFixedStep() {
    RigidBody& body = *HelicopterModel;
    Transform& pose = body.transform();
    const float step = static_cast<float>(clock().fixedStep);
    const float mass = body.mass();

    // Lift, fading out towards the effective height.
    const float h = clamp01(pose.position().y / EffectiveHeight);
    body.addLocalForce({0.0f, lerp(0.0f, engineForce_, 1.0f - h) * mass, 0.0f});

    // Yaw and forward thrust; forward input damps the yaw.
    const float t = std::max(0.0f, hMove.y);
    const float a = lerp(hMove.x, hMove.x * (turnTiltForcePercent - std::abs(hMove.y)), t);
    hTurn = lerp(hTurn, TurnForce * a, step * TurnForce);
    body.addLocalTorque({0.0f, hTurn * mass, 0.0f});
    body.addLocalForce({0.0f, 0.0f, std::max(0.0f, hMove.y * ForwardForce * mass)});

    // The tilt is shown, not simulated: pitch and roll are set, the yaw kept.
    hTilt.x = lerp(hTilt.x, hMove.x * TurnTiltForce, step);
    hTilt.y = lerp(hTilt.y, hMove.y * ForwardTiltForce, step);
    pose.setLocalEulerAngles({hTilt.y, pose.localEulerAngles().y, -hTilt.x});

    // Input last: it acts from the next step.
    applyInput(body, step, mass);
}

void HelicopterController::applyInput(RigidBody& body, float step, float mass) {
    float dy = driftBack(hMove.y, step);
    float dx = driftBack(hMove.x, step);

    // The lever's float is compared in double, so exactly 0.6f counts as above 0.6.
    const Slider& lever = *upSlider;
    if (static_cast<double>(lever.value()) > 0.6) {
        setEngineForce(EngineForce() + 0.15f);
    } else if (static_cast<double>(lever.value()) < 0.4) {
        setEngineForce(EngineForce() - 0.2f);
        if (engineForce_ < 0.0f) setEngineForce(0.0f);
    }

    const Joystick& stick = *joy;
    if (stick.v >= 6 && !IsOnGround)
        dy = step;
    else if (stick.v <= -6 && !IsOnGround)
        dy = -step;

    const float yawTorque = (turnForcePercent - std::abs(hMove.y)) * mass;
    const bool right = stick.h >= 13;
    if (right) {
        // Once per push, not every step: a step allocates nothing, and the log is not flooded.
        if (!forwardLogged_) log::info("forward");
        if (!IsOnGround) {
            body.addLocalTorque({0.0f, yawTorque, 0.0f});
            dx = 0.01f;
        }
    } else if (stick.h <= -13 && !IsOnGround) {
        body.addLocalTorque({0.0f, -yawTorque, 0.0f});
        dx = -0.01f;
    }
    forwardLogged_ = right;

    hMove.x = std::clamp(hMove.x + dx, -1.0f, 1.0f);
    hMove.y = std::clamp(hMove.y + dy, -1.0f, 1.0f);
}

void HelicopterController::onFrame() {
    if (!checkSuccess) return;
    GameManager_KW3& manager = *GameManager_KW3::instance;
    Image& gauge = *manager.successPoint;
    gauge.setFillAmount(gauge.fillAmount() + 0.02f);
    if (gauge.fillAmount() == 1.0f && checkSuccess) {
        checkSuccess = false;
        manager.Success();
    }
}

// Grounded while anything touches: one contact ending while another goes on keeps it grounded.
void HelicopterController::onCollisionBegin(const Contact&) {
    ++touching_;
    IsOnGround = true;
}

void HelicopterController::onCollisionEnd(const Contact&) {
    if (touching_ > 0) --touching_;
    IsOnGround = touching_ > 0;
}

void HelicopterController::onTriggerBegin(const Contact& c) {
    if (c.otherObject().tag() == kGoalTag) checkSuccess = true;
}

void HelicopterController::onTriggerEnd(const Contact& c) {
    if (c.otherObject().tag() != kGoalTag) return;
    checkSuccess = false;
    GameManager_KW3::instance->successPoint->setFillAmount(0.0f);
}

}  // namespace cb::game
