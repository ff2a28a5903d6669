#pragma once
// A camera that stays `distance` behind and `height` above its target, trailing the target's
// yaw and height with damping and always looking at it. The presets switch target, distance,
// height and damping in one call; scene bindings invoke them by name.
#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class SmoothFollows : public Component {
    CB_CLASS(SmoothFollows)
    Handle<Transform> target;
    float distance = 10.0f;        // behind the target, horizontally
    float height = 5.0f;           // above the target's position
    float heightDamping = 2.0f;    // per second
    float rotationDamping = 3.0f;  // per second
    static inline std::int32_t cameraSwitch = 0;
    float X = 0.0f;  // degrees added to the target's yaw; 180 looks at its front
    float Y = 0.0f;
    std::vector<Handle<Transform>> cameraSwitchView;
    Handle<SceneObject> CivilianHelper;
    Handle<Transform> truck_camrotation;
    Handle<Transform> playercam;
    Handle<Transform> playercam1;
    Handle<Transform> playercam2;
    Handle<Transform> playercam3;
    Handle<Transform> robbercam;
    Handle<Transform> firecam;

    void player_cams();
    void player_cams1();
    void rober_cams();
    void player_cams2();
    void player_cams3();
    void Truck_Cam_rotation();
    void fire_Cam_rotation();
    // Keeps the damping rates.
    void CameraSwitch(Handle<Transform> setcam, float setdistance, float setheight);

    void onFirstFrame() override;
    void onAfterFrame() override;

private:
    void preset(const Handle<Transform>& to, float newDistance, float newHeight, float newHeightDamping,
                float newRotationDamping);
};

// Shortest-way turn from `current` towards `wanted` (degrees) by the fraction t, clamped to [0, 1].
float lerpAngleDegrees(float current, float wanted, float t);

}  // namespace cb::game
