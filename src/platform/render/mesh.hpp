#pragma once
// Meshes as data: a mesh asset is built once (from primitives) and shared by every renderer that
// draws it, so the window keeps one vertex buffer per mesh, not per object.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"
#include "platform/render/material.hpp"

namespace cb {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct Bounds {
    glm::vec3 min{0.0f}, max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    // The box around this one after a transform.
    Bounds transformed(const glm::mat4& m) const;
};

class Mesh {
public:
    Mesh();
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside

    // A process-wide number that never repeats, so a renderer can key its buffers by it.
    std::uint64_t serial() const { return serial_; }
    Bounds bounds() const;
    std::size_t triangleCount() const { return indices.size() / 3; }
    // No edge open to the outside and every edge run once each way, as a box's or a sphere's:
    // its back faces then always lie behind its front faces. Vertices split for their normals
    // or texture coordinates meet again by position.
    bool closed() const;

    // Appends another mesh moved by `m` (static scenery merged into one buffer).
    void append(const Mesh& other, const glm::mat4& m);

private:
    std::uint64_t serial_;
};

// Shared unit primitives, built on first use. Scale them with the object's transform or the
// renderer's offset; all are centred on the origin.
namespace primitives {
const std::shared_ptr<const Mesh>& box();       // 1 x 1 x 1
const std::shared_ptr<const Mesh>& cylinder();  // diameter 1, height 1, along Y
const std::shared_ptr<const Mesh>& sphere();    // diameter 1
const std::shared_ptr<const Mesh>& cone();      // base diameter 1 at y = -0.5, tip at y = 0.5
const std::shared_ptr<const Mesh>& plane();     // 1 x 1 in XZ, facing +Y
const std::shared_ptr<const Mesh>& disc();      // diameter 1 in XZ, facing +Y
// A capsule along Y: total height `height`, diameter 1 (kept apart per height, since scaling
// would squash its caps). Heights are rounded to tenths.
std::shared_ptr<const Mesh> capsule(float height);
// A ground grid of `cells` x `cells` squares of `cellSize`, facing +Y, with raised lines.
std::shared_ptr<const Mesh> grid(int cells, float cellSize, float lineWidth);

// Builders for new meshes.
Mesh makeBox();
Mesh makeCylinder(int segments);
Mesh makeSphere(int rings, int segments);
Mesh makeCapsule(float height, int rings, int segments);
}  // namespace primitives

// Draws a mesh with a material at the object's world pose, moved by `offset` first.
// Several may sit on one object (a model's parts).
class MeshRenderer : public Component {
    CB_CLASS(MeshRenderer)
    std::shared_ptr<const Mesh> mesh;
    Handle<Material> material;  // empty: plain white
    glm::mat4 offset{1.0f};
    bool castsShadow = true;

    glm::mat4 worldMatrix() const;
};

// A soft dark patch on the ground under a moving object: cheap shadows for vehicles and figures.
class ShadowBlob : public Component {
    CB_CLASS(ShadowBlob)
    glm::vec2 size{2.0f, 4.0f};  // width (x) and length (z) in world units
    float opacity = 0.45f;
};

// Scenery that never moves: the shadows of the opaque meshes under it are worked out once per
// level, as dark shapes on the ground plane at `groundHeight` (a shadow map redrawn every frame
// costs a software rasteriser more than the whole scene). Flat things on the ground cast none.
class StaticShadows : public Component {
    CB_CLASS(StaticShadows)
    float groundHeight = 0.0f;
};

// The scene's one sun: it shines along its object's forward axis.
class DirectionalLight : public Component {
    CB_CLASS(DirectionalLight)
    glm::vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;
};

// Sky, ambient light and distance fog of the scene the object is in.
class SkyLook : public Component {
    CB_CLASS(SkyLook)
    glm::vec3 zenith{0.25f, 0.45f, 0.78f};
    glm::vec3 horizon{0.72f, 0.8f, 0.88f};
    glm::vec3 ambient{0.38f, 0.4f, 0.45f};
    float fogStart = 60.0f;
    float fogEnd = 420.0f;
};

}  // namespace cb
