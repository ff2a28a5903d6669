/*
 * Builds a small scene holding one flyable helicopter and steps it at a fixed rate for the tests
 * that include it. build creates the body, rotors, lever and stick, hands them to the controller
 * and runs one step; tests then set the lever, stick or engine force, call steps and read the
 * results through the public pointers. Those pointers belong to the latest build, so build must
 * come before anything that uses them. Frame length and physics step are both kStep, which lets
 * expected values be worked out per step.
 */
#pragma once
// A helicopter on its own: body, rotors, engine sound, throttle lever and stick wired as the
// gameplay scene wires them, stepped one physics step per frame.
#include "platform/audio/audio_source.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/ui/slider.hpp"
#include "support/engine_fixture.hpp"
#include "vehicles/helicopter_controller.hpp"
#include "vehicles/rotor_spinner.hpp"

namespace vehicletest {

struct HelicopterFixture : cbtest::EngineFixture {
    static constexpr double kStep = 0.02;
    static constexpr float kMass = 2500.0f;

    cb::game::HelicopterController* heli = nullptr;
    cb::RigidBody* body = nullptr;
    cb::Slider* lever = nullptr;
    cb::Joystick* stick = nullptr;
    cb::AudioSource* sound = nullptr;

    // Gravity off unless asked: each rule then shows alone in the body's velocities.
    void build(glm::vec3 at, bool gravity = false) {
        engine.clock().fixedStep = kStep;
        start([=, this](cb::Scene& s) {
            auto& o = s.createObject("Helicopter");
            o.transform().setPosition(at);
            o.addComponent<cb::BoxCollider>().size = {2.6f, 2.6f, 9.0f};
            cb::RigidBodyDef def;
            def.mass = kMass;
            def.affectedByGravity = gravity;
            // With no damping, a yaw rate seen after a step comes from the controller's turning
            // alone.
            def.angularDamping = 0.0f;
            body = &o.addComponent<cb::RigidBody>(def);
            sound = &o.addComponent<cb::AudioSource>();
            auto& main = s.createObject("Main Rotor", &o).addComponent<cb::game::RotorSpinner>();
            auto& tail = s.createObject("Tail Rotor", &o).addComponent<cb::game::RotorSpinner>();
            tail.RotateAxis = cb::game::RotorAxis::X;
            lever = &s.createObject("Throttle").addComponent<cb::Slider>();
            // Half way is inside the band where the engine force holds, so the force stays put
            // until a test moves the lever.
            lever->setValueSilently(0.5f);
            stick = &s.createObject("Stick").addComponent<cb::Joystick>();
            heli = &o.addComponent<cb::game::HelicopterController>();
            heli->HelicopterSound = sound;
            heli->HelicopterModel = body;
            heli->MainRotorController = &main;
            heli->SubRotorController = &tail;
            heli->upSlider = lever;
            heli->joy = stick;
        }, "Helicopter " + std::to_string(++builds_));
        steps(1);  // first frames behind us
    }
    void steps(int n) {
        for (int k = 0; k < n; ++k) engine.frame(kStep);
    }
    // Sets the flag directly; no contact is involved, so it lasts until the next collision event
    // changes it.
    void airborne() { heli->IsOnGround = false; }
    cb::game::RotorSpinner& mainRotor() const { return *heli->MainRotorController; }
    cb::game::RotorSpinner& tailRotor() const { return *heli->SubRotorController; }
    int linesOf(const std::string& text) const {
        int n = 0;
        for (const auto& l : logTexts()) n += l == text;
        return n;
    }

private:
    int builds_ = 0;
};

}  // namespace vehicletest
