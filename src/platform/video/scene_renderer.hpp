#pragma once
// Draws the 3D scene seen by the enabled camera with the highest depth: meshes instanced and
// batched by mesh and texture, culled against the view, lit by one sun and ambient light, fogged
// per pixel, then the scenery's baked shadows, then the sky behind everything, then translucent
// things and ground blobs.
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/engine.hpp"
#include "platform/render/mesh.hpp"
#include "platform/system/settings.hpp"
#include "platform/video/gl.hpp"
#include "platform/video/texture_cache.hpp"

namespace cb {

class Camera;

struct SceneStats {
    int drawCalls = 0;
    int instances = 0;
    int culled = 0;
    long triangles = 0;
    int skyCells = 0;          // cells of the sky grid drawn (the rest is the clear colour)
    long shadowTriangles = 0;  // of the baked scenery shadows drawn this frame
};

class SceneRenderer {
public:
    SceneRenderer(Engine& engine, TextureCache& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the bound framebuffer of that size; returns false when no camera renders (the
    // caller clears to a plain colour then).
    bool draw(glm::ivec2 size);
    const SceneStats& stats() const { return stats_; }
    // Frees buffers of meshes no renderer holds any more, and the baked shadows with them.
    void prune();
    void setShadows(ShadowMode mode) { shadows_ = mode; }

    // The scenery's shadows on its ground plane: for each opaque mesh under a live
    // `StaticShadows`, the outline of its vertices above the plane slid along the sun's
    // direction onto it. Public for tests.
    static Mesh bakeShadows(const Engine& engine, glm::vec3 sunDirection);

    // The mesh to draw for one whose bounds span `pixels` (radius) on screen: a coarser one of
    // its own for the shared sphere and cylinder when they are small there.
    static const std::shared_ptr<const Mesh>& coarse(const std::shared_ptr<const Mesh>& mesh, float pixels);

    // The camera that draws: the live one with the highest depth (the later one on a tie).
    static Camera* activeCamera(const Engine& engine);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        std::optional<bool> closed;  // no open edge: its back faces never show through its front
        std::weak_ptr<const Mesh> source;
    };
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
    };
    struct BatchKey {
        std::uint64_t mesh;
        GLuint texture;
        int mode;  // 0 plain, 1 world-projected texture, 2 the mesh's own uv, unlit
        bool translucent;
        friend bool operator==(const BatchKey&, const BatchKey&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const BatchKey& k) const {
            return std::hash<std::uint64_t>()(k.mesh * 1000003u ^ (static_cast<std::uint64_t>(k.texture) << 3) ^
                                              static_cast<std::uint64_t>(k.mode) << 1 ^ k.translucent);
        }
    };
    struct Batch {
        std::vector<Instance> instances;
        float reach = 0.0f;  // the largest instance's bounding radius this frame
        bool aroundEye = false;  // an instance's bounds hold the camera: its inside faces show
    };
    struct Drawn {
        const BatchKey* key;
        Batch* batch;
    };

    // Each opaque, shadow-casting mesh under a live `StaticShadows`, with that root's ground height.
    static void forEachShadowCaster(const Engine& engine, const std::function<void(MeshRenderer&, float)>& fn);
    struct Caster {
        Handle<MeshRenderer> renderer;
        std::uint64_t pose;
    };
    // A digest of what the bake reads (each caster's mesh, ground plane and world pose): when it
    // moves on, the shadows are baked again. `casters`, when given, gets each caster and its pose.
    static std::uint64_t shadowCastersKey(const Engine& engine, std::vector<Caster>* casters = nullptr);
    bool castersChanged();
    GpuMesh& gpu(const std::shared_ptr<const Mesh>& mesh);
    void add(const std::shared_ptr<const Mesh>& mesh, GLuint texture, int mode, const glm::mat4& model,
             glm::vec4 color, float reach, bool aroundEye = false);
    void collectBlobs();
    // Translucent batches cull the back faces of closed meshes.
    void drawBatches(std::size_t begin, std::size_t end, std::size_t& offset, bool translucent = false);
    void drawSky(const glm::mat4& viewProj, glm::vec3 eye, const SkyLook& look);
    void drawShadows(const SkyLook& look, const DirectionalLight* sun, glm::vec3 toSun);
    void forget(std::uint64_t serial);

    Engine& engine_;
    TextureCache& textures_;
    GLuint program_ = 0, plainProgram_ = 0, skyProgram_ = 0, instanceBuffer_ = 0, skyVao_ = 0, blobTexture_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<BatchKey, Batch, KeyHash> batches_;
    std::vector<Instance> upload_;
    std::vector<Drawn> order_;  // opaque batches, small things first, then the translucent ones
    glm::vec4 planes_[6];
    SceneStats stats_;
    ShadowMode shadows_ = ShadowMode::Baked;
    // The baked shadows and the sun direction and number of shadowed roots they were baked for;
    // a scene change (prune) lets them go.
    std::shared_ptr<const Mesh> baked_;
    glm::vec3 bakedSun_{0.0f};
    std::uint64_t bakedCasters_ = 0;
    std::vector<Caster> casters_;  // what the bake read, and each one's pose then
    int castersLook_ = 0;
};

}  // namespace cb
