#include "platform/video/scene_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/scene_object.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"

namespace cb {

namespace {

// Faces are flat and the sun is far, so light and the world-projected texture coordinates are
// exact per vertex. Fog must not wash out large quads: the vertex passes on its fog term before
// the clamp, which is linear in view depth and so comes out exact at every pixel, and each pixel
// clamps its own. The software rasteriser is bound by its fragment work, so that stays small.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform int uMode;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uTile;
uniform vec2 uFog;  // start, 1 / (end - start)
out vec2 vUv;
out vec4 vShade;  // colour times light: one varying fewer for every pixel
out float vFog;   // unclamped: a clamped term would bend between far-apart vertices
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    // Our models are rotated and scaled, never sheared: dividing by each axis's squared scale
    // does what the inverse transpose would, at a fraction of its cost per vertex.
    mat3 r = mat3(m);
    vec3 n = normalize(r * (aNormal / vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]))));
    if (uMode == 1) {
        vec3 a = abs(n);
        vUv = (a.y >= max(a.x, a.z) ? w.xz : (a.x >= a.z ? w.zy : w.xy)) / uTile;
    } else {
        vUv = aUv;
    }
    float sky = 0.5 + 0.5 * n.y;
    vec3 light = uMode == 2 ? vec3(1.0) : uAmbient * (0.7 + 0.3 * sky) + uSunColor * max(dot(n, uSun), 0.0);
    vShade = vec4(iColor.rgb * light, iColor.a);
    gl_Position = uViewProj * w;
    vFog = (gl_Position.w - uFog.x) * uFog.y;  // clip w is the view depth
}
)";

const char* kMeshFragment = R"(
in vec2 vUv;
in vec4 vShade;
in float vFog;
out vec4 oColor;
uniform sampler2D uTex;
uniform vec3 uFogColor;
void main() {
    vec4 c = vShade * texture(uTex, vUv);
    oColor = vec4(mix(c.rgb, uFogColor, clamp(vFog, 0.0, 1.0)), c.a);
}
)";

// Untextured materials: a texture fetch is the dearest thing a software rasteriser does per pixel,
// so plain colours skip it instead of sampling a white texel.
const char* kPlainFragment = R"(
in vec4 vShade;
in float vFog;
out vec4 oColor;
uniform vec3 uFogColor;
void main() {
    oColor = vec4(mix(vShade.rgb, uFogColor, clamp(vFog, 0.0, 1.0)), vShade.a);
}
)";

// The sky: a grid of cells over the whole screen at the far plane, drawn where nothing else is.
// Its colour only follows the view direction's height, which bends gently across the screen, so
// it is worked out at the grid's corners and each pixel only takes the interpolated colour.
constexpr int kSkyColumns = 8, kSkyRows = 24;
const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform ivec2 uCells;
out vec3 vColor;
void main() {
    int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
    ivec2 c = ivec2(cell % uCells.x, cell / uCells.x);
    // Two triangles a cell: corners (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    int dx = corner == 1 || corner == 2 || corner == 4 ? 1 : 0;
    int dy = corner == 2 || corner == 4 || corner == 5 ? 1 : 0;
    vec2 p = vec2(c + ivec2(dx, dy)) / vec2(uCells) * 2.0 - 1.0;
    vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
    float t = clamp(normalize(w.xyz / w.w - uEye).y, 0.0, 1.0);
    t = 1.0 - (1.0 - t) * (1.0 - t);
    vColor = mix(uHorizon, uZenith, t);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

// Planes of the view volume (Gribb and Hartmann); a point is inside when every plane is >= 0.
void frustumPlanes(const glm::mat4& m, glm::vec4 out[6]) {
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    out[0] = r3 + r0;
    out[1] = r3 - r0;
    out[2] = r3 + r1;
    out[3] = r3 - r1;
    out[4] = r3 + r2;
    out[5] = r3 - r2;
}

bool visible(const glm::vec4 planes[6], const Bounds& b) {
    const glm::vec3 c = b.center(), e = b.extents();
    for (int k = 0; k < 6; ++k) {
        const glm::vec3 n(planes[k]);
        const float r = glm::dot(e, glm::abs(n));
        if (glm::dot(n, c) + planes[k].w + r < 0.0f) return false;
    }
    return true;
}

// Andrew's monotone chain on the ground plane's (x, z): the outline of the points, without the
// ones on its edges. Fewer than three points, or all on a line: no outline.
void outlineOf(std::vector<glm::vec2>& p, std::vector<glm::vec2>& out) {
    out.clear();
    if (p.size() < 3) return;
    std::sort(p.begin(), p.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // A ring's first and last vertex meet up to rounding: one corner, not two.
    p.erase(std::unique(p.begin(), p.end(), [](glm::vec2 a, glm::vec2 b) { return glm::distance(a, b) < 1e-4f; }), p.end());
    if (p.size() < 3) return;
    auto turn = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    out.resize(p.size() * 2);
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && turn(out[k - 2], out[k - 1], p[i]) <= 0.0f) --k;
        out[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(out[k - 2], out[k - 1], p[i]) <= 0.0f) --k;
        out[k++] = p[i];
    }
    out.resize(k - 1);  // the last point is the first again
    if (out.size() < 3) out.clear();
}

// Things lower than this above the ground (roads, markings, pads) cast no shadow; shadows lie
// this high above the ground plane, over the roads and markings that lie on it.
constexpr float kFlat = 0.3f, kShadowLift = 0.12f;

// The shared sphere and cylinder draw from fewer facets when their bounds span less than this
// radius on screen (pixels): a far head or wheel covers a few pixels, yet each of its triangles
// costs the rasteriser its vertex work and set-up, and those were most of a level's triangles.
constexpr float kCoarsePixels = 24.0f;

// Drawn in the translucent pass, blended and without writing depth; casts no baked shadow.
bool seeThrough(glm::vec4 color) { return color.a < 0.99f; }

float luminance(glm::vec3 c) { return glm::dot(c, glm::vec3(0.3f, 0.59f, 0.11f)); }

}  // namespace

SceneRenderer::SceneRenderer(Engine& engine, TextureCache& textures) : engine_(engine), textures_(textures) {
    program_ = gl::program(kMeshVertex, kMeshFragment, "mesh");
    plainProgram_ = gl::program(kMeshVertex, kPlainFragment, "plain mesh");
    skyProgram_ = gl::program(kSkyVertex, kSkyFragment, "sky");
    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &skyVao_);
    // A soft round patch for the blobs under movers.
    const int n = 64;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp((1.0f - d) / 0.6f, 0.0f, 1.0f);
            px[(static_cast<std::size_t>(y) * n + x) * 4 + 3] = static_cast<std::uint8_t>(a * a * 255.0f);
        }
    glGenTextures(1, &blobTexture_);
    glBindTexture(GL_TEXTURE_2D, blobTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

SceneRenderer::~SceneRenderer() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteTextures(1, &blobTexture_);
    glDeleteProgram(program_);
    glDeleteProgram(plainProgram_);
    glDeleteProgram(skyProgram_);
}

Camera* SceneRenderer::activeCamera(const Engine& engine) {
    Camera* best = nullptr;
    engine.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy() || o.markedForDestroy()) return;
        for (auto& c : o.components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->isRendering() && (!best || cam->depth >= best->depth))
                best = cam;
    });
    return best;
}

SceneRenderer::GpuMesh& SceneRenderer::gpu(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh->serial()];
    if (g.vao) return g;
    g.source = mesh;
    g.count = static_cast<GLsizei>(mesh->indices.size());
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    for (GLuint a = 3; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return g;
}

void SceneRenderer::add(const std::shared_ptr<const Mesh>& mesh, GLuint texture, int mode, const glm::mat4& model,
                        glm::vec4 color, float reach, bool aroundEye) {
    const BatchKey key{mesh->serial(), texture, mode, seeThrough(color)};
    Batch& b = batches_[key];
    gpu(mesh);
    b.instances.push_back({model, color});
    b.reach = std::max(b.reach, reach);
    b.aroundEye = b.aroundEye || aroundEye;
    ++stats_.instances;
}

const std::shared_ptr<const Mesh>& SceneRenderer::coarse(const std::shared_ptr<const Mesh>& mesh, float pixels) {
    static const auto sphere = std::make_shared<const Mesh>(primitives::makeSphere(6, 10));
    static const auto cylinder = std::make_shared<const Mesh>(primitives::makeCylinder(10));
    if (pixels >= kCoarsePixels) return mesh;
    if (mesh == primitives::sphere()) return sphere;
    if (mesh == primitives::cylinder()) return cylinder;
    return mesh;
}

void SceneRenderer::collectBlobs() {
    PhysicsWorld* physics = engine_.findService<PhysicsWorld>();
    engine_.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy() || o.markedForDestroy()) return;
        auto* blob = o.getComponent<ShadowBlob>();
        if (!blob || !blob->isLive()) return;
        const glm::vec3 p = o.transform().position();
        float ground = p.y - 1.0f;
        if (physics) {
            // The first hit may be the mover itself: look again from just below it.
            glm::vec3 from = p + glm::vec3(0, 0.5f, 0);
            for (int tries = 0; tries < 3; ++tries) {
                auto hit = physics->raycast(from, {0, -1, 0}, 300.0f);
                if (!hit) break;
                const bool own = hit->object == &o || hit->object->transform().isDescendantOf(o.transform()) ||
                                 o.transform().isDescendantOf(hit->object->transform());
                if (!own) {
                    ground = hit->point.y;
                    break;
                }
                from = hit->point - glm::vec3(0, 0.05f, 0);
            }
        }
        const glm::vec3 f = o.transform().forward();
        const float heading = std::atan2(f.x, f.z);
        const float height = std::max(0.0f, p.y - ground);
        const float fade = std::clamp(1.0f - height / 30.0f, 0.15f, 1.0f);  // fainter as it flies higher
        glm::mat4 m = glm::translate(glm::mat4(1.0f), {p.x, ground + 0.04f, p.z});
        m = glm::rotate(m, heading, {0, 1, 0});
        m = glm::scale(m, {blob->size.x * 1.3f, 1.0f, blob->size.y * 1.2f});
        add(primitives::disc(), blobTexture_, 2, m, {0, 0, 0, blob->opacity * fade}, 0.0f);
    });
}

void SceneRenderer::drawBatches(std::size_t begin, std::size_t end, std::size_t& offset, bool translucent) {
    GLuint used = 0;
    for (std::size_t k = begin; k < end; ++k) {
        const BatchKey& key = *order_[k].key;
        const GLuint program = key.mode == 0 ? plainProgram_ : program_;
        if (program != used) {
            glUseProgram(program);
            used = program;
        }
        const std::size_t n = order_[k].batch->instances.size();
        GpuMesh& g = meshes_[key.mesh];
        // Seen through, a closed shape's far side would be blended in a second time over most
        // of its pixels; open sheets (water, panes) stay visible from both sides, and so does a
        // shape the camera is inside.
        if (translucent) {
            if (!g.closed) {  // worked out on the mesh's first see-through draw only
                const auto source = g.source.lock();
                g.closed = source && source->closed();
            }
            if (*g.closed && !order_[k].batch->aroundEye) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offset + a * sizeof(glm::vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset + offsetof(Instance, color)));
        glBindTexture(GL_TEXTURE_2D, key.texture);
        glUniform1i(glGetUniformLocation(program, "uMode"), key.mode);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(n));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long>(g.count / 3) * static_cast<long>(n);
        offset += n * sizeof(Instance);
    }
    glBindVertexArray(0);
}

void SceneRenderer::forEachShadowCaster(const Engine& engine, const std::function<void(MeshRenderer&, float)>& fn) {
    std::vector<MeshRenderer*> renderers;
    engine.forEachObject([&](SceneObject& o) {
        const auto* root = o.getComponent<StaticShadows>();
        if (!root || !root->isLive() || !o.activeInHierarchy() || o.markedForDestroy()) return;
        renderers.clear();
        o.componentsInDescendants(renderers);
        for (MeshRenderer* r : renderers) {
            if (!r->isLive() || !r->castsShadow || !r->mesh) continue;
            if (const Material* m = r->material.get(); m && seeThrough(m->color)) continue;  // glass lets light through
            fn(*r, root->groundHeight);
        }
    });
}

std::uint64_t SceneRenderer::shadowCastersKey(const Engine& engine, std::vector<Caster>* casters) {
    // Each caster's mesh, ground plane and pose: the transform's pose revision (which moves
    // with any ancestor's) and the renderer's own offset, mixed a word at a time.
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    if (casters) casters->clear();
    forEachShadowCaster(engine, [&](MeshRenderer& r, float ground) {
        const std::uint64_t pose = r.object().transform().poseRevision();
        if (casters) casters->push_back({Handle<MeshRenderer>(r), pose});
        mix(r.mesh->serial());
        mix(pose);
        std::uint32_t bits;
        std::memcpy(&bits, &ground, sizeof bits);
        mix(bits);
        const float* o = &r.offset[0][0];
        for (int k = 0; k < 16; k += 2) {
            std::uint64_t pair;
            std::memcpy(&pair, o + k, sizeof pair);
            mix(pair);
        }
    });
    return h;
}

bool SceneRenderer::castersChanged() {
    // A baked caster moving or leaving shows at once; one joining (a new mesh or root, one
    // switched back on) shows within the half second the whole walk waits between its looks,
    // since the walk costs a fifth of a millisecond a frame where the check below is free.
    for (const Caster& c : casters_) {
        const MeshRenderer* r = c.renderer.get();
        if (!r || !r->isLive() || !r->castsShadow || r->object().transform().poseRevision() != c.pose) return true;
    }
    if (++castersLook_ < 30) return false;
    castersLook_ = 0;
    return shadowCastersKey(engine_) != bakedCasters_;
}

Mesh SceneRenderer::bakeShadows(const Engine& engine, glm::vec3 d) {
    Mesh out;
    if (d.y > -0.05f) return out;  // a sun on the horizon: shadows without end
    std::vector<glm::vec2> points, outline;
    forEachShadowCaster(engine, [&](MeshRenderer& r, float h) {
        const glm::mat4 world = r.worldMatrix();
        points.clear();
        float top = -1e30f;
        for (const MeshVertex& v : r.mesh->vertices) {
            const glm::vec3 p(world * glm::vec4(v.position, 1.0f));
            top = std::max(top, p.y);
            if (p.y < h - 0.01f) continue;  // what is under the ground casts nothing
            points.push_back(glm::vec2(p.x, p.z) + glm::vec2(d.x, d.z) * ((h - p.y) / d.y));
        }
        if (top < h + kFlat) return;
        outlineOf(points, outline);
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        for (glm::vec2 q : outline) out.vertices.push_back({{q.x, h + kShadowLift, q.y}, {0, 1, 0}, {0, 0}});
        for (std::uint32_t k = 1; k + 1 < outline.size(); ++k)
            for (std::uint32_t i : {0u, k + 1, k}) out.indices.push_back(base + i);
    });
    return out;
}

void SceneRenderer::forget(std::uint64_t serial) {
    auto it = meshes_.find(serial);
    if (it == meshes_.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes_.erase(it);
}

void SceneRenderer::drawSky(const glm::mat4& viewProj, glm::vec3 eye, const SkyLook& look) {
    // Below the horizon the sky is its horizon colour, which the clear already gave every
    // pixel: only the rows' cells with a corner looking up are drawn.
    const glm::mat4 inv = glm::inverse(viewProj);
    std::array<bool, (kSkyColumns + 1) * (kSkyRows + 1)> up{};
    for (int y = 0; y <= kSkyRows; ++y)
        for (int x = 0; x <= kSkyColumns; ++x) {
            const glm::vec2 p = glm::vec2(x, y) / glm::vec2(kSkyColumns, kSkyRows) * 2.0f - 1.0f;
            const glm::vec4 w = inv * glm::vec4(p, 1.0f, 1.0f);
            up[static_cast<std::size_t>(y * (kSkyColumns + 1) + x)] = (glm::vec3(w) / w.w - eye).y > 0.0f;
        }
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uZenith"), 1, glm::value_ptr(look.zenith));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uHorizon"), 1, glm::value_ptr(look.horizon));
    glUniform2i(glGetUniformLocation(skyProgram_, "uCells"), kSkyColumns, kSkyRows);
    glBindVertexArray(skyVao_);
    auto looksUp = [&](int x, int y) {
        auto at = [&](int cx, int cy) { return up[static_cast<std::size_t>(cy * (kSkyColumns + 1) + cx)]; };
        return at(x, y) || at(x + 1, y) || at(x, y + 1) || at(x + 1, y + 1);
    };
    for (int y = 0; y < kSkyRows; ++y) {
        int first = kSkyColumns, last = -1;
        for (int x = 0; x < kSkyColumns; ++x)
            if (looksUp(x, y)) {
                first = std::min(first, x);
                last = x;
            }
        if (last < first) continue;
        glDrawArrays(GL_TRIANGLES, (y * kSkyColumns + first) * 6, (last - first + 1) * 6);
        stats_.skyCells += last - first + 1;
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
}

bool SceneRenderer::draw(glm::ivec2 size) {
    stats_ = {};
    Camera* cam = activeCamera(engine_);
    if (!cam || size.x <= 0 || size.y <= 0) return false;
    const glm::mat4 proj = cam->projection(static_cast<float>(size.x) / static_cast<float>(size.y));
    const glm::mat4 viewProj = proj * cam->view();
    const glm::vec3 eye = cam->transform().position();
    frustumPlanes(viewProj, planes_);

    SkyLook defaults;
    const SkyLook* look = &defaults;
    const DirectionalLight* sun = nullptr;
    engine_.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (auto* s = o.getComponent<SkyLook>(); s && s->isLive() && look == &defaults) look = s;
        if (auto* l = o.getComponent<DirectionalLight>(); l && l->isLive() && !sun) sun = l;
    });
    const glm::vec3 toSun = sun ? -sun->transform().forward() : glm::normalize(glm::vec3(0.35f, 0.8f, -0.45f));
    const glm::vec3 sunColor = sun ? sun->color * sun->intensity : glm::vec3(0.95f, 0.9f, 0.8f);
    if (shadows_ == ShadowMode::Baked && (!baked_ || bakedSun_ != toSun || castersChanged())) {
        if (baked_) forget(baked_->serial());
        baked_ = std::make_shared<const Mesh>(bakeShadows(engine_, -toSun));
        bakedSun_ = toSun;
        bakedCasters_ = shadowCastersKey(engine_, &casters_);
    }

    for (auto& [k, b] : batches_) {
        b.instances.clear();
        b.reach = 0.0f;
        b.aroundEye = false;
    }
    // Pixels a metre spans on screen at a metre's distance.
    const float pixelsPerMetre = proj[1][1] * static_cast<float>(size.y) * 0.5f;
    engine_.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy() || o.markedForDestroy()) return;
        for (auto& c : o.components()) {
            auto* r = dynamic_cast<MeshRenderer*>(c.get());
            if (!r || !r->isLive() || !r->mesh || r->mesh->indices.empty()) continue;
            const glm::mat4 model = r->worldMatrix();
            const Bounds world = r->mesh->bounds().transformed(model);
            if (!visible(planes_, world)) {
                ++stats_.culled;
                continue;
            }
            const Material* mat = r->material.get();
            const Texture* tex = mat ? mat->mainTexture.get() : nullptr;
            const GLuint t = tex ? textures_.get(tex, true) : textures_.white();
            const float reach = glm::length(world.extents());
            const glm::vec4 color = mat ? mat->color : glm::vec4(1.0f);
            // A metre's margin for the near plane, which cuts the faces just in front of the eye.
            const bool aroundEye = seeThrough(color) && glm::all(glm::lessThan(glm::abs(eye - world.center()), world.extents() + 1.0f));
            add(coarse(r->mesh, reach * pixelsPerMetre / glm::distance(world.center(), eye)), t, tex ? 1 : 0, model, color,
                reach, aroundEye);
        }
    });
    if (shadows_ != ShadowMode::Off) collectBlobs();

    // Small opaque things first, so that the big ground behind them fails the depth test where
    // they stand instead of being shaded and covered (the rasteriser is bound by its pixels).
    order_.clear();
    for (auto& [key, b] : batches_)
        if (!key.translucent && !b.instances.empty()) order_.push_back({&key, &b});
    std::sort(order_.begin(), order_.end(), [](const Drawn& a, const Drawn& b) { return a.batch->reach < b.batch->reach; });
    const std::size_t opaque = order_.size();
    for (auto& [key, b] : batches_)
        if (key.translucent && !b.instances.empty()) order_.push_back({&key, &b});
    // Every instance of the frame in one upload, in the order the batches draw; the baked
    // shadows' one instance last.
    upload_.clear();
    for (const Drawn& d : order_) upload_.insert(upload_.end(), d.batch->instances.begin(), d.batch->instances.end());
    const bool shadowed = shadows_ == ShadowMode::Baked && baked_ && !baked_->indices.empty();
    if (shadowed) {
        // In shadow a face keeps its ambient light only: darken it by the sun's share.
        const float ambient = luminance(look->ambient), direct = luminance(sunColor) * std::max(toSun.y, 0.0f);
        const float dark = ambient + direct > 0.0f ? 0.85f * direct / (ambient + direct) : 0.0f;
        upload_.push_back({glm::mat4(1.0f), glm::vec4(0.0f, 0.0f, 0.0f, dark)});
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)), upload_.data(), GL_STREAM_DRAW);

    glViewport(0, 0, size.x, size.y);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // The clear gives every pixel the horizon's colour, which is the sky's below the horizon
    // and the fog's far away: the sky only draws above it.
    glClearColor(look->horizon.r, look->horizon.g, look->horizon.b, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The view mirrors our left-handed world into GL's eye space, so outward faces wind clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    for (GLuint p : {program_, plainProgram_}) {
        glUseProgram(p);
        glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(glGetUniformLocation(p, "uSun"), 1, glm::value_ptr(toSun));
        glUniform3fv(glGetUniformLocation(p, "uSunColor"), 1, glm::value_ptr(sunColor));
        glUniform3fv(glGetUniformLocation(p, "uAmbient"), 1, glm::value_ptr(look->ambient));
        glUniform3fv(glGetUniformLocation(p, "uFogColor"), 1, glm::value_ptr(look->horizon));
        glUniform2f(glGetUniformLocation(p, "uFog"), look->fogStart, 1.0f / std::max(look->fogEnd - look->fogStart, 0.001f));
        glUniform1f(glGetUniformLocation(p, "uTile"), 8.0f);
    }
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    std::size_t offset = 0;
    drawBatches(0, opaque, offset);

    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (shadowed) {
        // One flat layer of shadow over whatever lies on the ground; the stencil lets each pixel
        // darken once where outlines overlap (a roof's over its block's).
        GpuMesh& g = gpu(baked_);
        glUseProgram(plainProgram_);
        glUniform1i(glGetUniformLocation(plainProgram_, "uMode"), 2);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const std::size_t at = (upload_.size() - 1) * sizeof(Instance);
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(at + a * sizeof(glm::vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(at + offsetof(Instance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, 1);
        glBindVertexArray(0);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
        ++stats_.drawCalls;
        stats_.shadowTriangles = g.count / 3;
    }

    drawSky(viewProj, eye, *look);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawBatches(opaque, order_.size(), offset, true);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    return true;
}

void SceneRenderer::prune() {
    baked_.reset();  // another scene: baked again from its scenery
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    // Batches of freed meshes or textures are rebuilt when next seen.
    for (auto it = batches_.begin(); it != batches_.end();)
        it = meshes_.count(it->first.mesh) ? std::next(it) : batches_.erase(it);
}

}  // namespace cb
