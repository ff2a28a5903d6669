/*
 * Places a camera behind its target after each frame. Yaw and height ease towards the wanted
 * values, the horizontal distance is applied in full, and the camera then turns to face the
 * target. The frame step reads whatever target, offsets and rates were set last. The preset
 * methods replace these as a group, so after a switch yaw and height glide while the horizontal
 * position follows the new target at once.
 */
#include "cameras/smooth_follows.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/clock.hpp"

namespace cb::game {

// The result isn't wrapped, so it may leave [0, 360): from 350 to 10, x is -340, d becomes 20, and
// t = 1 gives 370, the same direction as 10.
float lerpAngleDegrees(float current, float wanted, float t) {
    const float x = wanted - current;
    float d = x - std::floor(x / 360.0f) * 360.0f;  // in [0, 360)
    // Turns above half a circle go the other way round: 270 becomes -90. Exactly 180 stays
    // positive.
    if (d > 180.0f) d -= 360.0f;
    return current + d * std::clamp(t, 0.0f, 1.0f);
}

CB_REGISTER(SmoothFollows, Component) {
    t.field("target", &SmoothFollows::target);
    t.field("distance", &SmoothFollows::distance);
    t.field("height", &SmoothFollows::height);
    t.field("heightDamping", &SmoothFollows::heightDamping);
    t.field("rotationDamping", &SmoothFollows::rotationDamping);
    // The value is static, so writing it through one component changes it for all of them.
    t.property("cameraSwitch", [](const SmoothFollows&) { return SmoothFollows::cameraSwitch; },
               [](SmoothFollows&, std::int32_t v) { SmoothFollows::cameraSwitch = v; });
    t.field("X", &SmoothFollows::X);
    t.field("Y", &SmoothFollows::Y);
    t.field("cameraSwitchView", &SmoothFollows::cameraSwitchView);
    t.field("CivilianHelper", &SmoothFollows::CivilianHelper);
    t.field("truck_camrotation", &SmoothFollows::truck_camrotation);
    t.field("playercam", &SmoothFollows::playercam);
    t.field("playercam1", &SmoothFollows::playercam1);
    t.field("playercam2", &SmoothFollows::playercam2);
    t.field("playercam3", &SmoothFollows::playercam3);
    t.field("robbercam", &SmoothFollows::robbercam);
    t.field("firecam", &SmoothFollows::firecam);
    t.op("player_cams", &SmoothFollows::player_cams);
    t.op("player_cams1", &SmoothFollows::player_cams1);
    t.op("rober_cams", &SmoothFollows::rober_cams);
    t.op("player_cams2", &SmoothFollows::player_cams2);
    t.op("player_cams3", &SmoothFollows::player_cams3);
    t.op("Truck_Cam_rotation", &SmoothFollows::Truck_Cam_rotation);
    t.op("fire_Cam_rotation", &SmoothFollows::fire_Cam_rotation);
    t.op("CameraSwitch", &SmoothFollows::CameraSwitch);
}

void SmoothFollows::preset(const Handle<Transform>& to, float newDistance, float newHeight, float newHeightDamping,
                           float newRotationDamping) {
    target = to;
    distance = newDistance;
    height = newHeight;
    heightDamping = newHeightDamping;
    rotationDamping = newRotationDamping;
}

void SmoothFollows::player_cams() { preset(playercam, 9.0f, 3.0f, 1.0f, 2.0f); }
void SmoothFollows::player_cams1() { preset(playercam1, 9.0f, 3.0f, 1.0f, 2.0f); }
void SmoothFollows::rober_cams() { preset(robbercam, 9.0f, 3.0f, 1.0f, 2.0f); }
void SmoothFollows::player_cams2() { preset(playercam2, 9.0f, 3.0f, 1.0f, 2.0f); }
void SmoothFollows::player_cams3() { preset(playercam3, 9.0f, 3.0f, 1.0f, 2.0f); }
void SmoothFollows::Truck_Cam_rotation() { preset(truck_camrotation, 10.0f, 3.0f, 0.5f, 0.5f); }
void SmoothFollows::fire_Cam_rotation() { preset(firecam, 10.0f, 3.0f, 0.5f, 0.5f); }

// Passes the current rates back in, so they are those of the last preset: 0.5 each after
// Truck_Cam_rotation.
void SmoothFollows::CameraSwitch(Handle<Transform> setcam, float setdistance, float setheight) {
    preset(setcam, setdistance, setheight, heightDamping, rotationDamping);
}

// Resets the shared value for every instance, not just this one.
void SmoothFollows::onFirstFrame() { cameraSwitch = 0; }

void SmoothFollows::onAfterFrame() {
    const Transform* t = target.get();
    // Without a target the camera stays where it is.
    if (!t) return;
    const float dt = static_cast<float>(clock().deltaTime());
    const glm::vec3 at = t->position();
    const float wantedYaw = t->eulerAngles().y + X;
    const float wantedHeight = at.y + height;
    Transform& self = transform();
    // Rate times frame time is the share of the remaining turn made now: 2 per second over 0.02 s
    // closes 4 % of it. The clamp keeps a long frame from overshooting.
    const float yaw = lerpAngleDegrees(self.eulerAngles().y, wantedYaw, rotationDamping * dt);
    const float currentHeight = self.position().y;
    const float newHeight = currentHeight + (wantedHeight - currentHeight) * std::clamp(heightDamping * dt, 0.0f, 1.0f);

    // Only yaw and height are damped: the camera always stands exactly `distance` behind.
    const float r = glm::radians(yaw);
    // Yaw 0 puts the camera at -z of the target, yaw 90 at -x. The y taken from the target is
    // replaced by the damped height below.
    glm::vec3 pos = at - glm::vec3(std::sin(r), 0.0f, std::cos(r)) * distance;
    pos.y = newHeight;
    // The move must precede lookAt, which aims from the new position; the next frame then starts
    // its yaw damping from that rotation.
    self.setPosition(pos);
    self.lookAt(at);  // keeps its rotation when it stands on the target itself
}

}  // namespace cb::game
