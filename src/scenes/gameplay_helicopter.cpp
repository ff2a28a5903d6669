#include "scenes/gameplay_helicopter.hpp"

#include "cameras/smooth_follows.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/follow_camera.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/packages/minimap_radar.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/follow_camera_by_level.hpp"
#include "scenes/level_table.hpp"
#include "scenes/scene_ui.hpp"
#include "vehicles/helicopter_controller.hpp"
#include "vehicles/pointer_down_check.hpp"
#include "vehicles/rotor_spinner.hpp"

namespace cb::scenes {

namespace {

using game::HelicopterController;
using game::RotorAxis;
using game::RotorSpinner;

constexpr glm::vec3 kHelicopterSize{2.6f, 2.6f, 9.0f};
constexpr float kHelicopterMass = 2500.0f;

RotorSpinner& rotor(Scene& s, const char* name, SceneObject& helicopter, glm::vec3 at, RotorAxis axis) {
    SceneObject& o = s.createObject(name, &helicopter);
    o.transform().setLocalPosition(at);
    auto& spinner = o.addComponent<RotorSpinner>();
    spinner.RotateAxis = axis;
    return spinner;
}

}  // namespace

SceneObject& buildGameplayHelicopter(Scene& s, SceneObject& world, game::GameManager_KW3& manager,
                                     const GameplayVehicles& vehicles, SceneObject& mainCamera) {
    // ---- The aircraft: hidden until the rooftop scene hands it over ----
    const LevelFacts& facts = level(8);
    const glm::vec3 start = facts.start;
    SceneObject& helicopter = hidden(s.createObject("Helicopter", &world));
    helicopter.transform().setPosition(start);
    helicopter.addComponent<BoxCollider>().size = kHelicopterSize;
    RigidBodyDef def;
    def.mass = kHelicopterMass;
    // Air drag: the lift fades with height like a spring, and this settles it at a hover.
    def.linearDamping = 0.4f;
    def.angularDamping = 0.6f;
    RigidBody& body = helicopter.addComponent<RigidBody>(def);
    helicopter.addComponent<RadarMarker>().icon = "helicopter";
    auto& engineSound = helicopter.addComponent<AudioSource>();
    engineSound.clip = &s.createAsset<AudioClip>("Helicopter Engine", 1.0);
    engineSound.loop = true;
    engineSound.playOnActivate = true;
    engineSound.setPitch(0.0f);  // the engine is off until the throttle goes up
    RotorSpinner& mainRotor = rotor(s, "Main Rotor", helicopter, {0.0f, 1.6f, 0.4f}, RotorAxis::Y);
    RotorSpinner& tailRotor = rotor(s, "Tail Rotor", helicopter, {0.35f, 0.9f, -4.3f}, RotorAxis::X);

    // ---- Its controls: a throttle lever and a stick ----
    SceneObject& controls = *manager.planCanvas;
    // Raised so its lower end, where the lever idles, stays on the screen, and the stick's reach too.
    SceneObject& lever = uiObject(s, "Helicopter Throttle", &controls, {740.0f, 100.0f}, {120.0f, 360.0f});
    lever.addComponent<Image>().color = {0.2f, 0.2f, 0.25f, 0.8f};
    auto& throttle = lever.addComponent<Slider>();
    throttle.setValueSilently(0.5f);  // the hold band: the engine force stays as it is
    lever.addComponent<game::PointerDownCheck>();  // springs back into that band on release
    SceneObject& stickBase = uiObject(s, "Helicopter Joystick Base", &controls, {-650.0f, 70.0f}, {240.0f, 240.0f});
    stickBase.addComponent<Image>().color = {0.2f, 0.2f, 0.25f, 0.6f};
    SceneObject& stick = uiObject(s, "Helicopter Joystick", &stickBase, {0.0f, 0.0f}, {110.0f, 110.0f});
    stick.addComponent<Image>().color = {0.8f, 0.8f, 0.85f, 0.9f};
    auto& joystick = stick.addComponent<Joystick>();

    auto& flight = helicopter.addComponent<HelicopterController>();
    flight.HelicopterSound = &engineSound;
    flight.ControlPanel = &controls;
    flight.HelicopterModel = &body;
    flight.MainRotorController = &mainRotor;
    flight.SubRotorController = &tailRotor;
    flight.upSlider = &throttle;
    flight.joy = &joystick;
    manager.plane = &helicopter;

    // ---- The goal: a volume around the helipad that the guide arrow points at ----
    SceneObject& goal = s.createObject(facts.goal.name, &world);
    goal.setTag(facts.goal.tag);
    goal.transform().setPosition(facts.goal.centre);
    auto& volume = goal.addComponent<BoxCollider>();
    volume.size = facts.goal.size;
    volume.isTrigger = true;

    // ---- The helicopter camera trails it from behind and above ----
    SceneObject& heliCamera = *manager.HeliCamera;
    heliCamera.transform().setPosition(start + glm::vec3(0.0f, 6.0f, -16.0f));
    heliCamera.transform().lookAt(start);
    auto& follow = heliCamera.addComponent<game::SmoothFollows>();
    follow.target = &helicopter.transform();
    follow.distance = 16.0f;
    follow.height = 6.0f;

    // ---- The play camera on the submarine and truck levels ----
    auto& byLevel = mainCamera.addComponent<FollowCameraByLevel>();
    byLevel.camera = mainCamera.getComponent<FollowCamera>();
    byLevel.submarine = vehicles.submarineBody->getComponent<CarController>();
    byLevel.truck = vehicles.truck->getComponent<CarController>();
    return helicopter;
}

}  // namespace cb::scenes
