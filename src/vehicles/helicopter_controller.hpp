#pragma once
// Level 8's helicopter: the throttle slider and the on-screen joystick become lift, thrust, yaw
// and a visual tilt of its body; the rotors and the engine sound follow the engine force; and
// holding it inside the "Level6" volume fills the gameplay manager's gauge until the level is won.
#include <glm/vec2.hpp>

#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/ui/slider.hpp"
#include "vehicles/rotor_spinner.hpp"

namespace cb::game {

class HelicopterController : public Component {
    CB_CLASS(HelicopterController)
    bool checkSuccess = false;  // inside the goal volume
    Handle<AudioSource> HelicopterSound;
    Handle<SceneObject> ControlPanel;  // for keyboard play; flight does not read it
    Handle<RigidBody> HelicopterModel;
    Handle<RotorSpinner> MainRotorController;
    Handle<RotorSpinner> SubRotorController;
    float TurnForce = 3.0f;
    float ForwardForce = 10.0f;
    float ForwardTiltForce = 20.0f;  // degrees of pitch at full forward input
    float TurnTiltForce = 30.0f;     // degrees of roll at full sideways input
    float EffectiveHeight = 100.0f;  // no lift from here up
    float turnTiltForcePercent = 1.5f;
    float turnForcePercent = 1.3f;
    Handle<Slider> upSlider;
    Handle<Joystick> joy;
    glm::vec2 hMove{0.0f};  // x sideways, y forward, each in [-1, 1]
    glm::vec2 hTilt{0.0f};  // roll (x) and pitch (y), degrees
    float hTurn = 0.0f;
    bool IsOnGround = true;

    float EngineForce() const { return engineForce_; }
    // Also sets both rotor speeds and the engine sound's pitch.
    void setEngineForce(float force);

    void onActivate() override;
    void onFixedStep() override;
    void onFrame() override;
    void onCollisionBegin(const Contact& c) override;
    void onCollisionEnd(const Contact& c) override;
    void onTriggerBegin(const Contact& c) override;
    void onTriggerEnd(const Contact& c) override;

private:
    void applyInput(RigidBody& body, float step, float mass);

    float engineForce_ = 0.0f;
    int touching_ = 0;             // collisions now going on
    bool forwardLogged_ = false;   // the "forward" line is written once per push of the stick
};

}  // namespace cb::game
