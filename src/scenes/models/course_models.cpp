#include "scenes/models/course_models.hpp"

#include "scenes/models/model_kit.hpp"

namespace cb::scenes::models {

void rampModel(Scene& s, SceneObject& slab, float length, float width, float thickness) {
    Material& concrete = paint(s, "Ramp Concrete", {0.62f, 0.6f, 0.56f, 1.0f});
    Material& yellow = paint(s, "Ramp Stripes", {0.95f, 0.75f, 0.1f, 1.0f});
    box(slab, concrete, {0, 0, 0}, {width, thickness, length});
    const float top = thickness * 0.5f + 0.01f;
    // Chevrons pointing up the slope: two bars each, meeting on the middle line.
    for (float z = -length * 0.3f; z <= length * 0.3f; z += length * 0.3f)
        for (float side : {-1.0f, 1.0f})
            box(slab, yellow, {side * width * 0.17f, top, z}, {width * 0.36f, 0.02f, 0.35f}, {0.0f, side * -30.0f, 0.0f});
    box(slab, yellow, {0, top, length * 0.5f - 0.2f}, {width, 0.02f, 0.4f});
}

void hideoutModel(Scene& s, SceneObject& at, const Hideout& h) {
    Material& plaster = paint(s, "Hideout Plaster", {0.72f, 0.62f, 0.48f, 1.0f});
    Material& roof = paint(s, "Hideout Roof", {0.45f, 0.2f, 0.15f, 1.0f});
    Material& dark = paint(s, "Hideout Openings", {0.08f, 0.07f, 0.06f, 1.0f});
    Material& wall = paint(s, "Hideout Yard Wall", {0.55f, 0.5f, 0.44f, 1.0f});
    Material& lamp = paint(s, "Hideout Lamp", {1.0f, 0.85f, 0.45f, 1.0f});

    const glm::vec3 c = h.house, size = h.houseSize;
    box(at, plaster, c + glm::vec3(0, size.y * 0.5f, 0), size);
    // A pitched roof: two slopes meeting over the middle, running along x.
    const float half = size.z * 0.5f + 0.4f, pitch = 25.0f;
    for (float side : {-1.0f, 1.0f})
        box(at, roof, c + glm::vec3(0, size.y + 1.05f, side * half * 0.45f), {size.x + 0.8f, 0.3f, half * 1.1f},
            {side * pitch, 0.0f, 0.0f});
    // The front faces the gate: the door on the gate's line, a window either side.
    const float front = c.z - size.z * 0.5f - 0.03f;
    box(at, dark, {c.x, 1.1f, front}, {1.6f, 2.2f, 0.1f});
    for (float x : {-5.0f, 5.0f}) box(at, dark, {c.x + x, 2.6f, front}, {2.0f, 1.2f, 0.1f});
    box(at, lamp, {c.x, 2.6f, front - 0.1f}, {0.4f, 0.25f, 0.2f});

    // The yard's walls, 2.2 m high, open between gapWest and gapEast for the gate.
    const float y = 1.1f, t = 0.5f;
    box(at, wall, {(h.yardWest + h.gapWest) * 0.5f, y, h.yardSouth}, {h.gapWest - h.yardWest, 2.2f, t});
    box(at, wall, {(h.gapEast + h.yardEast) * 0.5f, y, h.yardSouth}, {h.yardEast - h.gapEast, 2.2f, t});
    box(at, wall, {(h.yardWest + h.yardEast) * 0.5f, y, h.yardNorth}, {h.yardEast - h.yardWest, 2.2f, t});
    for (float x : {h.yardWest, h.yardEast})
        box(at, wall, {x, y, (h.yardSouth + h.yardNorth) * 0.5f}, {t, 2.2f, h.yardNorth - h.yardSouth});
}

void mapEdgeModel(Scene& s, SceneObject& wall, glm::vec3 size) {
    Material& concrete = paint(s, "Map Edge Concrete", {0.66f, 0.64f, 0.6f, 1.0f});
    Material& red = paint(s, "Map Edge Band", {0.85f, 0.15f, 0.12f, 1.0f});
    const float band = 0.4f;
    box(wall, concrete, {0, -band * 0.5f, 0}, size - glm::vec3(0, band, 0));
    // A little proud of both faces, so it reads from the road at any distance.
    box(wall, red, {0, (size.y - band) * 0.5f, 0}, size + glm::vec3(0.04f, band - size.y, 0.04f));
}

}  // namespace cb::scenes::models
