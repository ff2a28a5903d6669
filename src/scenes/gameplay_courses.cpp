#include "scenes/gameplay_courses.hpp"

#include <array>
#include <cmath>
#include <string>

#include "platform/packages/waypoint_mover.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "scenes/level_table.hpp"
#include "scenes/models/course_models.hpp"
#include "scenes/models/model_kit.hpp"
#include "vehicles/fall_recovery.hpp"

namespace cb::scenes {

namespace {

SceneObject& solid(Scene& s, SceneObject& parent, const std::string& name, glm::vec3 centre, glm::vec3 size) {
    SceneObject& o = s.createObject(name, &parent);
    o.transform().setPosition(centre);
    o.addComponent<BoxCollider>().size = size;
    return o;
}

// A ramp's slab, exactly as the level table says it: a thick box tipped up along the way and
// sunk so that its top runs from the foot to the lip. Below the ground it is buried, so above it
// reads as a wedge. Square roots only (no sine), so every build places it to the last bit.
SceneObject& ramp(Scene& s, SceneObject& parent, const Ramp& r, float thickness) {
    const float slab = std::sqrt(r.length * r.length + r.rise * r.rise);
    const float cosine = r.length / slab;
    // Tipped nose-up about x, then turned to its heading (a multiple of 90 degrees).
    const glm::quat tip(std::sqrt((1.0f + cosine) * 0.5f), -std::sqrt((1.0f - cosine) * 0.5f), 0.0f, 0.0f);
    const int quarter = static_cast<int>(std::lround(r.heading / 90.0f)) & 3;
    const float h = std::sqrt(0.5f);
    const glm::quat turns[4] = {{1, 0, 0, 0}, {h, 0, h, 0}, {0, 0, 1, 0}, {h, 0, -h, 0}};
    const glm::vec3 ways[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    const glm::quat q = turns[quarter] * tip;
    const glm::vec3 topMiddle = r.foot + ways[quarter] * (r.length * 0.5f) + glm::vec3(0, r.rise * 0.5f, 0);
    SceneObject& o = s.createObject(r.name, &parent);
    o.transform().setRotation(q);
    o.transform().setPosition(topMiddle - q * glm::vec3(0, thickness * 0.5f, 0));
    o.addComponent<BoxCollider>().size = {r.width, thickness, slab};
    models::rampModel(s, o, slab, r.width, thickness);
    return o;
}

// The wing the level 2 and 7 prisoner walks out of: outer walls and a roof, a concrete floor, two
// cells with barred fronts off the day room, and a bench by the yard gate. Solid walls, so a car
// that comes in through the gate meets them; the story's figures walk through the open parts.
void cellWing(Scene& s, SceneObject& world, const CellWing& w) {
    Material& walls = models::paint(s, "Cell Wing Walls", {0.74f, 0.71f, 0.66f, 1.0f});
    Material& inner = models::paint(s, "Cell Wing Partitions", {0.62f, 0.64f, 0.6f, 1.0f});
    Material& floor = models::paint(s, "Cell Wing Floor", {0.5f, 0.5f, 0.48f, 1.0f});
    Material& roof = models::paint(s, "Cell Wing Roof", {0.35f, 0.33f, 0.32f, 1.0f});
    Material& bars = models::paint(s, "Cell Bars", {0.2f, 0.21f, 0.24f, 1.0f});
    Material& wood = models::paint(s, "Cell Wing Benches", {0.45f, 0.32f, 0.2f, 1.0f});
    SceneObject& o = s.createObject("Cell Wing", &world);
    const float north = -34.25f;  // the compound wall's outside face
    const float cx = (w.west + w.east) * 0.5f, cz = (w.south + north) * 0.5f;
    const float width = w.east - w.west, depth = north - w.south, t = 0.5f, hy = w.height * 0.5f;
    auto wall = [&](const char* name, Material& m, glm::vec3 at, glm::vec3 size) {
        models::box(solid(s, o, name, at, size), m, {0, 0, 0}, size);
    };
    wall("Cell Wing West Wall", walls, {w.west, hy, cz}, {t, w.height, depth});
    wall("Cell Wing East Wall", walls, {w.east, hy, cz}, {t, w.height, depth});
    wall("Cell Wing South Wall", walls, {cx, hy, w.south}, {width + t, w.height, t});
    models::box(o, roof, {cx, w.height + 0.15f, cz}, {width + 1.0f, 0.3f, depth + 0.5f});
    // Small high windows outside, as on the cell blocks.
    Material& dark = models::paint(s, "Cell Wing Windows", {0.06f, 0.07f, 0.09f, 1.0f});
    for (float x = w.west + 2.0f; x < w.east - 1.0f; x += 4.0f) models::box(o, dark, {x, 4.6f, w.south - 0.27f}, {1.0f, 1.4f, 0.05f});
    for (float z = w.south + 3.0f; z < north - 1.0f; z += 4.0f)
        for (float x : {w.west - 0.27f, w.east + 0.27f}) models::box(o, dark, {x, 4.6f, z}, {0.05f, 1.4f, 1.0f});
    models::box(o, floor, {cx, 0.03f, cz}, {width, 0.06f, depth});

    // Two cells behind the barred front: the prisoner's (its door gone, x 29 to 31) and his
    // cellmate's, whose door (hinged at x 32) the story swings; 3 m partitions.
    const float front = w.cellsFront, back = -53.0f, inside = w.south + t * 0.5f;
    const float ph = 3.0f;
    wall("Cell Wall West", inner, {26.0f, ph * 0.5f, (front + back) * 0.5f}, {0.3f, ph, front - back});
    wall("Cell Wall Back", inner, {29.0f, ph * 0.5f, back}, {6.0f, ph, 0.3f});
    wall("Cell Wall Between", inner, {32.0f, ph * 0.5f, (front + inside) * 0.5f}, {0.3f, ph, front - inside});
    wall("Cell Wall East", inner, {38.0f, ph * 0.5f, (front + inside) * 0.5f}, {0.3f, ph, front - inside});
    for (const auto& [from, to] : std::array<std::pair<float, float>, 3>{{{26.0f, 29.0f}, {31.0f, 32.0f}, {33.6f, 38.0f}}}) {
        SceneObject& run = solid(s, o, "Cell Bars", {(from + to) * 0.5f, ph * 0.5f, front}, {to - from, ph, 0.12f});
        models::box(run, bars, {0, ph * 0.5f - 0.08f, 0}, {to - from, 0.16f, 0.14f});
        for (float x = from + 0.2f; x < to; x += 0.4f)
            models::box(run, bars, {x - (from + to) * 0.5f, 0, 0}, {0.07f, ph, 0.07f});
    }
    models::box(o, wood, {27.2f, 0.25f, -51.5f}, {1.8f, 0.5f, 0.9f});  // the prisoner's empty bunk
    models::box(o, wood, {21.0f, 0.22f, -38.5f}, {0.6f, 0.45f, 2.2f});  // the bench by the yard gate
}

// Along every edge of the land a car can reach: walls at the outer edges and a lower one on the
// quay, each standing wholly on the ground inside the edge.
void mapEdges(Scene& s, SceneObject& world) {
    const MapBounds& m = kMap;
    SceneObject& edges = s.createObject("Map Edges", &world);
    const float t = m.barrier, width = m.east - m.west, depth = m.quay - m.south;
    const float midX = (m.west + m.east) * 0.5f, midZ = (m.south + m.quay) * 0.5f;
    struct Edge {
        const char* name;
        glm::vec3 centre, size;
    };
    const float h = m.edgeHeight, q = m.quayHeight;
    const std::array<Edge, 4> walls = {{
        {"Map Edge West", {m.west + t * 0.5f, h * 0.5f, midZ}, {t, h, depth}},
        {"Map Edge East", {m.east - t * 0.5f, h * 0.5f, midZ}, {t, h, depth}},
        {"Map Edge South", {midX, h * 0.5f, m.south + t * 0.5f}, {width - 2.0f * t, h, t}},
        {"Quay Barrier", {midX, q * 0.5f, m.quay - t * 0.5f}, {width - 2.0f * t, q, t}},
    }};
    for (const Edge& e : walls) models::mapEdgeModel(s, solid(s, edges, e.name, e.centre, e.size), e.size);
}

struct Patrol {
    const char* name;
    std::vector<glm::vec3> path;
    float speed;
};

}  // namespace

void buildLevelCourses(Scene& s, SceneObject& world, game::GameManager_KW3& manager) {
    // The compound the dressing draws: walls from x -45 to 45 and z -35 to 45, the gate 12 wide
    // in the north wall, cell blocks either side of the yard. Solid, so the only way out is the gate
    // (the south wall's yard gate leads into the cell wing only).
    SceneObject& compound = s.createObject("Prison Compound Solids", &world);
    // The south wall leaves the cell wing's yard gate open.
    const CellWing& wing = kCellWing;
    solid(s, compound, "South Wall West", {(-45.75f + wing.gateWest) * 0.5f, 3, -35}, {wing.gateWest + 45.75f, 6, 1.5f});
    solid(s, compound, "South Wall East", {(wing.gateEast + 45.75f) * 0.5f, 3, -35}, {45.75f - wing.gateEast, 6, 1.5f});
    solid(s, compound, "West Wall", {-45, 3, 5}, {1.5f, 6, 81.5f});
    solid(s, compound, "East Wall", {45, 3, 5}, {1.5f, 6, 81.5f});
    solid(s, compound, "North Wall West", {-25.5f, 3, 45}, {39, 6, 1.5f});
    solid(s, compound, "North Wall East", {25.5f, 3, 45}, {39, 6, 1.5f});
    solid(s, compound, "West Cell Block", {-30, 4.5f, -3}, {14, 9, 40});
    solid(s, compound, "East Cell Block", {30, 4.5f, -3}, {14, 9, 40});

    cellWing(s, world, wing);

    // The army's checkpoint on the road to the hills: barriers from either side leave one lane,
    // 6 m wide, on the road's line.
    Material& concrete = models::paint(s, "Roadblock Concrete", {0.7f, 0.68f, 0.62f, 1.0f});
    Material& stripes = models::paint(s, "Roadblock Stripes", {0.85f, 0.15f, 0.12f, 1.0f});
    const std::array<std::pair<const char*, glm::vec3>, 2> barriers = {
        {{"Army Barrier West", {169.5f, 0.8f, -95.0f}}, {"Army Barrier East", {190.5f, 0.8f, -95.0f}}}};
    for (const auto& [name, at] : barriers) {
        SceneObject& block = solid(s, world, name, at, {15, 1.6f, 1.2f});
        models::box(block, concrete, {0, 0, 0}, {15, 1.6f, 1.2f});
        for (float x = -6.0f; x <= 6.0f; x += 3.0f) models::box(block, stripes, {x, 0.2f, -0.61f}, {1.2f, 0.8f, 0.02f});
    }

    // The harbour's anti-submarine nets across the way out, with one gap 10 m wide.
    Material& net = models::paint(s, "Harbour Net", {0.25f, 0.3f, 0.28f, 0.75f});
    Material& buoys = models::paint(s, "Net Buoys", {0.95f, 0.45f, 0.1f, 1.0f});
    for (const auto& [name, x] : std::array<std::pair<const char*, float>, 2>{{{"Harbour Net West", -27.0f},
                                                                                  {"Harbour Net East", 27.0f}}}) {
        SceneObject& barrier = solid(s, world, name, {x, -3.5f, 198}, {44, 6, 0.6f});
        models::box(barrier, net, {0, 0, 0}, {44, 6, 0.3f});
        for (float bx = -20.0f; bx <= 20.0f; bx += 5.0f) models::ball(barrier, buoys, {bx, 2.9f, 0}, glm::vec3(0.9f));
    }

    // Ramps on the long straights, for a jump on the way.
    SceneObject& ramps = s.createObject("Ramps", &world);
    for (const Ramp& r : kRamps) ramp(s, ramps, r, 3.0f);

    // The gang's hideout behind the hills' goal: the house and its yard's walls are solid; the
    // gate's opening is left for the closing story's walkers.
    const Hideout& h = kHideoutHouse;
    SceneObject& hideout = s.createObject("Hideout", &world);
    const float wallY = 1.1f;
    solid(s, hideout, "Hideout House", h.house + glm::vec3(0, h.houseSize.y * 0.5f, 0), h.houseSize);
    solid(s, hideout, "Hideout Wall Front West", {(h.yardWest + h.gapWest) * 0.5f, wallY, h.yardSouth}, {h.gapWest - h.yardWest, 2.2f, 0.5f});
    solid(s, hideout, "Hideout Wall Front East", {(h.gapEast + h.yardEast) * 0.5f, wallY, h.yardSouth}, {h.yardEast - h.gapEast, 2.2f, 0.5f});
    solid(s, hideout, "Hideout Wall Back", {(h.yardWest + h.yardEast) * 0.5f, wallY, h.yardNorth}, {h.yardEast - h.yardWest, 2.2f, 0.5f});
    for (const auto& [name, x] : std::array<std::pair<const char*, float>, 2>{{{"Hideout Wall West", h.yardWest},
                                                                                  {"Hideout Wall East", h.yardEast}}})
        solid(s, hideout, name, {x, wallY, (h.yardSouth + h.yardNorth) * 0.5f}, {0.5f, 2.2f, h.yardNorth - h.yardSouth});
    models::hideoutModel(s, hideout, h);

    // Guards' cars on their rounds, kept off the levels' racing lines: they block what they hit.
    Material& paint = models::paint(s, "Guard Car Paint", {0.12f, 0.16f, 0.3f, 1.0f});
    Material& lamp = models::paint(s, "Guard Car Lamp", {0.2f, 0.45f, 1.0f, 1.0f});
    const std::array<Patrol, 4> patrols = {{
        {"Guard Car South Wall", {{-60, 1, -64}, {60, 1, -64}}, 8.0f},  // behind the cell wing
        {"Guard Car Harbour Road West", {{-205, 1, 102}, {-95, 1, 102}}, 10.0f},
        {"Guard Car Depot Road", {{-146, 1, 10}, {-146, 1, 90}}, 7.0f},
        {"Guard Car Harbour Road East", {{155, 1, 98}, {210, 1, 98}}, 9.0f},
    }};
    SceneObject& guards = s.createObject("Guard Patrols", &world);
    for (const Patrol& p : patrols) {
        SceneObject& car = s.createObject(p.name, &guards);
        car.transform().setPosition(p.path.front());
        car.addComponent<BoxCollider>().size = {2.0f, 1.6f, 4.5f};
        RigidBodyDef def;
        def.isKinematic = true;
        car.addComponent<RigidBody>(def);
        auto& mover = car.addComponent<WaypointMover>();
        mover.points = p.path;
        mover.loop = true;
        mover.speed = p.speed;
        models::box(car, paint, {0, 0, 0}, {2.0f, 1.2f, 4.5f});
        models::box(car, paint, {0, 0.9f, -0.4f}, {1.8f, 0.7f, 2.2f});
        models::box(car, lamp, {0, 1.35f, -0.4f}, {0.8f, 0.2f, 0.3f});
    }

    mapEdges(s, world);
    // Whatever still leaves the world comes back: the jeep and the truck to the start of the level
    // being played (when it is theirs), every other body to where it was made.
    auto startsOf = [](const SceneObject& car, LevelVehicle kind) {
        std::vector<glm::vec3> out;
        for (int n = 1; n <= 10; ++n) out.push_back(level(n).vehicle == kind ? level(n).start : car.transform().position());
        return out;
    };
    for (auto& o : s.objects()) {
        if (o->markedForDestroy() || !o->getComponent<RigidBody>()) continue;
        auto& back = o->addComponent<game::FallRecovery>();
        back.floorHeight = kMap.lost;
        if (o.get() == manager.jeep.get()) back.levelStarts = startsOf(*o, LevelVehicle::Jeep);
        if (o.get() == manager.truck.get()) back.levelStarts = startsOf(*o, LevelVehicle::Truck);
    }
}

}  // namespace cb::scenes
