/*
 * Makes triangle meshes for basic shapes, measures and merges them, and registers the render
 * components' fields. The builders append vertices with their normals and texture coordinates,
 * then indices that run counter-clockwise seen from outside, a winding that closed and append
 * depend on. The fixed shapes are built on first use and shared for the life of the program.
 * Capsules are cached by rounded height, while each grid call makes a new mesh.
 */
#include "platform/render/mesh.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "platform/core/scene_object.hpp"

namespace cb {

namespace {
// Atomic, so meshes made on different threads get different numbers. Counting starts at 1, so 0 is
// not handed out first.
std::atomic<std::uint64_t> nextSerial{1};

// The corners must run counter-clockwise seen from the side `n` points to. Each quad gets its own
// four vertices, so neighbouring faces keep separate normals. With 4 vertices present, the indices
// are 4, 5, 6 and 4, 6, 7.
void quad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 0}});
    m.vertices.push_back({b, n, {1, 0}});
    m.vertices.push_back({c, n, {1, 1}});
    m.vertices.push_back({d, n, {0, 1}});
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + k);
}
}  // namespace

Bounds Bounds::transformed(const glm::mat4& m) const {
    // Arvo's method: the new extents are the absolute matrix times the old ones.
    const glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.0f));
    const glm::vec3 e = extents();
    // glm indexes columns first, so m[j][i] is row i, column j. A quarter turn about Y takes
    // extents (1, 0.5, 2) to (2, 0.5, 1). The matrix must be affine, since w is dropped.
    glm::vec3 ne(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ne[i] += std::abs(m[j][i]) * e[j];
    return {c - ne, c + ne};
}

Mesh::Mesh() : serial_(nextSerial++) {}

Bounds Mesh::bounds() const {
    if (vertices.empty()) return {};
    // Starting from a real vertex, not from zero, keeps the origin out of the box when the mesh
    // lies away from it.
    Bounds b{vertices[0].position, vertices[0].position};
    for (const auto& v : vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

// Gives vertices at the same place one id, then tallies how often each edge between ids is run in
// either direction. An edge used by one triangle only leaves +1 or -1 and makes the mesh open. The
// indices must lie within the vertex list.
bool Mesh::closed() const {
    if (indices.size() < 3) return false;
    // Positions meet to 1/65536 of a unit: a capsule's caps and side are worked out apart.
    std::map<std::array<long, 3>, std::uint32_t> ids;
    std::vector<std::uint32_t> id(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3 p = vertices[i].position * 65536.0f;
        // The map's size is read before the insertion, so a new position takes the next number and
        // a repeated one keeps its first. For example, x = 0.5 and x = 0.500001 both round to
        // 32768 and can merge.
        id[i] = ids.try_emplace({std::lround(p.x), std::lround(p.y), std::lround(p.z)}, static_cast<std::uint32_t>(ids.size()))
                    .first->second;
    }
    // Each edge: +1 for a run from its lower end, -1 for a run back; closed when all come to 0.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        for (std::size_t k = 0; k < 3; ++k) {
            // The modulo closes the triangle. Ids 2, 5, 3 add +1 to edge (2, 5), -1 to (3, 5) and
            // -1 to (2, 3).
            const std::uint32_t a = id[indices[t + k]], b = id[indices[t + (k + 1) % 3]];
            if (a != b) edges[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : -1;  // a pole's folded corner has none
        }
    return std::all_of(edges.begin(), edges.end(), [](const auto& e) { return e.second == 0; });
}

// `other` must be a different mesh, since growing the vector being walked would invalidate the
// loop. The serial does not change, so finish appending before a renderer keys a buffer by it.
void Mesh::append(const Mesh& other, const glm::mat4& m) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular to their surfaces under uneven scaling. It
    // needs an invertible matrix, so no axis may be scaled to zero.
    const glm::mat3 n = glm::inverseTranspose(glm::mat3(m));
    for (const auto& v : other.vertices)
        vertices.push_back({glm::vec3(m * glm::vec4(v.position, 1.0f)), glm::normalize(n * v.normal), v.uv});
    // A mirroring matrix turns the triangles inside out; swap two corners to keep them facing out.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
    // With base 8, the triangle 0, 1, 2 becomes 8, 9, 10, or 8, 10, 9 when mirrored.
    for (std::size_t k = 0; k + 2 < other.indices.size(); k += 3) {
        indices.push_back(base + other.indices[k]);
        indices.push_back(base + other.indices[k + (mirrored ? 2 : 1)]);
        indices.push_back(base + other.indices[k + (mirrored ? 1 : 2)]);
    }
}

namespace primitives {

// Six separate quads give 24 vertices and 12 triangles, with a hard edge between faces.
Mesh makeBox() {
    Mesh m;
    const float h = 0.5f;
    quad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    quad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    quad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    quad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    quad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    quad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return m;
}

// The last column repeats the first one's position with u = 1, so a texture wraps without running
// backwards across the seam. `segments` is a divisor and must be positive; a solid needs at least
// 3.
Mesh makeCylinder(int segments) {
    Mesh m;
    const float r = 0.5f;
    for (int k = 0; k <= segments; ++k) {
        const float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(segments);
        const glm::vec3 n(std::sin(a), 0.0f, std::cos(a));
        const float u = static_cast<float>(k) / static_cast<float>(segments);
        m.vertices.push_back({n * r + glm::vec3(0, -0.5f, 0), n, {u, 0}});
        m.vertices.push_back({n * r + glm::vec3(0, 0.5f, 0), n, {u, 1}});
    }
    for (int k = 0; k < segments; ++k) {
        const auto b = static_cast<std::uint32_t>(k * 2);
        // Even indices are at the bottom and odd ones at the top. Segment 1 gives 2, 4, 5 and 2,
        // 5, 3.
        for (std::uint32_t i : {b, b + 2, b + 3, b, b + 3, b + 1}) m.indices.push_back(i);
    }
    // The caps need their own vertices because their normals point along Y, not outwards. The
    // lower cap swaps two corners below so that it faces down.
    for (float y : {-0.5f, 0.5f}) {
        const glm::vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        const auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int k = 0; k <= segments; ++k) {
            const float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(segments);
            m.vertices.push_back({{std::sin(a) * r, y, std::cos(a) * r}, n, {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f}});
        }
        for (int k = 0; k < segments; ++k) {
            const auto a = centre + 1 + static_cast<std::uint32_t>(k);
            m.indices.push_back(centre);
            m.indices.push_back(y > 0 ? a : a + 1);
            m.indices.push_back(y > 0 ? a + 1 : a);
        }
    }
    return m;
}

// A sphere of diameter 1 whose upper half is raised by `stretch` and lower half lowered by it.
Mesh makeStretchedSphere(int rings, int segments, float stretch) {
    Mesh m;
    for (int i = 0; i <= rings; ++i) {
        const float v = static_cast<float>(i) / static_cast<float>(rings);
        const float phi = glm::pi<float>() * v;  // 0 at the top
        for (int k = 0; k <= segments; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(segments);
            const float a = glm::two_pi<float>() * u;
            const glm::vec3 n(std::sin(phi) * std::sin(a), std::cos(phi), std::sin(phi) * std::cos(a));
            glm::vec3 p = n * 0.5f;
            // The tolerance absorbs rounding in the cosine, so a ring on the equator stays at y =
            // 0 instead of jumping to one half. The poles end at 0.5 + stretch and its negative.
            p.y += n.y > 1e-4f ? stretch : (n.y < -1e-4f ? -stretch : 0.0f);
            m.vertices.push_back({p, n, {u, v}});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i)
        for (int k = 0; k < segments; ++k) {
            // With 20 segments a row has 21 vertices, so ring 1, column 2 starts at 23 and gives
            // 23, 44, 45 and 23, 45, 24. At the poles one triangle of each pair has no area.
            const auto a = static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(k);
            for (std::uint32_t x : {a, a + row, a + row + 1, a, a + row + 1, a + 1}) m.indices.push_back(x);
        }
    return m;
}

Mesh makeSphere(int rings, int segments) { return makeStretchedSphere(rings, segments, 0.0f); }

// The height includes both caps: 1.8 gives a stretch of 0.4 and a top at 0.9. Heights up to 1 give
// a plain sphere.
Mesh makeCapsule(float height, int rings, int segments) {
    // An even ring count puts a ring on the equator, where the two caps part.
    return makeStretchedSphere(rings + rings % 2, segments, std::max(0.0f, (height - 1.0f) * 0.5f));
}

Mesh makeCone(int segments) {
    Mesh m;
    const float slope = 0.5f;  // radius over height
    for (int k = 0; k < segments; ++k) {
        const float a0 = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(segments);
        const float a1 = glm::two_pi<float>() * static_cast<float>(k + 1) / static_cast<float>(segments);
        const float am = (a0 + a1) * 0.5f;
        // Each side triangle has its own vertices and one normal, taken at its middle angle, so
        // the cone looks faceted. The side falls 1 while moving out 0.5, hence an upward part of
        // 0.5 for each 1 outward.
        const glm::vec3 n = glm::normalize(glm::vec3(std::sin(am), slope, std::cos(am)));
        const auto b = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({{std::sin(a0) * 0.5f, -0.5f, std::cos(a0) * 0.5f}, n, {0, 0}});
        m.vertices.push_back({{std::sin(a1) * 0.5f, -0.5f, std::cos(a1) * 0.5f}, n, {1, 0}});
        m.vertices.push_back({{0, 0.5f, 0}, n, {0.5f, 1}});
        for (std::uint32_t i : {b, b + 1, b + 2}) m.indices.push_back(i);
    }
    // The base.
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, -0.5f, 0}, {0, -1, 0}, {0.5f, 0.5f}});
    for (int k = 0; k <= segments; ++k) {
        const float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(segments);
        m.vertices.push_back({{std::sin(a) * 0.5f, -0.5f, std::cos(a) * 0.5f}, {0, -1, 0}, {0, 0}});
    }
    for (int k = 0; k < segments; ++k) {
        const auto a = centre + 1 + static_cast<std::uint32_t>(k);
        // The outer corners are taken in reverse so that the base faces down.
        for (std::uint32_t i : {centre, a + 1, a}) m.indices.push_back(i);
    }
    return m;
}

namespace {
// Each lambda has its own type, so each shape gets its own static mesh. Plain function pointers of
// one type would all share the first mesh built. The language makes the first call's
// initialisation thread-safe.
template <class F> const std::shared_ptr<const Mesh>& once(F make) {
    static const std::shared_ptr<const Mesh> mesh = std::make_shared<const Mesh>(make());
    return mesh;
}
}  // namespace

const std::shared_ptr<const Mesh>& box() { return once([] { return makeBox(); }); }
const std::shared_ptr<const Mesh>& cylinder() { return once([] { return makeCylinder(20); }); }
const std::shared_ptr<const Mesh>& sphere() { return once([] { return makeSphere(12, 20); }); }
const std::shared_ptr<const Mesh>& cone() { return once([] { return makeCone(16); }); }
const std::shared_ptr<const Mesh>& plane() {
    return once([] {
        Mesh m;
        quad(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0});
        return m;
    });
}
const std::shared_ptr<const Mesh>& disc() {
    return once([] {
        Mesh m;
        const int segments = 24;
        m.vertices.push_back({{0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f}});
        for (int k = 0; k <= segments; ++k) {
            const float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(segments);
            m.vertices.push_back({{std::sin(a) * 0.5f, 0, std::cos(a) * 0.5f}, {0, 1, 0}, {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f}});
        }
        // The fan's last triangle is 0, 24, 25, where vertex 25 repeats the position of vertex 1.
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(segments); ++k)
            for (std::uint32_t i : {0u, k + 1, k + 2}) m.indices.push_back(i);
        return m;
    });
}

std::shared_ptr<const Mesh> capsule(float height) {
    static std::mutex lock;
    static std::map<int, std::shared_ptr<const Mesh>> made;
    // The key counts tenths: 1.84 gives 18 and a mesh 1.8 high, and anything below 1 gives 10.
    const int key = static_cast<int>(std::lround(std::max(height, 1.0f) * 10.0f));
    // Held during the build as well, so two threads asking for the same height get one mesh.
    std::lock_guard guard(lock);
    auto& slot = made[key];
    if (!slot) slot = std::make_shared<const Mesh>(makeCapsule(static_cast<float>(key) / 10.0f, 10, 16));
    return slot;
}

std::shared_ptr<const Mesh> grid(int cells, float cellSize, float lineWidth) {
    cells = std::clamp(cells, 1, 512);
    auto m = std::make_shared<Mesh>();
    const float half = static_cast<float>(cells) * cellSize * 0.5f;
    const float w = lineWidth * 0.5f;
    // One more line than cells in each direction: 10 cells give 22 strips and 88 vertices. With
    // cell size 2 they run from -10 to 10.
    for (int k = 0; k <= cells; ++k) {
        const float c = -half + static_cast<float>(k) * cellSize;
        quad(*m, {c - w, 0, half}, {c + w, 0, half}, {c + w, 0, -half}, {c - w, 0, -half}, {0, 1, 0});
        quad(*m, {-half, 0, c + w}, {half, 0, c + w}, {half, 0, c - w}, {-half, 0, c - w}, {0, 1, 0});
    }
    return m;
}

}  // namespace primitives

// The right-hand factor acts first; swapping the two would apply the offset in world axes.
glm::mat4 MeshRenderer::worldMatrix() const { return transform().worldMatrix() * offset; }

CB_REGISTER(MeshRenderer, Component) {
    t.field("material", &MeshRenderer::material);
    t.field("castsShadow", &MeshRenderer::castsShadow);
}

CB_REGISTER(ShadowBlob, Component) { t.field("opacity", &ShadowBlob::opacity); }

CB_REGISTER(StaticShadows, Component) { t.field("groundHeight", &StaticShadows::groundHeight); }

CB_REGISTER(DirectionalLight, Component) { t.field("intensity", &DirectionalLight::intensity); }

CB_REGISTER(SkyLook, Component) {
    t.field("fogStart", &SkyLook::fogStart);
    t.field("fogEnd", &SkyLook::fogEnd);
}

}  // namespace cb
