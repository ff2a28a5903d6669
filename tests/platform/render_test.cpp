// Textures decoded from picture bytes, materials' slots and keywords, cameras.
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include <glm/gtc/matrix_transform.hpp>

#include "support/engine_fixture.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/material.hpp"
#include "platform/render/sprite.hpp"

namespace rendertest {

using Bytes = std::vector<std::uint8_t>;

// A 3x2 picture with distinct colours and alpha, encoded by SDL2_image.
Bytes encode(bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                               10, 20, 30, 128, 255, 255, 255, 0, 0, 0, 0, 255};
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, px + y * 12, 12);
    Bytes buf(64 * 1024);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
    const int rc = jpeg ? IMG_SaveJPG_RW(s, rw, 0, 95) : IMG_SavePNG_RW(s, rw, 0);
    const auto size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    EXPECT_EQ(rc, 0) << IMG_GetError();
    buf.resize(static_cast<std::size_t>(size));
    return buf;
}

struct TextureTest : cbtest::EngineFixture {};

TEST_F(TextureTest, DecodesPngPixelsExactly) {
    cb::Texture tex("Wall");
    const Bytes png = encode(false);
    ASSERT_TRUE(tex.decode(png));
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.height(), 2);
    EXPECT_EQ(tex.pixels(), (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                   10, 20, 30, 128, 255, 255, 255, 0, 0, 0, 0, 255}));
}

TEST_F(TextureTest, DecodesJpeg) {
    cb::Texture tex("Photo");
    ASSERT_TRUE(tex.decode(encode(true)));
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.height(), 2);
    EXPECT_EQ(tex.pixel(0, 0).a, 1.0f);  // JPEG has no alpha
}

TEST_F(TextureTest, BrokenPictureIsAnErrorAndKeepsTheOldPixels) {
    const Bytes png = encode(false);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"garbage", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', 0, 1, 2, 3}},
        {"truncated png", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
        {"empty", Bytes{}},
        {"png signature only", Bytes(png.begin(), png.begin() + 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cb::Texture tex("Splash");
        tex.checker(4, 4, 2, {1, 0, 0, 1}, {0, 0, 1, 1});
        const Bytes before = tex.pixels();
        const auto revision = tex.revision();
        cb::Logger::instance().clearCapture();
        EXPECT_FALSE(tex.decode(c.bytes));
        EXPECT_TRUE(loggedPart("Texture 'Splash': cannot decode picture"));
        EXPECT_EQ(cb::Logger::instance().lines().back().level, cb::LogLevel::Error);
        EXPECT_EQ(tex.pixels(), before);
        EXPECT_EQ(tex.width(), 4);
        EXPECT_EQ(tex.revision(), revision);
    }
}

TEST_F(TextureTest, ProceduralPatternsAndSpriteRectangle) {
    cb::Texture tex;
    tex.checker(4, 2, 1, {1, 0, 0, 1}, {0, 0, 0, 0.5f});
    EXPECT_EQ(tex.pixel(0, 0), glm::vec4(1, 0, 0, 1));
    EXPECT_NEAR(tex.pixel(1, 0).a, 0.5f, 1.0f / 255);
    EXPECT_EQ(tex.pixel(1, 1), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(tex.pixel(9, 9), glm::vec4(0.0f));
    EXPECT_FALSE(tex.setPixels(2, 2, Bytes(15)));
    EXPECT_EQ(tex.width(), 4);

    cb::Sprite sprite(&tex);
    EXPECT_EQ(sprite.size(), glm::vec2(4, 2));
    EXPECT_EQ(sprite.pivot, glm::vec2(0.5f));
}

TEST(Material, TextureSlotsAndKeywords) {
    cb::Texture a("a"), b("b");
    cb::Material m("Ground");
    m.mainTexture = &a;
    EXPECT_FALSE(m.hasTexture("_EmissionMap"));
    EXPECT_FALSE(m.texture("_EmissionMap"));
    m.setTexture("_EmissionMap", &a);
    m.setTexture("_EmissionMap", &b);  // replaces
    m.setTexture("_DetailAlbedoMap", &a);
    EXPECT_EQ(m.texture("_EmissionMap").get(), &b);
    EXPECT_EQ(m.textures().size(), 2u);
    EXPECT_EQ(m.mainTexture.get(), &a);

    m.enableKeyword("_EmissionMap");
    m.enableKeyword("_EmissionMap");
    m.enableKeyword("_DetailAlbedoMap");
    m.disableKeyword("_DetailAlbedoMap");
    m.disableKeyword("_Unknown");
    EXPECT_TRUE(m.isKeywordEnabled("_EmissionMap"));
    EXPECT_FALSE(m.isKeywordEnabled("_DetailAlbedoMap"));
    EXPECT_EQ(m.keywords().size(), 1u);
}

struct CameraTest : cbtest::EngineFixture {};

TEST_F(CameraTest, RendersWhileEnabledAndLooksAlongItsForward) {
    cb::Camera* cam = nullptr;
    start([&](cb::Scene& s) {
        auto& o = s.createObject("Main Camera");
        o.transform().setPosition({0, 2, 0});
        o.transform().setEulerAngles({0, 90, 0});  // facing +X
        cam = &o.addComponent<cb::Camera>();
    });
    EXPECT_TRUE(cam->isRendering());
    cam->setEnabled(false);
    EXPECT_FALSE(cam->isRendering());
    const glm::vec4 ahead = cam->view() * glm::vec4(5, 2, 0, 1);  // 5 units in front
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, -5.0f, 1e-4f);
    // Facing +X, the camera's right is -Z: it must land on the right of the picture, not mirrored.
    const glm::vec4 right = cam->view() * glm::vec4(5, 2, -1, 1);
    EXPECT_NEAR(right.x, 1.0f, 1e-4f);
}

}  // namespace rendertest
