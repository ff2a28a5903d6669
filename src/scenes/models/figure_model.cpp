/*
 * Builds a standing figure from primitives and swings its limbs by the ground it covers.
 * figureModel hangs each limb from a child object whose origin is the joint, so turning that child
 * swings the whole limb. Where no animation controller is present it adds a LimbSwing holding the
 * four limbs, which after each frame turns the distance moved into a phase and an angle.
 */
#include "scenes/models/figure_model.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/anim/animation_controller.hpp"
#include "platform/core/clock.hpp"
#include "platform/core/scene_object.hpp"
#include "scenes/models/model_kit.hpp"
#include "scenes/models/vehicle_models.hpp"

namespace cb::scenes::models {

// Starts from the current place, so the first frame doesn't count the way there from the origin as
// movement.
void LimbSwing::onActivate() { last_ = transform().position(); }

void LimbSwing::onAfterFrame() {
    const glm::vec3 now = transform().position();
    glm::vec3 moved = now - last_;
    // Height is dropped, so falling or rising alone swings nothing.
    moved.y = 0.0f;
    last_ = now;
    const float distance = std::min(glm::length(moved), 2.0f);  // a teleport is not a step
    // One stride advances the phase by half a cycle: at 1.4 m, 0.7 m adds a quarter and 2.8 m
    // brings it round.
    phase_ = std::fmod(phase_ + distance / std::max(stride, 0.1f) * glm::pi<float>(), glm::two_pi<float>());
    const double dt = clock().deltaTime();
    // A frame without elapsed time counts as standing still, which avoids dividing by zero.
    const float speed = dt > 0.0 ? distance / static_cast<float>(dt) : 0.0f;
    // Degrees: at 1 m/s the swing peaks at 17.5, from 2 m/s at 35. At rest the limbs hang
    // straight, though the phase is kept.
    const float swing = 35.0f * std::clamp(speed / 2.0f, 0.0f, 1.0f) * std::sin(phase_);
    // Two turns serve all four limbs: each pair swings alike, so its rotation is worked out once.
    const glm::quat forward = quatFromEuler({swing, 0, 0});
    const glm::quat back = quatFromEuler({-swing, 0, 0});
    auto set = [](const Handle<Transform>& t, const glm::quat& q) {
        if (Transform* x = t.get()) x->setLocalRotationAsIs(q);
    };
    set(leftArm, forward);
    set(rightArm, back);
    set(leftLeg, back);
    set(rightLeg, forward);
}

CB_REGISTER(LimbSwing, Component) { t.field("stride", &LimbSwing::stride); }

void figureModel(Scene& s, SceneObject& figure, glm::vec4 clothes, float feet) {
    Material& suit = paint(s, figure.name() + " Clothes", clothes);
    Material& skin = paint(s, figure.name() + " Skin", {0.86f, 0.66f, 0.5f, 1.0f});
    Material& shoes = paint(s, figure.name() + " Shoes", {0.12f, 0.1f, 0.08f, 1.0f});
    const glm::vec3 up{0.0f, feet, 0.0f};
    part(figure, primitives::capsule(1.9f), suit, {up + glm::vec3(0, 1.28f, 0), glm::vec3(0.42f), {}});
    ball(figure, skin, up + glm::vec3(0, 1.8f, 0), glm::vec3(0.3f));
    // The box sits half its length below the joint, so it pivots at its top end.
    auto limb = [&](const char* name, glm::vec3 joint, float length, float thick, Material& m, bool leg) -> Transform& {
        SceneObject& o = childNamed(s, figure, name, up + joint);
        box(o, m, {0, -length * 0.5f, 0}, {thick, length, thick});
        if (leg) box(o, shoes, {0, -length + 0.05f, 0.06f}, {thick + 0.02f, 0.1f, thick + 0.12f});
        else ball(o, skin, {0, -length - 0.03f, 0}, glm::vec3(thick));
        return o.transform();
    };
    Transform& leftArm = limb("Left Arm", {-0.27f, 1.5f, 0}, 0.58f, 0.13f, suit, false);
    Transform& rightArm = limb("Right Arm", {0.27f, 1.5f, 0}, 0.58f, 0.13f, suit, false);
    Transform& leftLeg = limb("Left Leg", {-0.11f, 0.92f, 0}, 0.88f, 0.16f, suit, true);
    Transform& rightLeg = limb("Right Leg", {0.11f, 0.92f, 0}, 0.88f, 0.16f, suit, true);
    // Two writers on one limb would fight: where clips play, they alone swing it.
    if (!figure.getComponent<AnimationController>()) {
        // Checked only here, so an animation controller must be on the figure before this call.
        auto& swing = figure.addComponent<LimbSwing>();
        swing.leftArm = &leftArm;
        swing.rightArm = &rightArm;
        swing.leftLeg = &leftLeg;
        swing.rightLeg = &rightLeg;
    }
    figure.addComponent<ShadowBlob>().size = {0.8f, 0.8f};
}

}  // namespace cb::scenes::models
