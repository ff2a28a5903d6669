#include "scenes/gameplay_vehicles.hpp"

#include <array>
#include <string>

#include "platform/anim/animation_controller.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/follow_camera.hpp"
#include "platform/packages/waypoint_mover.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/level_table.hpp"
#include "scenes/scene_ui.hpp"
#include "vehicles/checkpoint_controller.hpp"
#include "vehicles/controller_kw3.hpp"
#include "vehicles/drive_buttons.hpp"
#include "vehicles/engine_sound.hpp"
#include "vehicles/pointer_down_check.hpp"
#include "vehicles/reset_pos.hpp"
#include "vehicles/samarin_controller_kw3.hpp"
#include "vehicles/truck_controller.hpp"

namespace cb::scenes {

namespace {

// Land from the truck depot to the quay (kMap); the harbour floor lies lower beyond it, where the
// submarine runs.
constexpr float kHarbourLength = 300.0f;

SceneObject& staticBox(Scene& s, const char* name, SceneObject& world, glm::vec3 centre, glm::vec3 size) {
    SceneObject& o = s.createObject(name, &world);
    o.transform().setPosition(centre);
    o.addComponent<BoxCollider>().size = size;
    return o;
}

SceneObject& body(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, bool shown, glm::vec3 size,
                  float mass, bool kinematic = false) {
    SceneObject& v = s.createObject(name, &parent);
    v.transform().setPosition(at);
    v.setActive(shown);
    v.addComponent<BoxCollider>().size = size;
    RigidBodyDef def;
    def.mass = mass;
    def.angularDamping = 0.1f;
    def.isKinematic = kinematic;
    v.addComponent<RigidBody>(def);
    return v;
}

// A car on a chassis box of its tuning; `icon` names it on the minimap.
CarController& car(SceneObject& v, const VehicleDef& tuning, const char* icon) {
    auto& c = v.addComponent<CarController>(tuning);
    v.addComponent<RadarMarker>().icon = icon;
    return c;
}

// Visual wheels the car places every step: front left, front right, rear left, rear right.
void wheels(Scene& s, CarController& c, const std::string& prefix) {
    const glm::vec3 o = c.tuning().wheelOffset;
    const std::array<const char*, 4> names = {"Front Left", "Front Right", "Rear Left", "Rear Right"};
    const std::array<glm::vec2, 4> sides = {glm::vec2{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int k = 0; k < 4; ++k) {
        SceneObject& w = s.createObject(prefix + " Wheel " + names[k], &c.object());
        w.transform().setLocalPosition({sides[k].x * o.x, o.y, sides[k].y * o.z});
        c.wheels.emplace_back(&w.transform());
    }
}

}  // namespace

GameplayVehicles buildGameplayVehicles(Scene& s, SceneObject& world, SceneObject& mainCamera) {
    GameplayVehicles out;
    // Big enough for every level's roads, targets and the harbour.
    const MapBounds& m = kMap;
    const float width = m.east - m.west, middle = (m.west + m.east) * 0.5f;
    staticBox(s, "Ground", world, {middle, -0.5f, (m.quay + m.south) / 2.0f}, {width, 1.0f, m.quay - m.south});
    staticBox(s, "Harbour Sea Floor", world, {middle, m.seaFloor - 0.5f, m.quay + kHarbourLength / 2.0f},
              {width, 1.0f, kHarbourLength});

    const VehicleDef jeepTuning = carPresets::jeep();
    out.jeep = &body(s, "Jeep", world, level(1).start, true, jeepTuning.chassisSize, jeepTuning.mass);
    s.createObject("Jeep Radar Point", out.jeep);  // must stay the first child
    CarController& jeepCar = car(*out.jeep, jeepTuning, "jeep");
    wheels(s, jeepCar, "Jeep");

    const VehicleDef truckTuning = carPresets::truck();
    out.truck = &body(s, "Truck", world, level(5).start, false, truckTuning.chassisSize, truckTuning.mass);
    wheels(s, car(*out.truck, truckTuning, "truck"), "Truck");

    // The hull root rises and sinks on the dive buttons; its body is the car that runs along the
    // harbour floor, moored (kinematic) until the boarding story hands it over.
    out.submarine = &s.createObject("Submarine", &world);
    out.submarine->transform().setPosition(level(3).start);
    const VehicleDef hull = carPresets::submarineHull();
    out.submarineBody =
        &body(s, "Submarine Body", *out.submarine, out.submarine->transform().position() + glm::vec3(0.0f, 2.6f, 0.0f),
              true, hull.chassisSize, hull.mass, /*kinematic=*/true);
    car(*out.submarineBody, hull, "submarine");

    // Each car's engine note follows its speed; it sounds while the car is shown.
    AudioClip& engineClip = s.createAsset<AudioClip>("Car Engine", 1.0);
    for (SceneObject* v : {out.jeep, out.truck, out.submarineBody}) {
        auto& sound = v->addComponent<AudioSource>();
        sound.clip = &engineClip;
        sound.loop = true;
        sound.playOnActivate = true;
        sound.setVolume(0.5f);
        auto& note = v->addComponent<game::EngineSound>();
        note.sound = &sound;
        note.car = v->getComponent<CarController>();
    }

    auto& follow = mainCamera.addComponent<FollowCamera>();
    follow.setTarget(jeepCar);
    return out;
}

namespace {

SceneObject& marker(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at) {
    SceneObject& o = s.createObject(name, &parent);
    o.transform().setPosition(at);
    return o;
}

SceneObject& zone(Scene& s, const std::string& name, SceneObject& parent, const char* tag, glm::vec3 at, glm::vec3 size) {
    SceneObject& o = marker(s, name, parent, at);
    o.setTag(tag);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
}

// Goal gauges start empty: an image's own default fill is full.
Image& gauge(Scene& s, const std::string& name, SceneObject& hud) {
    auto& image = uiObject(s, name, &hud, {0.0f, 380.0f}, {600.0f, 40.0f}).addComponent<Image>();
    image.fillMethod = ImageFill::Horizontal;
    image.setFillAmount(0.0f);
    return image;
}

game::PointerDownCheck& holdControl(SceneObject& control) {
    auto& check = control.addComponent<game::PointerDownCheck>();
    check.pressState = true;
    return check;
}

const ButtonStyle kDiveButton{{180.0f, 130.0f}, {0.1f, 0.3f, 0.5f, 0.9f}, 36};

}  // namespace

void addVehicleGameplay(Scene& s, const GameplayVehicles& v, const VehicleSceneParts& p) {
    SceneObject& world = *p.world;
    auto& follow = *p.mainCamera->getComponent<FollowCamera>();

    // ---- Jeep: its goal zones at the arrows' targets of levels 1 and 6, 2 and 7, 4 and 9 ----
    SceneObject& goals = s.createObject("Goal Zones", &world);
    // Every goal of the table but the helicopter's, which its own builder makes.
    for (int n = 1; n <= 10; ++n) {
        const GoalZone& g = level(n).goal;
        bool made = level(n).vehicle == LevelVehicle::Helicopter;
        for (int k = 1; k < n && !made; ++k) made = level(k).goal.name == g.name;
        if (!made) zone(s, g.name, goals, g.tag, g.centre, g.size);
    }
    auto& jeep = v.jeep->addComponent<game::Controller_KW3>();
    jeep.checkSuccess = &gauge(s, "Jeep Goal Gauge", *p.hud);
    jeep.cam = &follow;
    jeep.prisons = p.prisonSet;
    jeep.Level4_End = &hidden(s.createObject(level(4).closingSet, p.stories));
    jeep.Cam1 = p.mainCamera;  // the closing sequence brings its own camera
    // In the yard before the cell wing's gate, clear of the office block and the east block.
    jeep.position = &marker(s, "Jeep Prison Exit", world, {22.0f, 1.2f, -28.0f}).transform();

    // ---- Truck: its depot goal, and a chain of checkpoints with an arrow riding on the truck ----
    auto& truck = v.truck->addComponent<game::truckController>();
    truck.checkSuccess = &gauge(s, "Truck Goal Gauge", *p.hud);
    truck.set2 = &hidden(s.createObject(level(5).closingSet, p.stories));
    SceneObject& arrow = s.createObject("Truck Checkpoint Arrow", v.truck);
    arrow.transform().setLocalPosition({0.0f, 3.5f, 0.0f});
    auto& route = s.createObject("Truck Route", v.truck).addComponent<game::CheckpointController>();
    route.Arrow = &arrow.addComponent<game::LookAtTargetController>();
    SceneObject& checkpoints = s.createObject("Truck Checkpoints", &world);
    const glm::vec3 stops[] = {{-150.0f, 2.0f, -50.0f}, {-100.0f, 2.0f, -50.0f}, {-100.0f, 2.0f, -120.0f}};
    for (int k = 0; k < 3; ++k) {
        SceneObject& c = zone(s, "Truck Checkpoint " + std::to_string(k + 1), checkpoints, "Untagged", stops[k],
                              {14.0f, 6.0f, 14.0f});
        route.CheckpointsList.emplace_back(&c.addComponent<game::Checkpoint>());
        hidden(c);  // the chain shows one at a time, on the truck's levels
    }

    // ---- Submarine: the dive line, its two buttons, and the boarding soldier ----
    SceneObject& hullRoot = *v.submarine;
    const glm::vec3 moored = hullRoot.transform().position();
    auto& dive = hullRoot.addComponent<game::samarin_Controller_KW3>();
    dive.cam = &follow;
    dive.startPosition = &marker(s, "Submarine Dive Start", world, moored).transform();
    dive.endPosition = &marker(s, "Submarine Surface Point", world, moored + glm::vec3(0.0f, 3.0f, 0.0f)).transform();
    dive.endPosition1 = &marker(s, "Submarine Deep Point", world, moored - glm::vec3(0.0f, 1.0f, 0.0f)).transform();
    Button& up = button(s, "Submarine Up Button", *p.submarineButtons, {0.0f, 75.0f}, kDiveButton, "Up");
    Button& down = button(s, "Submarine Down Button", *p.submarineButtons, {0.0f, -75.0f}, kDiveButton, "Down");
    bound(up, dive, "pressUp");
    bound(down, dive, "pressDown");
    holdControl(up.object());
    holdControl(down.object());
    // Each press hides itself and brings the other back when its move has had 4 seconds, so the
    // presses alternate: up first, the down button hidden until then.
    dive.btnDown = &up.object();
    dive.btnUp = &hidden(down.object());

    SceneObject& door = s.createObject("Submarine Door", &hullRoot);
    door.transform().setLocalPosition({0.0f, 4.0f, 1.0f});
    door.addComponent<AnimationController>().setEnabled(false);  // the boarding opens it
    SceneObject& harbour = *p.harbourSet;
    SceneObject& walker = s.createObject("Boarding Soldier", &harbour);
    walker.transform().setPosition({-20.0f, 1.0f, 130.0f});
    walker.addComponent<CapsuleCollider>().radius = 0.4f;
    RigidBodyDef figure;
    figure.isKinematic = true;
    walker.addComponent<RigidBody>(figure);
    auto& path = walker.addComponent<WaypointMover>();
    path.points = {{-10.0f, 1.0f, 139.0f}, {0.0f, 1.0f, 148.0f}};
    path.speed = 3.0f;
    auto& boarding = walker.addComponent<game::ResetPos>();
    boarding.soldiersit = &hidden(marker(s, "Seated Soldier", harbour, moored + glm::vec3(0.0f, 4.5f, 0.0f)));
    boarding.submarinDoor = &door;
    boarding.set2 = &harbour;
    boarding.submarin = v.submarineBody;
    zone(s, "Quay Steps", harbour, "reset", {-10.0f, 1.0f, 139.0f}, {3.0f, 3.0f, 3.0f});
    zone(s, "Submarine Hatch", harbour, "soldiertrigger2", {0.0f, 1.0f, 148.0f}, {3.0f, 3.0f, 3.0f});

    // ---- The pedals and steering buttons drive whichever car is out ----
    SceneObject& drive = *p.driveControls;
    auto& pedals = drive.addComponent<game::DriveButtons>();
    auto control = [&](std::size_t k) { return &holdControl(*drive.child(k)); };
    pedals.steerLeft = control(0);
    pedals.steerRight = control(1);
    pedals.brake = control(2);
    pedals.throttle = control(3);
    for (SceneObject* car : {v.jeep, v.truck, v.submarineBody}) pedals.cars.emplace_back(car->getComponent<CarController>());
}

MinimapRadar& addMinimapRadar(SceneObject& minimap) {
    auto& radar = minimap.addComponent<MinimapRadar>();
    radar.range = 150.0f;
    radar.mapRadius = 150.0f;  // half the overlay's width
    return radar;
}

}  // namespace cb::scenes
