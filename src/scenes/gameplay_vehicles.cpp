#include "scenes/gameplay_vehicles.hpp"

#include <array>
#include <string>

#include "platform/packages/car_controller.hpp"
#include "platform/packages/follow_camera.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"

namespace cb::scenes {

namespace {

// Land from the truck depot to the quay; the harbour floor lies lower beyond it, where the
// submarine runs.
constexpr float kQuayZ = 150.0f;
constexpr float kSeaFloorY = -6.0f;

SceneObject& staticBox(Scene& s, const char* name, SceneObject& world, glm::vec3 centre, glm::vec3 size) {
    SceneObject& o = s.createObject(name, &world);
    o.transform().setPosition(centre);
    o.addComponent<BoxCollider>().size = size;
    return o;
}

SceneObject& body(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, bool shown, glm::vec3 size,
                  float mass) {
    SceneObject& v = s.createObject(name, &parent);
    v.transform().setPosition(at);
    v.setActive(shown);
    v.addComponent<BoxCollider>().size = size;
    RigidBodyDef def;
    def.mass = mass;
    def.angularDamping = 0.1f;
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
    staticBox(s, "Ground", world, {0.0f, -0.5f, (kQuayZ - 350.0f) / 2.0f}, {800.0f, 1.0f, kQuayZ + 350.0f});
    staticBox(s, "Harbour Sea Floor", world, {0.0f, kSeaFloorY - 0.5f, kQuayZ + 150.0f}, {800.0f, 1.0f, 300.0f});

    const VehicleDef jeepTuning = carPresets::jeep();
    out.jeep = &body(s, "Jeep", world, {0.0f, 1.2f, 0.0f}, true, jeepTuning.chassisSize, jeepTuning.mass);
    s.createObject("Jeep Radar Point", out.jeep);  // must stay the first child
    CarController& jeepCar = car(*out.jeep, jeepTuning, "jeep");
    wheels(s, jeepCar, "Jeep");

    const VehicleDef truckTuning = carPresets::truck();
    out.truck = &body(s, "Truck", world, {-150.0f, 1.8f, -100.0f}, false, truckTuning.chassisSize, truckTuning.mass);
    wheels(s, car(*out.truck, truckTuning, "truck"), "Truck");

    // The hull root stays put; its body is the car that dives along the harbour floor.
    out.submarine = &s.createObject("Submarine", &world);
    out.submarine->transform().setPosition({0.0f, kSeaFloorY, kQuayZ + 30.0f});
    const VehicleDef hull = carPresets::submarineHull();
    out.submarineBody =
        &body(s, "Submarine Body", *out.submarine, out.submarine->transform().position() + glm::vec3(0.0f, 2.6f, 0.0f),
              true, hull.chassisSize, hull.mass);
    car(*out.submarineBody, hull, "submarine");

    // Its flight controller comes with the helicopter; until then it stands on the ground by the quay.
    out.plane = &body(s, "Helicopter", world, {60.0f, 1.3f, 100.0f}, false, {2.6f, 2.6f, 9.0f}, 2500.0f);
    out.plane->addComponent<RadarMarker>().icon = "helicopter";

    auto& follow = mainCamera.addComponent<FollowCamera>();
    follow.setTarget(jeepCar);
    return out;
}

MinimapRadar& addMinimapRadar(SceneObject& minimap) {
    auto& radar = minimap.addComponent<MinimapRadar>();
    radar.range = 150.0f;
    radar.mapRadius = 150.0f;  // half the overlay's width
    return radar;
}

}  // namespace cb::scenes
