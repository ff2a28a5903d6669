// The scenery's baked shadows: what casts one and where it falls. Worked out without a GL
// context, so these run wherever the tests do.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/video/scene_renderer.hpp"
#include "scenes/models/model_kit.hpp"

namespace shadowtest {

using namespace cb::scenes::models;

// What the triangles cover on the ground plane, and how far they reach.
struct Outline {
    double area = 0.0;
    glm::vec3 min{1e9f}, max{-1e9f};
};

Outline measure(const cb::Mesh& m) {
    Outline o;
    for (const auto& v : m.vertices) {
        o.min = glm::min(o.min, v.position);
        o.max = glm::max(o.max, v.position);
    }
    for (std::size_t k = 0; k + 2 < m.indices.size(); k += 3) {
        const glm::vec3 a = m.vertices[m.indices[k]].position, b = m.vertices[m.indices[k + 1]].position,
                        c = m.vertices[m.indices[k + 2]].position;
        o.area += ((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x)) * 0.5;
    }
    o.area = std::abs(o.area);  // one winding throughout: a folded outline would cancel out
    return o;
}

// A bare engine: the bake reads the scene only, and needs none of the game's services.
struct ShadowTest : ::testing::Test {
    // A scene with a shadowed scenery root; `dress` puts meshes on it.
    cb::Mesh bake(const std::function<void(cb::Scene&, cb::SceneObject&)>& dress, glm::vec3 sun = {1, -1, 0}) {
        const std::string name = "Shadows " + std::to_string(++scenes);
        engine.addScene(name, [&](cb::Scene& s) {
            cb::SceneObject& root = s.createObject("Scenery");
            root.addComponent<cb::StaticShadows>();
            dress(s, root);
        });
        engine.loadScene(name);
        engine.applySceneSwitch();
        return cb::SceneRenderer::bakeShadows(engine, glm::normalize(sun));
    }
    cb::Engine engine;
    int scenes = 0;
};

TEST_F(ShadowTest, AStandingBoxCastsItsOutlineAwayFromTheSun) {
    const cb::Mesh m = bake([](cb::Scene& s, cb::SceneObject& root) {
        box(root, paint(s, "Stone", {0.5f, 0.5f, 0.5f, 1.0f}), {0, 2, 0}, {2, 4, 6});
    }, {1, -1, 0.5f});
    const Outline o = measure(m);
    // The foot (x -1..1, z -3..3) and the 4 m high top slid by (4, 2): the hexagon
    // (-1,-3) (1,-3) (5,-1) (5,5) (3,5) (-1,3), of 40 square metres.
    EXPECT_EQ(m.vertices.size(), 6u);
    EXPECT_NEAR(o.area, 40.0, 1e-3);
    EXPECT_NEAR(o.min.x, -1.0f, 1e-4f);
    EXPECT_NEAR(o.max.x, 5.0f, 1e-4f);
    EXPECT_NEAR(o.min.z, -3.0f, 1e-4f);
    EXPECT_NEAR(o.max.z, 5.0f, 1e-4f);
    EXPECT_GT(o.min.y, 0.05f) << "lifted over the roads and markings on the ground";
    EXPECT_EQ(o.min.y, o.max.y) << "flat on the plane";
    // A post under a sun straight above: the outline of its twenty sides, each corner once.
    const cb::Mesh post = bake([](cb::Scene& s, cb::SceneObject& root) {
        cylinderY(root, paint(s, "Stone", {0.5f, 0.5f, 0.5f, 1.0f}), {0, 2, 0}, 2.0f, 4.0f);
    }, {0, -1, 0});
    EXPECT_EQ(post.vertices.size(), 20u);
    EXPECT_NEAR(measure(post).area, 0.5 * 20 * std::sin(2 * 3.14159265 / 20), 1e-3);
}

TEST_F(ShadowTest, OnlyWhatStandsAboveTheGroundPlaneCasts) {
    // A mound: a ball sunk 10 m into the ground. With the sun straight above, its shadow is the
    // part above the ground (17.3 m round), not the whole ball's 20 m.
    Outline o = measure(bake([](cb::Scene& s, cb::SceneObject& root) {
        ball(root, paint(s, "Grass", {0.3f, 0.6f, 0.3f, 1.0f}), {0, -10, 0}, glm::vec3(40.0f));
    }, {0, -1, 0}));
    EXPECT_GT(o.max.x, 15.0f);
    EXPECT_LT(o.max.x, 17.5f);
    EXPECT_LT(o.area, 3.1416 * 17.4 * 17.4);
    // A plane raised to 5 m: a box standing below it casts nothing on it.
    const cb::Mesh under = bake([](cb::Scene& s, cb::SceneObject& root) {
        root.getComponent<cb::StaticShadows>()->groundHeight = 5.0f;
        box(root, paint(s, "Stone", {0.5f, 0.5f, 0.5f, 1.0f}), {0, 2, 0}, {2, 4, 2});
    });
    EXPECT_TRUE(under.indices.empty());
}

TEST_F(ShadowTest, FlatGlassLooseOrSwitchedOffMeshesCastNone) {
    using Dress = std::function<void(cb::Scene&, cb::SceneObject&)>;
    const struct {
        const char* what;
        Dress dress;
        glm::vec3 sun;
    } cases[] = {
        {"a road on the ground",
         [](cb::Scene& s, cb::SceneObject& root) { box(root, paint(s, "Asphalt", {0.4f, 0.4f, 0.4f, 1}), {0, 0.02f, 0}, {9, 0.04f, 100}); },
         {1, -1, 0}},
        {"glass", [](cb::Scene& s, cb::SceneObject& root) { box(root, paint(s, "Glass", {0.8f, 0.8f, 0.9f, 0.6f}), {0, 2, 0}, {2, 4, 2}); },
         {1, -1, 0}},
        {"a box outside the shadowed scenery",
         [](cb::Scene& s, cb::SceneObject&) { box(s.createObject("Mover"), paint(s, "Paint", {1, 0, 0, 1}), {0, 2, 0}, {2, 4, 2}); },
         {1, -1, 0}},
        {"a mesh that casts no shadow",
         [](cb::Scene& s, cb::SceneObject& root) { box(root, paint(s, "Stone", {0.5f, 0.5f, 0.5f, 1}), {0, 2, 0}, {2, 4, 2}).castsShadow = false; },
         {1, -1, 0}},
        {"a switched-off scenery root",
         [](cb::Scene& s, cb::SceneObject& root) {
             box(root, paint(s, "Stone", {0.5f, 0.5f, 0.5f, 1}), {0, 2, 0}, {2, 4, 2});
             root.getComponent<cb::StaticShadows>()->setEnabled(false);
         },
         {1, -1, 0}},
        {"a sun on the horizon",
         [](cb::Scene& s, cb::SceneObject& root) { box(root, paint(s, "Stone", {0.5f, 0.5f, 0.5f, 1}), {0, 2, 0}, {2, 4, 2}); },
         {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(bake(c.dress, c.sun).indices.empty());
    }
}

}  // namespace shadowtest
