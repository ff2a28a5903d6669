/*
 * Builds four vehicles out of boxes, cylinders, balls and a capsule, with +Z as the front and +Y
 * up. Each builder makes its materials first and then adds parts at fixed offsets from the
 * object's origin. Parts that move by themselves go on child objects: the two cars look up
 * existing wheel children by name, while the helicopter finds or makes its rotor children. Parts
 * overlap or stand slightly proud of each other on purpose, so a changed size or offset usually
 * needs its neighbours checked too.
 */
#include "scenes/models/vehicle_models.hpp"

#include <array>
#include <cmath>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "scenes/models/model_kit.hpp"

namespace cb::scenes::models {

namespace {

const glm::vec4 kTyre{0.08f, 0.08f, 0.08f, 1.0f};
const glm::vec4 kRim{0.7f, 0.7f, 0.68f, 1.0f};
// The only colour of this group with an alpha below one; the others are opaque.
const glm::vec4 kGlass{0.35f, 0.55f, 0.7f, 0.55f};
const glm::vec4 kDark{0.12f, 0.12f, 0.13f, 1.0f};
const glm::vec4 kLamp{1.0f, 0.95f, 0.75f, 1.0f};

// A tyre with a rim and a bar across it, so a turning wheel is seen to turn.
void wheel(Scene& s, SceneObject& w, float radius, float width) {
    Material& tyre = paint(s, w.name() + " Tyre", kTyre);
    Material& rim = paint(s, w.name() + " Rim", kRim);
    cylinderX(w, tyre, {0, 0, 0}, radius * 2.0f, width);
    // The rim is smaller across but 0.04 wider than the tyre, so it shows 0.02 beyond each face.
    // For a radius of 0.45 it is 0.495 across inside a 0.9 tyre.
    cylinderX(w, rim, {0, 0, 0}, radius * 1.1f, width + 0.04f);
    // 0.01 further out than the rim on each side, so the dark bar stays visible across it.
    box(w, tyre, {0, 0, 0}, {width + 0.06f, radius * 1.0f, radius * 0.22f});
}

// Dresses the four wheels of a car. Names are put together as in "Jeep Wheel Front Left" and must
// match exactly; a missing wheel costs one warning and the others are still dressed.
void wheels(Scene& s, SceneObject& car, const std::string& prefix, float radius, float width) {
    for (const char* side : {"Front Left", "Front Right", "Rear Left", "Rear Right"}) {
        SceneObject* w = nullptr;
        // The search does not stop at a match, so with duplicate names the last child is the one
        // dressed.
        for (Transform* c : car.transform().children())
            if (c->object().name() == prefix + " Wheel " + side) w = &c->object();
        if (w)
            wheel(s, *w, radius, width);
        else
            log::warningf("models: {} has no wheel named \"{} Wheel {}\"", car.describe(), prefix, side);
    }
}

}  // namespace

void jeepModel(Scene& s, SceneObject& jeep) {
    Material& olive = paint(s, "Jeep Paint", {0.34f, 0.42f, 0.2f, 1.0f});
    Material& dark = paint(s, "Jeep Trim", kDark);
    Material& glass = paint(s, "Jeep Glass", kGlass);
    Material& seat = paint(s, "Jeep Seats", {0.3f, 0.18f, 0.1f, 1.0f});
    Material& lamp = paint(s, "Jeep Lamps", kLamp);
    box(jeep, olive, {0, 0.0f, 0}, {1.7f, 0.55f, 3.9f});
    box(jeep, olive, {0, 0.36f, 1.25f}, {1.6f, 0.2f, 1.4f});
    // The body's front face is at z 1.95 (half of 3.9). This panel spans 1.94 to 2.00, so it is
    // rooted in the body and shows in front of it.
    box(jeep, dark, {0, 0.12f, 1.97f}, {1.3f, 0.42f, 0.06f});
    for (float x : {-0.55f, 0.55f}) ball(jeep, lamp, {x, 0.22f, 1.98f}, glm::vec3(0.22f));
    for (float x : {-0.86f, 0.86f})
        for (float z : {-1.35f, 1.35f}) box(jeep, olive, {x, 0.32f, z}, {0.36f, 0.1f, 1.05f});
    box(jeep, dark, {0, 1.22f, 0.45f}, {1.6f, 0.08f, 0.08f});
    for (float x : {-0.77f, 0.77f}) box(jeep, dark, {x, 0.85f, 0.45f}, {0.07f, 0.75f, 0.07f});
    // Fits the frame made just before: the posts' inner edges are at x 0.735 and the glass ends at
    // 0.73, while its top at y 1.19 tucks into the bar, whose underside is at 1.18.
    box(jeep, glass, {0, 0.86f, 0.45f}, {1.46f, 0.66f, 0.03f});
    for (float x : {-0.4f, 0.4f}) {
        box(jeep, seat, {x, 0.42f, -0.2f}, {0.5f, 0.3f, 0.5f});
        box(jeep, seat, {x, 0.75f, -0.45f}, {0.5f, 0.6f, 0.12f});
    }
    box(jeep, seat, {0, 0.42f, -1.2f}, {1.3f, 0.3f, 0.5f});
    for (float x : {-0.76f, 0.76f}) cylinderY(jeep, dark, {x, 0.75f, -0.85f}, 0.08f, 0.95f);
    // Joins the two posts: its ends at x 0.76 lie on their axes, and its height of 1.22 is just
    // under their tops at 1.225.
    cylinderX(jeep, dark, {0, 1.22f, -0.85f}, 0.08f, 1.52f);
    // Hangs behind the body: its near face is at z -1.955 and the body ends at -1.95.
    cylinderZ(jeep, paint(s, "Jeep Spare Tyre", kTyre), {0, 0.4f, -2.08f}, 0.82f, 0.25f);
    wheels(s, jeep, "Jeep", 0.45f, 0.34f);
}

void truckModel(Scene& s, SceneObject& truck) {
    Material& cab = paint(s, "Truck Cab Paint", {0.16f, 0.26f, 0.52f, 1.0f});
    Material& cargo = paint(s, "Truck Cargo Box", {0.78f, 0.78f, 0.74f, 1.0f});
    Material& dark = paint(s, "Truck Trim", kDark);
    Material& glass = paint(s, "Truck Glass", kGlass);
    Material& stripe = paint(s, "Truck Stripe", {0.95f, 0.55f, 0.1f, 1.0f});
    Material& lamp = paint(s, "Truck Lamps", kLamp);
    box(truck, dark, {0, -0.35f, 0}, {2.0f, 0.3f, 6.8f});
    box(truck, cab, {0, 0.45f, 2.6f}, {2.4f, 1.9f, 1.6f});
    box(truck, cab, {0, -0.05f, 3.25f}, {2.4f, 0.9f, 0.5f});
    // Stands 0.03 out of the cab's front face at z 3.4, and starts at y 0.525, above the nose that
    // ends at 0.4.
    box(truck, glass, {0, 0.9f, 3.41f}, {2.1f, 0.75f, 0.04f});
    for (float x : {-1.21f, 1.21f}) box(truck, glass, {x, 0.9f, 2.75f}, {0.04f, 0.6f, 0.9f});
    box(truck, dark, {0, -0.38f, 3.5f}, {2.4f, 0.3f, 0.2f});
    for (float x : {-0.85f, 0.85f}) ball(truck, lamp, {x, 0.05f, 3.5f}, glm::vec3(0.3f));
    box(truck, stripe, {0, 1.47f, 2.6f}, {1.2f, 0.14f, 0.3f});
    // Runs from z -3.45 to 1.55, which leaves a gap of 0.25 to the back of the cab at 1.8.
    box(truck, cargo, {0, 0.8f, -0.95f}, {2.5f, 2.4f, 5.0f});
    for (float x : {-1.26f, 1.26f}) box(truck, stripe, {x, 0.3f, -0.95f}, {0.02f, 0.3f, 4.9f});
    box(truck, dark, {0, 0.8f, -3.46f}, {0.06f, 2.3f, 0.04f});
    wheels(s, truck, "Truck", 0.6f, 0.45f);
}

void submarineModel(Scene& s, SceneObject& hull) {
    Material& steel = paint(s, "Submarine Hull", {0.22f, 0.26f, 0.3f, 1.0f});
    Material& deck = paint(s, "Submarine Deck", {0.15f, 0.17f, 0.2f, 1.0f});
    Material& bronze = paint(s, "Submarine Propeller", {0.72f, 0.52f, 0.22f, 1.0f});
    Material& lamp = paint(s, "Submarine Lamp", kLamp);
    // Ten long and two and a half across: a capsule four diameters long, laid along Z.
    part(hull, primitives::capsule(4.0f), steel, {{0, 0, 0}, glm::vec3(2.5f), {90, 0, 0}});
    // The bottom is at y 0.85 while the hull's top is at 1.25, so the tower is sunk into the curve
    // and leaves no gap at its sides.
    box(hull, deck, {0, 1.55f, 1.0f}, {0.9f, 1.4f, 2.6f});
    box(hull, deck, {0, 1.95f, 1.4f}, {2.6f, 0.08f, 0.55f});
    cylinderY(hull, deck, {0, 2.75f, 1.6f}, 0.12f, 1.0f);
    box(hull, deck, {0, 3.25f, 1.7f}, {0.14f, 0.14f, 0.4f});
    box(hull, deck, {0, 0, -4.3f}, {3.3f, 0.08f, 0.7f});
    box(hull, deck, {0, 0, -4.3f}, {0.08f, 2.1f, 0.7f});
    cylinderZ(hull, bronze, {0, 0, -5.05f}, 0.55f, 0.35f);
    // Two bars a right angle apart (30 and -60 degrees) make four blades.
    box(hull, bronze, {0, 0, -5.1f}, {1.4f, 0.18f, 0.08f}, {0, 0, 30});
    box(hull, bronze, {0, 0, -5.1f}, {1.4f, 0.18f, 0.08f}, {0, 0, -60});
    ball(hull, lamp, {0, 0.35f, 4.95f}, glm::vec3(0.3f));
}

void helicopterModel(Scene& s, SceneObject& heli) {
    Material& paintJob = paint(s, "Helicopter Paint", {0.72f, 0.12f, 0.1f, 1.0f});
    Material& dark = paint(s, "Helicopter Trim", kDark);
    Material& glass = paint(s, "Helicopter Glass", {0.2f, 0.32f, 0.42f, 0.75f});
    Material& blade = paint(s, "Helicopter Blades", {0.16f, 0.16f, 0.17f, 1.0f});
    ball(heli, paintJob, {0, 0, 1.2f}, {2.4f, 2.3f, 4.4f});
    // Reaches z 3.5, just past the fuselage's nose at 3.4, so the glass comes through the paint at
    // the front.
    ball(heli, glass, {0, 0.25f, 2.3f}, {2.0f, 1.6f, 2.4f});
    box(heli, dark, {0, 1.15f, 0.3f}, {1.2f, 0.5f, 2.0f});
    // Starts at z -0.5, inside the fuselage that ends at -1.0, so the two join without a gap.
    cylinderZ(heli, paintJob, {0, 0.4f, -2.6f}, 0.5f, 4.2f);
    box(heli, paintJob, {0, 1.0f, -4.5f}, {0.12f, 1.4f, 0.9f});
    box(heli, paintJob, {0, 0.45f, -3.8f}, {1.6f, 0.08f, 0.5f});
    for (float x : {-0.9f, 0.9f}) {
        cylinderZ(heli, dark, {x, -1.2f, 0.8f}, 0.12f, 3.6f);
        // Set in to x 0.81 so that the strut tops, at y -0.5, end inside the rounded fuselage.
        for (float z : {0.0f, 1.8f}) box(heli, dark, {x * 0.9f, -0.85f, z}, {0.08f, 0.7f, 0.08f});
    }
    // The spinners turn these children; the blades lie in their local planes.
    SceneObject& main = childNamed(s, heli, "Main Rotor", {0.0f, 1.6f, 0.4f});
    cylinderY(main, dark, {0, 0, 0}, 0.2f, 0.5f);
    ball(main, dark, {0, 0.25f, 0}, glm::vec3(0.4f));
    // Two crossed bars in the child's XZ plane give four blades of 5 each, for a turn about its Y
    // axis.
    box(main, blade, {0, 0.25f, 0}, {10.0f, 0.06f, 0.35f});
    box(main, blade, {0, 0.25f, 0}, {0.35f, 0.06f, 10.0f});
    SceneObject& tail = childNamed(s, heli, "Tail Rotor", {0.35f, 0.9f, -4.3f});
    cylinderX(tail, dark, {0, 0, 0}, 0.2f, 0.15f);
    // These blades lie in the YZ plane, for a turn about X.
    box(tail, blade, {0.05f, 0, 0}, {0.05f, 1.8f, 0.18f});
    box(tail, blade, {0.05f, 0, 0}, {0.05f, 0.18f, 1.8f});
}

}  // namespace cb::scenes::models
