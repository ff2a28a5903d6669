#include "scenes/gameplay_vehicles.hpp"

#include "platform/ui/image.hpp"

namespace cb::scenes {

namespace {
SceneObject& vehicle(Scene& s, const char* name, SceneObject& world, glm::vec3 at, bool shown) {
    SceneObject& v = s.createObject(name, &world);
    v.transform().setPosition(at);
    v.setActive(shown);
    return v;
}
}  // namespace

GameplayVehicles buildGameplayVehicles(Scene& s, SceneObject& world, SceneObject&) {
    GameplayVehicles out;
    s.createObject("Ground", &world);
    out.jeep = &vehicle(s, "Jeep", world, {0.0f, 0.6f, 0.0f}, true);
    s.createObject("Jeep Radar Point", out.jeep);
    out.truck = &vehicle(s, "Truck", world, {-150.0f, 0.8f, -100.0f}, false);
    out.submarine = &vehicle(s, "Submarine", world, {0.0f, -2.0f, 180.0f}, true);
    out.submarineBody = &s.createObject("Submarine Body", out.submarine);
    out.plane = &vehicle(s, "Helicopter", world, {60.0f, 20.0f, 230.0f}, false);
    return out;
}

Component* addMinimapRadar(SceneObject& minimap) { return minimap.getComponent<Image>(); }

}  // namespace cb::scenes
