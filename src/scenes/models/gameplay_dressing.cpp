/*
 * Gives a scene that already holds its game objects their visible shapes: scenery, vehicles, story
 * people and doors, goal markers and guide arrows. dressGameplay drives it all, finding objects by
 * name and adding meshes and components to them. It settles the shared environment materials
 * first, because the scenery builders draw with them, and gathers the story sets before it picks
 * out the people and doors that belong to them. Without a game manager the scenery still appears
 * in plain colours, but the goal markers and arrows are left out.
 */
#include "scenes/models/gameplay_dressing.hpp"

#include <array>
#include <string>
#include <vector>

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/target_follower.hpp"
#include "platform/ui/ui.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "scenes/level_table.hpp"
#include "scenes/models/control_looks.hpp"
#include "scenes/models/figure_model.hpp"
#include "vehicles/controller_kw3.hpp"
#include "vehicles/truck_controller.hpp"
#include "scenes/models/model_kit.hpp"
#include "scenes/models/vehicle_models.hpp"
#include "scenes/models/world_look.hpp"

namespace cb::scenes::models {

namespace {

// The prison compound around the yard where the jeep starts.
constexpr float kWallWest = -45.0f, kWallEast = 45.0f, kWallSouth = -35.0f, kWallNorth = 45.0f;
// kGateHalf is half the north gate's opening, which is centred on x = 0 and so 12 m wide.
constexpr float kWallHeight = 6.0f, kWallThick = 1.5f, kGateHalf = 6.0f;

// Borrowed pointers, owned elsewhere. environment fills every one of them, so the builders use
// them without a null test.
struct Looks {
    Material* walls;
    Material* ground;
    Material* road;
    Material* towers;
    Material* water;
    Material* barracks;
    Material* fences;
};

// The environment materials whose textures the missions swap; plain stand-ins when missing.
Looks environment(Scene& s, game::GameManager_KW3* manager) {
    std::array<Material*, 8> m{};
    for (std::size_t k = 0; k < m.size(); ++k) {
        // Both a list that is too short and an empty entry leave the slot null, and the next line
        // then fills it with a painted grey.
        if (manager && k < manager->Mission2.size()) m[k] = manager->Mission2[k].get();
        if (!m[k]) m[k] = &paint(s, "Environment " + std::to_string(k), {0.7f, 0.7f, 0.7f, 1.0f});
    }
    // Tints under the missions' textures, so the world also reads before a mission textured it.
    m[0]->color = {0.8f, 0.77f, 0.72f, 1.0f};
    // These colours go into the mission's own material objects, not copies, so whatever else draws
    // with them is tinted too.
    m[1]->color = {0.72f, 0.68f, 0.56f, 1.0f};
    m[2]->color = {0.42f, 0.42f, 0.45f, 1.0f};   // asphalt: the ground's texture, darkened
    m[3]->color = {0.7f, 0.7f, 0.74f, 1.0f};
    m[4]->color = {0.35f, 0.6f, 0.95f, 0.62f};   // water you can see the submarine through
    m[5]->color = {0.6f, 0.66f, 0.5f, 1.0f};
    m[6]->color = {0.8f, 0.82f, 0.85f, 0.7f};    // wire fences, half see-through
    // Filled by position: this order has to follow the fields of Looks, or the wrong surfaces swap
    // looks without a compile error.
    return {m[0], m[1], m[2], m[3], m[4], m[5], m[6]};
}

// Puts the whole compound on the one object `at`, with places written as world coordinates, so it
// lines up with the rest only while `at` stays unmoved and unturned.
void prison(Scene& s, SceneObject& at, const Looks& l) {
    Material& walls = *l.walls;
    Material& dark = paint(s, "Prison Windows", {0.06f, 0.07f, 0.09f, 1.0f});
    Material& roof = paint(s, "Prison Roofs", {0.35f, 0.33f, 0.32f, 1.0f});
    Material& gate = paint(s, "Prison Gate Steel", {0.3f, 0.32f, 0.35f, 1.0f});
    Material& light = paint(s, "Tower Lamps", {1.0f, 0.92f, 0.6f, 1.0f});
    const float y = kWallHeight * 0.5f;
    const float w = kWallEast - kWallWest, d = kWallNorth - kWallSouth;
    // The south wall leaves the cell wing's yard gate open.
    const float gw = kCellWing.gateWest, ge = kCellWing.gateEast;
    // Each run is centred midway between its corner and the gate's edge, and its width is the gap
    // between them. The gate's edges must lie in order between kWallWest and kWallEast, or a width
    // turns negative.
    box(at, walls, {(kWallWest + gw) * 0.5f, y, kWallSouth}, {gw - kWallWest, kWallHeight, kWallThick});
    box(at, walls, {(ge + kWallEast) * 0.5f, y, kWallSouth}, {kWallEast - ge, kWallHeight, kWallThick});
    box(at, walls, {kWallWest, y, (kWallSouth + kWallNorth) * 0.5f}, {kWallThick, kWallHeight, d});
    box(at, walls, {kWallEast, y, (kWallSouth + kWallNorth) * 0.5f}, {kWallThick, kWallHeight, d});
    // The north wall leaves the gate open.
    const float side = (w * 0.5f - kGateHalf);
    // side is 45 - 6 = 39, so this run is centred on -25.5 and reaches from -45 to -6. Taking half
    // the full width works because the compound is symmetric about x = 0.
    box(at, walls, {kWallWest + side * 0.5f, y, kWallNorth}, {side, kWallHeight, kWallThick});
    box(at, walls, {kWallEast - side * 0.5f, y, kWallNorth}, {side, kWallHeight, kWallThick});
    for (float x : {-kGateHalf - 1.0f, kGateHalf + 1.0f}) box(at, walls, {x, 4.0f, kWallNorth}, {2.2f, 8.0f, 2.2f});
    // The lintel's underside is at 8.6 - 0.6 = 8.0, just on top of the posts, and its 16.4 m width
    // reaches 0.1 m past their outer faces.
    box(at, walls, {0, 8.6f, kWallNorth}, {2.0f * kGateHalf + 4.4f, 1.2f, 2.2f});
    // Gate leaves swung open outwards.
    box(at, gate, {-kGateHalf + 0.2f, 2.5f, kWallNorth + 3.0f}, {0.3f, 5.0f, 6.0f}, {0, 12, 0});
    box(at, gate, {kGateHalf - 0.2f, 2.5f, kWallNorth + 3.0f}, {0.3f, 5.0f, 6.0f}, {0, -12, 0});
    // Watchtowers on the corners.
    for (float x : {kWallWest, kWallEast})
        for (float z : {kWallSouth, kWallNorth}) {
            // Four legs, 11 m tall, end 0.1 m inside the cabin, whose floor is at 12.2 - 1.3 =
            // 10.9, so no gap shows.
            for (float lx : {-1.6f, 1.6f})
                for (float lz : {-1.6f, 1.6f}) cylinderY(at, *l.towers, {x + lx, 5.5f, z + lz}, 0.45f, 11.0f);
            box(at, *l.towers, {x, 12.2f, z}, {4.6f, 2.6f, 4.6f});
            // Two crossed boxes make the window bands. Each is 0.1 m longer than the cabin one way
            // and shorter the other, so it shows on two opposite faces and leaves the corners as
            // wall.
            box(at, dark, {x, 12.6f, z}, {4.7f, 0.9f, 3.6f});
            box(at, dark, {x, 12.6f, z}, {3.6f, 0.9f, 4.7f});
            part(at, primitives::cone(), roof, {{x, 14.4f, z}, {6.0f, 1.8f, 6.0f}, {}});
            // The signs push the lamp towards the yard from whichever corner it is on; 2.4 m is
            // just beyond the cabin's half width of 2.3.
            ball(at, light, {x + (x < 0 ? 2.4f : -2.4f), 12.0f, z + (z < 0 ? 2.4f : -2.4f)}, glm::vec3(0.6f));
        }
    // Cell blocks either side of the yard, and the office block at its back.
    for (float x : {-30.0f, 30.0f}) {
        box(at, walls, {x, 4.5f, -3.0f}, {14.0f, 9.0f, 40.0f});
        box(at, roof, {x, 9.2f, -3.0f}, {14.6f, 0.4f, 40.6f});
        // The windows go on the side facing the yard. For the block at x = -30 that is -22.98, 2
        // cm outside its wall at -23, so the dark panes are not buried in it.
        const float face = x < 0 ? x + 7.02f : x - 7.02f;
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 9; ++k)
                box(at, dark, {face, 2.6f + 3.2f * static_cast<float>(row), -19.0f + 4.0f * static_cast<float>(k)},
                    {0.1f, 1.4f, 1.0f});
    }
    // The front of the office block is at z = -27 + 6 = -21. The windows and door below, 0.1 m
    // thick and centred on -20.95, start exactly on that face.
    box(at, walls, {0, 3.5f, -27.0f}, {26.0f, 7.0f, 12.0f});
    box(at, roof, {0, 7.2f, -27.0f}, {26.6f, 0.4f, 12.6f});
    for (int k = 0; k < 6; ++k) box(at, dark, {-10.0f + 4.0f * static_cast<float>(k), 3.8f, -20.95f}, {1.6f, 1.4f, 0.1f});
    box(at, gate, {0, 1.6f, -20.95f}, {3.0f, 3.2f, 0.1f});
}

void roads(Scene& s, SceneObject& at, const Looks& l) {
    Material& lines = paint(s, "Road Markings", {0.92f, 0.9f, 0.8f, 1.0f});
    for (const RoadStrip& r : kRoads) {
        // The slab runs from 0 to 0.04 in height whatever the strip's own y says. The markings sit
        // on top of it, from 0.04 to 0.05, so the two surfaces do not flicker.
        box(at, *l.road, {r.centre.x, 0.02f, r.centre.z}, {r.size.x, 0.04f, r.size.z});
        if (!r.lined) continue;
        // The longer side is taken as the direction of travel; a square strip counts as running
        // along z.
        const bool alongX = r.size.x > r.size.z;
        const float length = alongX ? r.size.x : r.size.z;
        // One 3 m dash every 8 m, kept clear of both ends. A 40 m road gets dashes at -16, -8, 0,
        // 8 and 16; a strip of 6 m or less gets none.
        for (float t = -length * 0.5f + 4.0f; t < length * 0.5f - 2.0f; t += 8.0f)
            box(at, lines, {r.centre.x + (alongX ? t : 0.0f), 0.045f, r.centre.z + (alongX ? 0.0f : t)},
                alongX ? glm::vec3(3.0f, 0.01f, 0.25f) : glm::vec3(0.25f, 0.01f, 3.0f));
    }
}

// Stacks thin layers so that each one shows: the dark disc lies 2 cm above the wider ring and
// leaves a 0.7 m rim, and the H lies above both. Used for the pad on the ground and for the one on
// the harbour tower.
void helipad(Scene& s, SceneObject& at, glm::vec3 centre) {
    Material& pad = paint(s, "Helipad Surface", {0.2f, 0.21f, 0.23f, 1.0f});
    Material& ring = paint(s, "Helipad Ring", {0.95f, 0.8f, 0.15f, 1.0f});
    Material& mark = paint(s, "Helipad Letter", {0.95f, 0.95f, 0.95f, 1.0f});
    part(at, primitives::cylinder(), ring, {centre + glm::vec3(0, 0.03f, 0), {15.0f, 0.06f, 15.0f}, {}});
    part(at, primitives::cylinder(), pad, {centre + glm::vec3(0, 0.05f, 0), {13.6f, 0.06f, 13.6f}, {}});
    for (float x : {-2.0f, 2.0f}) box(at, mark, centre + glm::vec3(x, 0.09f, 0), {0.8f, 0.02f, 6.0f});
    box(at, mark, centre + glm::vec3(0, 0.09f, 0), {4.0f, 0.02f, 0.8f});
}

void harbour(Scene& s, SceneObject& at, const Looks& l) {
    Material& concrete = paint(s, "Quay Concrete", {0.62f, 0.6f, 0.56f, 1.0f});
    Material& bollard = paint(s, "Quay Bollards", {0.15f, 0.15f, 0.16f, 1.0f});
    // The quay's face: its top is level with height 0 and it reaches down to -6, well below the
    // water at -0.8, so no gap shows under the edge.
    box(at, concrete, {0, -3.0f, 150.5f}, {800.0f, 6.0f, 1.0f});
    for (float x = -190.0f; x <= 190.0f; x += 20.0f) cylinderY(at, bollard, {x, 0.4f, 148.8f}, 0.5f, 0.8f);
    part(at, primitives::plane(), *l.water, {{0, -0.8f, 300.0f}, {800.0f, 1.0f, 300.0f}, {}});
    // The roof helipad out in the harbour, on its tower.
    Material& steel = paint(s, "Helipad Tower", {0.45f, 0.45f, 0.48f, 1.0f});
    // pad.y is the deck's top: 29.4 + 0.6 = 30. The legs run from -6, under the water, up to 29,
    // inside the deck. Those heights are written out below, so a change to pad.y has to be carried
    // into them.
    const glm::vec3 pad{60.0f, 30.0f, 250.0f};
    for (float x : {-6.0f, 6.0f})
        for (float z : {-6.0f, 6.0f}) cylinderY(at, steel, {pad.x + x, 11.5f, pad.z + z}, 1.4f, 35.0f);
    box(at, steel, {pad.x, 29.4f, pad.z}, {17.0f, 1.2f, 17.0f});
    helipad(s, at, pad);
}

void depotAndBarracks(Scene& s, SceneObject& at, const Looks& l) {
    Material& roof = paint(s, "Depot Roofs", {0.3f, 0.34f, 0.3f, 1.0f});
    box(at, *l.barracks, {-168.0f, 4.0f, -132.0f}, {20.0f, 8.0f, 14.0f});
    box(at, roof, {-168.0f, 8.2f, -132.0f}, {20.6f, 0.4f, 14.6f});
    // The doorway the truck closing's gang members come out of.
    box(at, paint(s, "Depot Doorway", {0.05f, 0.05f, 0.06f, 1.0f}), {-157.96f, 1.5f, -130.0f}, {0.1f, 3.0f, 7.0f});
    const std::array<glm::vec4, 4> containers = {glm::vec4{0.7f, 0.2f, 0.15f, 1}, {0.15f, 0.35f, 0.6f, 1},
                                                 {0.2f, 0.5f, 0.25f, 1}, {0.75f, 0.55f, 0.15f, 1}};
    // The first three containers stand side by side, 3 m apart. For the fourth, k % 3 is 0 again
    // and the extra 2.6 m is one container's height, so it rests on the first.
    for (int k = 0; k < 4; ++k)
        box(at, paint(s, "Container " + std::to_string(k + 1), containers[static_cast<std::size_t>(k)]),
            {-136.0f, 1.3f + (k == 3 ? 2.6f : 0.0f), -140.0f + 3.0f * static_cast<float>(k % 3)}, {12.0f, 2.6f, 2.5f});
    // Wire fence round the depot yard, open towards the road.
    const glm::vec3 c{-150.0f, 1.5f, -128.0f};
    box(at, *l.fences, c + glm::vec3(0, 0, -14.0f), {44.0f, 3.0f, 0.15f});
    box(at, *l.fences, c + glm::vec3(-22.0f, 0, 0), {0.15f, 3.0f, 28.0f});
    box(at, *l.fences, c + glm::vec3(22.0f, 0, 0), {0.15f, 3.0f, 28.0f});
    // Two 16 m runs centred 14 m either side cover -22 to -6 and 6 to 22, which leaves a 12 m way
    // in.
    for (float x : {-14.0f, 14.0f}) box(at, *l.fences, c + glm::vec3(x, 0, 14.0f), {16.0f, 3.0f, 0.15f});
    // Army huts and the checkpoint on the harbour road.
    for (int k = 0; k < 3; ++k) {
        // Huts are 10 m wide and set 14 m apart, so 4 m stays open between them. The height of 2
        // is half a hut's, which puts its floor at 0.
        const glm::vec3 hut{130.0f + 14.0f * static_cast<float>(k), 2.0f, 55.0f};
        box(at, *l.barracks, hut, {10.0f, 4.0f, 20.0f});
        box(at, roof, hut + glm::vec3(0, 2.1f, 0), {10.6f, 0.3f, 20.6f});
    }
    Material& red = paint(s, "Checkpoint Red", {0.85f, 0.15f, 0.12f, 1.0f});
    box(at, *l.barracks, {100.0f, 1.5f, 107.5f}, {3.0f, 3.0f, 3.0f});
    box(at, roof, {100.0f, 3.15f, 107.5f}, {3.6f, 0.3f, 3.6f});
    // The pole lies along z from 95.5 to 104.5 and ends 1.5 m short of the booth's wall at 106.
    box(at, red, {100.0f, 1.1f, 100.0f}, {0.25f, 0.25f, 9.0f});
}

void hills(Scene& s, SceneObject& at, const Looks& l) {
    Material& grass = paint(s, "Hills Grass", {0.42f, 0.62f, 0.3f, 1.0f});
    // Takes the texture the ground's material holds at this moment, under a greener tint of its
    // own.
    grass.mainTexture = l.ground->mainTexture;
    // Pairs of centre and size. The centres lie 10 to 14 m below height 0, so only the upper part
    // of each ball rises as a hill.
    const std::array<std::pair<glm::vec3, glm::vec3>, 4> mounds = {
        std::pair{glm::vec3{270, -10, -70}, glm::vec3{130, 44, 90}}, {glm::vec3{330, -12, 50}, glm::vec3{140, 52, 110}},
        {glm::vec3{230, -14, -170}, glm::vec3{110, 40, 90}}, {glm::vec3{-300, -14, -200}, glm::vec3{160, 46, 120}}};
    for (const auto& [c, size] : mounds) ball(at, grass, c, size);
}

// A missing vehicle costs a warning and nothing more, so the rest of the scene is still dressed.
// blob is the size of the shadow patch beneath it, across and along.
void landVehicle(Scene& s, const char* name, glm::vec2 blob, void (*model)(Scene&, SceneObject&)) {
    SceneObject* o = findNamed(s, name);
    if (!o) return log::warningf("models: no \"{}\" in the scene to dress", name);
    model(s, *o);
    o->addComponent<ShadowBlob>().size = blob;
}

// rfind from position 0 can match only at the very start, so the rest of the name is not searched.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const std::string& tail) {
    // The length test has to come first: with a tail longer than the name, the unsigned
    // subtraction would wrap round to a huge position.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// The story sets: every level's opening set and the two closing sets the vehicles start.
std::vector<SceneObject*> storySets(Scene& s, game::GameManager_KW3* manager) {
    // A set may turn up twice or sit inside another without harm, since inside only asks whether
    // some set matches.
    std::vector<SceneObject*> sets;
    if (manager)
        for (auto& h : manager->level)
            if (SceneObject* o = h.get()) sets.push_back(o);
    // The closing sets are reached through the vehicles' controllers. If a vehicle, its controller
    // or the link is absent, that set is passed over.
    if (SceneObject* jeep = findNamed(s, "Jeep"))
        if (auto* c = jeep->getComponent<game::Controller_KW3>(); c && c->Level4_End.get()) sets.push_back(c->Level4_End.get());
    if (SceneObject* truck = findNamed(s, "Truck"))
        if (auto* c = truck->getComponent<game::truckController>(); c && c->set2.get()) sets.push_back(c->set2.get());
    return sets;
}

// Climbs from the object itself up through its parents, so a set counts as inside itself. With no
// sets the answer is false.
bool inside(const SceneObject& o, const std::vector<SceneObject*>& sets) {
    for (const SceneObject* p = &o; p; p = p->parent())
        for (const SceneObject* set : sets)
            if (p == set) return true;
    return false;
}

// A story figure: a kinematic body with a capsule, named as the story names its people.
bool storyFigure(const SceneObject& o) {
    const std::string& n = o.name();
    // "Truck Prisoner" needs its own test because a prefix matches only at the start of the name.
    if (!startsWith(n, "Prisoner") && !startsWith(n, "Soldier") && !startsWith(n, "Truck Prisoner") &&
        n != "Boarding Soldier")
        return false;
    const auto* body = o.getComponent<RigidBody>();
    // The capsule is required here, and dressFigure relies on it by reading the height without a
    // null test. A figure that has a mesh of its own is left as it is.
    return o.getComponent<CapsuleCollider>() && body && body->isKinematic() && !o.getComponent<MeshRenderer>();
}

// Turns a bare capsule into a guard or a prisoner, judged by the word "Soldier" in its name. The
// name's ending then decides the pose: " Seated", " Down", or standing.
void dressFigure(Scene& s, SceneObject& o) {
    const std::string& n = o.name();
    const bool soldier = has(n, "Soldier");
    const auto* capsule = o.getComponent<CapsuleCollider>();
    // The object's origin is taken as the capsule's middle: a height of 1.9 puts the feet at
    // -0.95.
    const float feet = -capsule->height * 0.5f;  // the capsule stands on the ground
    figureModel(s, o, soldier ? glm::vec4{0.28f, 0.36f, 0.2f, 1.0f} : glm::vec4{0.95f, 0.45f, 0.1f, 1.0f}, feet);
    if (soldier) {  // cap and belt, so a guard reads as one from afar
        Material& cap = paint(s, n + " Cap", {0.16f, 0.2f, 0.12f, 1.0f});
        part(o, primitives::cylinder(), cap, {{0, feet + 1.97f, 0}, {0.32f, 0.1f, 0.32f}, {}});
        box(o, cap, {0, feet + 0.98f, 0}, {0.45f, 0.08f, 0.45f});
    }
    // Reaches the limbs by the names figureModel gave them, so it has to run after figureModel,
    // and a limb renamed there must be renamed here.
    auto pose = [&](const char* limb, glm::vec3 euler) { childNamed(s, o, limb, {}).transform().setLocalEulerAngles(euler); };
    if (endsWith(n, " Seated")) {
        // Legs forward on a bench: the seated figures stand 0.3 m lower than the walking ones.
        if (auto* swing = o.getComponent<LimbSwing>()) swing->setEnabled(false);  // it would stand them up
        // Minus 85 degrees about x turns a hanging leg forward along +Z, the way the shoes point,
        // nearly level.
        pose("Left Leg", {-85, 0, 0});
        pose("Right Leg", {-85, 0, 0});
        Material& wood = paint(s, n + " Bench", {0.45f, 0.32f, 0.2f, 1.0f});
        box(o, wood, {0, feet + 0.6f - 0.3f, -0.05f}, {0.9f, 0.55f, 0.6f});
    } else if (endsWith(n, " Down")) {
        o.transform().setLocalEulerAngles({-90, 0, 0});  // flat on his back
    }
}

// A door, gate or barrier of the story: a panel from its hinge, so the hinge's swing shows.
void dressDoor(Scene& s, SceneObject& o) {
    const std::string& n = o.name();
    // Panels and posts are measured down from the hinge by this height, so they reach the ground
    // at height 0 wherever the hinge is. The value is read once, so the door must already be in
    // place.
    const float hingeY = o.transform().position().y;
    if (has(n, "Barrier")) {
        Material& red = paint(s, n + " Paint", {0.9f, 0.15f, 0.12f, 1.0f});
        Material& white = paint(s, n + " Stripes", {0.95f, 0.95f, 0.95f, 1.0f});
        // The arm starts at the hinge and runs 6 m along +X. The stripes are 2 cm thicker than the
        // arm, so they show on all its long sides.
        box(o, red, {3.0f, 0, 0}, {6.0f, 0.2f, 0.2f});
        for (float x : {1.0f, 3.0f, 5.0f}) box(o, white, {x, 0, 0}, {0.6f, 0.22f, 0.22f});
        // The post's centre is halfway down to the ground. For a hinge at 1.0 it is 1.2 m tall and
        // reaches from -0.1 to 1.1, a little into the ground and past the arm's middle.
        cylinderY(o, white, {-0.3f, -hingeY * 0.5f, 0}, 0.3f, hingeY + 0.2f);
        return;
    }
    // Names with "Door" or "Pen " but without "Gate" get the smaller, brown panel.
    const bool gate = has(n, "Gate");
    const float width = gate ? 4.0f : 1.6f, height = gate ? 3.2f : 2.4f;
    Material& steel = paint(s, n + " Steel", gate ? glm::vec4{0.3f, 0.32f, 0.35f, 1.0f} : glm::vec4{0.42f, 0.3f, 0.2f, 1.0f});
    // Half the width sideways puts the panel's edge on the hinge. For a door 2.4 m high with its
    // hinge at 1.2, the vertical offset is 0 and the bottom edge meets the ground.
    box(o, steel, {width * 0.5f, height * 0.5f - hingeY, 0}, {width, height, 0.15f});
    if (gate)
        for (int k = 1; k < 5; ++k) box(o, steel, {width * 0.2f * static_cast<float>(k), height * 0.5f - hingeY, 0}, {0.12f, height, 0.3f});
}

}  // namespace

// Meant to run once per scene, after the objects and the manager's lists are in place: it adds
// components without checking for earlier ones in most steps, so a second run would double them.
void dressGameplay(Scene& s) {
    SceneObject* managerObject = findNamed(s, "Game Manager");
    auto* manager = managerObject ? managerObject->getComponent<game::GameManager_KW3>() : nullptr;
    const Looks looks = environment(s, manager);

    // Sun, sky and the day or night of the mission.
    SceneObject& sky = s.createObject("Sky And Sun");
    sky.transform().setEulerAngles({48.0f, -35.0f, 0.0f});
    sky.addComponent<DirectionalLight>();
    sky.addComponent<SkyLook>();
    // Slot 7 holds the sky, so the list needs at least eight entries before it can be read.
    if (manager && manager->Mission2.size() > 7) sky.addComponent<ModeLook>().sky = manager->Mission2[7];

    SceneObject* world = findNamed(s, "World");
    SceneObject& root = world ? *world : s.createObject("World");
    auto scenery = [&](const char* name) -> SceneObject& {
        // A group already in the scene is used where it stands; a missing one is made under the
        // world's root, so the builders have an object to draw on either way.
        SceneObject* o = findNamed(s, name);
        return o ? *o : s.createObject(name, &root);
    };

    if (SceneObject* ground = findNamed(s, "Ground")) {
        const auto* c = ground->getComponent<BoxCollider>();
        // The mesh takes the collider's size, so what is seen matches what is driven on. The fixed
        // size serves only a ground without a box collider.
        box(*ground, *looks.ground, {0, 0, 0}, c ? c->size : glm::vec3(800, 1, 500));
        Material& lines = paint(s, "Ground Grid", {0.1f, 0.1f, 0.08f, 0.18f});
        const glm::vec3 size = c ? c->size : glm::vec3(800, 1, 500);
        // The grid is 80 cells of 10 m, 800 m square, then scaled to the ground: a depth of 500
        // gives 0.625, so cells become 6.25 m deep. It floats 6 mm above the top to avoid flicker
        // and stays under the road slabs.
        part(*ground, primitives::grid(80, 10.0f, 0.12f), lines,
             {{0, size.y * 0.5f + 0.006f, 0}, {size.x / 800.0f, 1.0f, size.z / 800.0f}, {}});
    }
    if (SceneObject* floor = findNamed(s, "Harbour Sea Floor")) {
        const auto* c = floor->getComponent<BoxCollider>();
        box(*floor, paint(s, "Sea Sand", {0.55f, 0.5f, 0.36f, 1.0f}), {0, 0, 0}, c ? c->size : glm::vec3(800, 1, 300));
    }
    // The scenery stands still: its shadows are baked once on the yard's ground.
    for (const char* name : {"Prison Walls Scenery", "Road Asphalt Scenery", "Harbour Water Scenery", "Yard Ground Scenery",
                             "Army Barracks Scenery", "Fences Scenery"})
        scenery(name).addComponent<StaticShadows>();
    prison(s, scenery("Prison Walls Scenery"), looks);
    roads(s, scenery("Road Asphalt Scenery"), looks);
    harbour(s, scenery("Harbour Water Scenery"), looks);
    helipad(s, scenery("Yard Ground Scenery"), {60.0f, 0.0f, 100.0f});
    depotAndBarracks(s, scenery("Army Barracks Scenery"), looks);
    // The hills hang on the fence group, while the depot's wire fences are built on the barracks
    // group above.
    hills(s, scenery("Fences Scenery"), looks);

    landVehicle(s, "Jeep", {2.0f, 4.2f}, jeepModel);
    landVehicle(s, "Truck", {2.7f, 7.4f}, truckModel);
    landVehicle(s, "Submarine Body", {3.0f, 10.0f}, submarineModel);
    // Kept in a variable because the parked helicopter below gets the same shadow, so the swap
    // between the two does not show.
    const glm::vec2 helicopterBlob{3.0f, 9.0f};
    landVehicle(s, "Helicopter", helicopterBlob, helicopterModel);

    // The story's people and doors, shown or hidden (seated and downed figures wait hidden).
    const std::vector<SceneObject*> sets = storySets(s, manager);
    // Gathered first and dressed afterwards, because dressing makes child objects in this same
    // scene, and the object list must not grow while it is being walked.
    std::vector<SceneObject*> figures, doors;
    for (auto& o : s.objects()) {
        if (o->markedForDestroy()) continue;
        const std::string& n = o->name();
        // The boarding soldier counts even outside the sets. A door has to be inside one, and also
        // needs an animation or a name ending in Open or Closed, so that a mere grouping object
        // with "Gate" in its name gets no panel.
        if (storyFigure(*o) && (inside(*o, sets) || n == "Boarding Soldier")) figures.push_back(o.get());
        else if (inside(*o, sets) && !o->getComponent<MeshRenderer>() && !o->getComponent<Camera>() &&
                 (has(n, "Door") || has(n, "Gate") || has(n, "Barrier") || has(n, "Pen ")) &&
                 (o->getComponent<AnimationController>() || endsWith(n, "Open") || endsWith(n, "Closed")))
            doors.push_back(o.get());
    }
    for (SceneObject* o : figures) dressFigure(s, *o);
    for (SceneObject* o : doors) dressDoor(s, *o);
    // Stand-ins the story sets place where a vehicle of theirs waits.
    for (const char* name : {"Depot Truck", "Army Truck 1", "Army Truck 2"})
        if (SceneObject* o = findNamed(s, name); o && inside(*o, sets)) {
            SceneObject& body = childNamed(s, *o, std::string(name) + " Body", {0.0f, 1.0f, 0.0f});  // wheels on the ground
            // A stand-in has no car to place its wheels: they stand where the truck's would.
            const glm::vec3 w = carPresets::truck().wheelOffset;
            // Signs for each corner, multiplied by the truck's wheel offset: {-1, 1} gives -x and
            // +z, the front left.
            const std::array<std::pair<const char*, glm::vec2>, 4> sides = {
                {{"Front Left", {-1, 1}}, {"Front Right", {1, 1}}, {"Rear Left", {-1, -1}}, {"Rear Right", {1, -1}}}};
            for (const auto& [side, at] : sides)
                childNamed(s, body, std::string("Truck Wheel ") + side, {at.x * w.x, w.y, at.y * w.z});
            truckModel(s, body);
        }
    // The rooftop's parked helicopter stands where the real one waits hidden, in its pose, until the
    // hand-over swaps them: the same model, rotors at rest (no spinner turns them).
    if (SceneObject* o = findNamed(s, "Parked Helicopter"); o && inside(*o, sets)) {
        // Called directly, not through landVehicle, so a scene without this helicopter gives no
        // warning.
        helicopterModel(s, *o);
        o->addComponent<ShadowBlob>().size = helicopterBlob;
    }

    // Goal markers at the guide's targets, shown while the guide points there and the clock runs.
    Material& goal = paint(s, "Goal Marker", {1.0f, 0.85f, 0.15f, 0.35f});
    Material& beam = paint(s, "Goal Beam", {1.0f, 0.9f, 0.3f, 0.18f});
    if (manager)
        for (std::size_t k = 0; k < manager->Target.size(); ++k) {
            // An empty target is skipped but keeps its number, so marker.target still matches the
            // place in the manager's list.
            Transform* t = manager->Target[k].get();
            if (!t) continue;
            SceneObject& o = t->object();
            cylinderY(o, goal, {0, 1.0f, 0}, 10.0f, 2.0f);
            // Centred at half its height of 40 m, the beam rises from the target's own height,
            // like the 2 m disc around its foot.
            cylinderY(o, beam, {0, 20.0f, 0}, 1.5f, 40.0f);
            auto& marker = o.addComponent<GoalMarker>();
            marker.manager = manager;
            marker.target = static_cast<int>(k);
        }
    // Guide arrows: a shaft and a head along +Z, which the manager turns towards the target,
    // riding above the vehicle each one guides (jeep, submarine, truck, helicopter).
    Material& arrow = paint(s, "Guide Arrow", {0.25f, 1.0f, 0.35f, 1.0f});
    const std::array<std::pair<const char*, float>, 4> riders = {
        std::pair{"Jeep", 3.0f}, {"Submarine Body", 4.5f}, {"Truck", 4.0f}, {"Helicopter", 4.0f}};
    if (manager)
        for (std::size_t k = 0; k < manager->Arrow.size(); ++k)
            if (SceneObject* o = manager->Arrow[k].get()) {
                box(*o, arrow, {0, 0, -0.4f}, {0.4f, 0.15f, 1.6f});
                // Turned 90 degrees about x, the cone points along +Z: its 0.9 becomes the head's
                // length and its 0.3 the thickness, which gives a flat arrowhead.
                part(*o, primitives::cone(), arrow, {{0, 0, 0.75f}, {1.1f, 0.9f, 0.3f}, {90, 0, 0}});
                // Arrows and riders are paired by position, so the order of riders must follow the
                // manager's list. An arrow past the fourth still gets its shape but follows no
                // vehicle.
                SceneObject* vehicle = k < riders.size() ? findNamed(s, riders[k].first) : nullptr;
                // A follower that is already there keeps its own target and offset.
                if (vehicle && !o->getComponent<TargetFollower>()) {
                    auto& ride = o->addComponent<TargetFollower>();
                    ride.target = &vehicle->transform();
                    ride.offset = {0.0f, riders[k].second, 0.0f};
                }
            }
    dressControls(s);
}

}  // namespace cb::scenes::models
