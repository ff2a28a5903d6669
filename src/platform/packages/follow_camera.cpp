/*
 * Trails the target car by easing a heading and a height towards the car's own, then placing the
 * camera from them. Only these two lag: the horizontal distance is exact on every frame. A new
 * target or a requested snap skips the easing once.
 */
#include "platform/packages/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/clock.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/car_controller.hpp"

namespace cb {

namespace {
// Turns from a towards b the short way round, by fraction k.
float lerpAngle(float a, float b, float k) {
    // From 350 to 10 the raw difference is -340, which becomes +20; at k = 0.5 the result is 360.
    // It may leave 0..360, which the sine and cosine don't mind.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return a + d * k;
}
}  // namespace

void FollowCamera::onAfterFrame() {
    CarController* car = target.get();
    if (!car) {
        // Forgotten so that a target set later snaps, even if it is the same car.
        lastTarget_ = nullptr;
        return;
    }
    const Transform& ct = car->transform();
    const glm::vec3 carPos = ct.position();
    glm::vec3 f = ct.forward();
    f.y = 0.0f;
    // A car pointing straight up or down has no heading, so the camera keeps its own.
    const float carYaw = glm::length(f) > 1e-4f ? glm::degrees(std::atan2(f.x, f.z)) : yaw_;
    const float wantY = carPos.y + height;
    const float dt = static_cast<float>(clock().deltaTime());
    if (snapNext_ || car != lastTarget_) {
        yaw_ = carYaw;
        cameraY_ = wantY;
        snapNext_ = false;
        lastTarget_ = car;
    } else {
        // The clamp prevents overshoot on long frames: 3 per second over 0.5 s would be 1.5 and is
        // cut to 1.
        yaw_ = lerpAngle(yaw_, carYaw, std::clamp(rotationDamping * dt, 0.0f, 1.0f));
        cameraY_ += (wantY - cameraY_) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
    }
    const float r = glm::radians(yaw_);
    glm::vec3 pos = carPos - glm::vec3(std::sin(r), 0.0f, std::cos(r)) * distance;
    pos.y = cameraY_;
    // lookAt measures from the current position, so the move comes first.
    transform().setPosition(pos);
    transform().lookAt(carPos + lookOffset);
}

CB_REGISTER(FollowCamera, Component) {
    t.field("target", &FollowCamera::target);
    t.field("distance", &FollowCamera::distance);
    t.field("height", &FollowCamera::height);
    t.field("rotationDamping", &FollowCamera::rotationDamping);
    t.field("heightDamping", &FollowCamera::heightDamping);
    t.field("lookOffset", &FollowCamera::lookOffset);
    t.op("snap", &FollowCamera::snap);
}

}  // namespace cb
