// Which mesh a round primitive draws from by its size on screen. Chosen without a GL context.
#include <gtest/gtest.h>

#include "platform/render/mesh.hpp"
#include "platform/video/scene_renderer.hpp"

namespace facetstest {

using cb::SceneRenderer;
namespace primitives = cb::primitives;

// Small on screen, the shared sphere and cylinder draw from fewer facets; large, and any other
// mesh at any size, keep their own.
TEST(Facets, SmallRoundPrimitivesDrawFromFewerFacetsAndOthersKeepTheirOwn) {
    struct Case {
        const char* what;
        const std::shared_ptr<const cb::Mesh>& mesh;
        float pixels;
        bool coarse;
    };
    const Case cases[] = {
        {"sphere large", primitives::sphere(), 200.0f, false},
        {"sphere just large enough", primitives::sphere(), 24.0f, false},
        {"sphere small", primitives::sphere(), 23.0f, true},
        {"sphere a pixel", primitives::sphere(), 1.0f, true},
        {"cylinder large", primitives::cylinder(), 60.0f, false},
        {"cylinder small", primitives::cylinder(), 5.0f, true},
        {"box small", primitives::box(), 5.0f, false},
        {"disc small", primitives::disc(), 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& drawn = SceneRenderer::coarse(c.mesh, c.pixels);
        if (!c.coarse) {
            EXPECT_EQ(drawn, c.mesh);
            continue;
        }
        ASSERT_NE(drawn, c.mesh);
        EXPECT_GT(drawn->triangleCount(), 0u);
        EXPECT_LE(drawn->triangleCount(), c.mesh->triangleCount() / 2);
        EXPECT_EQ(drawn, SceneRenderer::coarse(c.mesh, c.pixels / 2)) << "one coarse mesh, shared";
        EXPECT_NEAR(drawn->bounds().extents().x, c.mesh->bounds().extents().x, 0.05f) << "the same size, up to its facets";
    }
}

}  // namespace facetstest
