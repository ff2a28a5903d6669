// Textures decoded from picture bytes, materials' slots and keywords, cameras.
#include <cstring>
#include <filesystem>
#include <fstream>

#include <SDL.h>
#include <SDL_image.h>

#include <glm/gtc/matrix_transform.hpp>

#include "support/engine_fixture.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/sprite.hpp"

namespace rendertest {

using Bytes = std::vector<std::uint8_t>;

// A 3x2 picture with distinct colours and alpha, encoded by SDL2_image.
Bytes encode(bool jpeg) {
    // RGBA32 names a byte order, so the bytes in memory run R, G, B, A on any host and the px
    // table can be copied in as it stands.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                               10, 20, 30, 128, 255, 255, 255, 0, 0, 0, 0, 255};
    // Rows go in one at a time because the surface's pitch may be more than the 12 bytes (3 pixels
    // of 4) that a row fills.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, px + y * 12, 12);
    Bytes buf(64 * 1024);
    // The stream writes straight into buf without owning it, so buf must keep its size until the
    // stream is closed.
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
    const int rc = jpeg ? IMG_SaveJPG_RW(s, rw, 0, 95) : IMG_SavePNG_RW(s, rw, 0);
    // The write position is the encoded length; it has to be read before the close frees the
    // stream, and buf is then cut to it.
    const auto size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    EXPECT_EQ(rc, 0) << IMG_GetError();
    buf.resize(static_cast<std::size_t>(size));
    return buf;
}

// A JPEG that is only its header, declaring WIDTH x HEIGHT: the pixels would never fit.
Bytes jpegHeader(int width, int height) {
    Bytes b = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    // Height comes before width, each as two bytes with the high one first: a height of 4097 is
    // stored as 0x10, 0x01. The frame starts at offset 20, right after the bytes above.
    const Bytes frame = {0xff, 0xc0, 0x00, 0x11, 0x08, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                         static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    b.insert(b.end(), frame.begin(), frame.end());
    // Filler after the frame, so that the data does not simply end where the header does.
    b.resize(b.size() + 4096, 0x55);
    return b;
}

// A PNG whose IHDR declares WIDTH x HEIGHT (32-bit sides).
Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Each side is written highest byte first, width then height: 2000000000 becomes 0x77, 0x35,
    // 0x94, 0x00. The sides take offsets 16 to 23.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    b.resize(b.size() + 4096, 0);
    return b;
}

// Works on its own copy, so the caller's bytes stay whole. It shortens only while n is below the
// size; a larger n would pad with zeros.
Bytes cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

struct TextureTest : cbtest::EngineFixture {};

TEST_F(TextureTest, DecodesPngPixelsExactly) {
    cb::Texture tex("Wall");
    const Bytes png = encode(false);
    ASSERT_TRUE(tex.decode(png));
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.height(), 2);
    // Rows run from the top, 4 bytes a pixel. Colour must not be multiplied by alpha: the
    // half-clear pixel keeps 10, 20, 30 and the fully clear one stays white.
    EXPECT_EQ(tex.pixels(), (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                   10, 20, 30, 128, 255, 255, 255, 0, 0, 0, 0, 255}));
}

// What SDL2_image makes of the bytes, as RGBA rows: the decoder the game used before its own.
Bytes sdlDecoded(const Bytes& b) {
    SDL_RWops* rw = SDL_RWFromConstMem(b.data(), static_cast<int>(b.size()));
    // The 1 hands the stream to SDL2_image, which closes it whether or not the load succeeds, so
    // there is no close here.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    Bytes out;
    for (int y = 0; y < rgba->h; ++y) {
        // Only w * 4 bytes of each row are taken, which drops any padding up to the pitch and
        // leaves rows packed as in Texture::pixels().
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return out;
}

// A 5x3 picture of 4 palette colours, one of them see-through, saved as a paletted PNG.
Bytes palettedPng() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 8, SDL_PIXELFORMAT_INDEX8);
    const SDL_Color colours[4] = {{200, 10, 10, 255}, {10, 200, 10, 255}, {10, 10, 200, 255}, {90, 90, 90, 255}};
    SDL_SetPaletteColors(s->format->palette, colours, 0, 4);
    // Index 3 becomes the see-through colour although its palette entry has alpha 255, so the
    // decoder has to take transparency from the palette rather than from a channel.
    SDL_SetColorKey(s, SDL_TRUE, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) static_cast<std::uint8_t*>(s->pixels)[y * s->pitch + x] = static_cast<std::uint8_t>((x + y) % 4);
    Bytes buf(64 * 1024);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
    EXPECT_EQ(IMG_SavePNG_RW(s, rw, 0), 0) << IMG_GetError();
    buf.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return buf;
}

TEST_F(TextureTest, DecodesEveryPictureToWhatSdlImageDecodes) {
    std::vector<std::pair<std::string, Bytes>> pictures = {
        {"rgba png", encode(false)}, {"jpeg", encode(true)}, {"paletted png with a see-through colour", palettedPng()}};
    // Looks at the top level of the folder only, and the extension must be exactly ".jpg" in lower
    // case.
    for (const auto& e : std::filesystem::directory_iterator(CELLBLOCK_SOURCE_ASSETS))
        if (e.path().extension() == ".jpg") {
            std::ifstream in(e.path(), std::ios::binary);
            pictures.emplace_back(e.path().filename().string(), Bytes(std::istreambuf_iterator<char>(in), {}));
        }
    // Three pictures are built above, so a fourth proves that at least one was found in the assets
    // folder.
    ASSERT_GE(pictures.size(), 4u) << "the shipped pictures are missing";
    for (const auto& [what, bytes] : pictures) {
        SCOPED_TRACE(what);
        cb::Texture tex("Picture");
        ASSERT_TRUE(tex.decode(bytes));
        const Bytes expected = sdlDecoded(bytes);
        // Sizes are compared first; if sdlDecoded failed it returned nothing, and the test stops
        // here.
        ASSERT_EQ(tex.pixels().size(), expected.size());
        // Comparing inside EXPECT_TRUE keeps a failure from printing the contents of two large
        // buffers. The match is exact, for JPEG as well.
        EXPECT_TRUE(tex.pixels() == expected) << "decoded pixels differ";
    }
}

TEST_F(TextureTest, DecodesJpeg) {
    cb::Texture tex("Photo");
    ASSERT_TRUE(tex.decode(encode(true)));
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.height(), 2);
    EXPECT_EQ(tex.pixel(0, 0).a, 1.0f);  // JPEG has no alpha
}

// A W x H picture of one colour, encoded by SDL2_image.
Bytes plain(int w, int h, bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
    // Raw size plus 64 KB of headroom, since a picture that barely compresses can outgrow its
    // pixels. The cast comes first so the product is computed in size_t, not int.
    Bytes buf(static_cast<std::size_t>(w) * h * 4 + 65536);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
    const int rc = jpeg ? IMG_SaveJPG_RW(s, rw, 0, 90) : IMG_SavePNG_RW(s, rw, 0);
    buf.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    EXPECT_EQ(rc, 0) << IMG_GetError();
    return buf;
}

// A picture larger than it is shown is kept at a whole fraction that fits, not at full size.
TEST_F(TextureTest, APictureLargerThanItIsShownIsKeptShrunkToFit) {
    struct Case {
        int w, h, maxSide;
        bool jpeg;
        int keptW, keptH;
    };
    // 4096x2048 is quartered to 1024x512. The 3000x1000 JPEG is also quartered, though a third
    // would fit, while the 3001x999 PNG is cut to a third with the odd side rounded up: 3001 / 3
    // gives 1001. 800x600 already fits and is left alone.
    for (const Case& c : {Case{4096, 2048, 1024, true, 1024, 512}, Case{4096, 2048, 1024, false, 1024, 512},
                          Case{3000, 1000, 1024, true, 750, 250}, Case{3001, 999, 1024, false, 1001, 333},
                          Case{800, 600, 1024, true, 800, 600}}) {
        SCOPED_TRACE(fmt::format("{}x{} {}", c.w, c.h, c.jpeg ? "jpeg" : "png"));
        cb::Texture tex("Splash");
        ASSERT_TRUE(tex.decode(plain(c.w, c.h, c.jpeg), c.maxSide));
        EXPECT_EQ(tex.width(), c.keptW);
        EXPECT_EQ(tex.height(), c.keptH);
        EXPECT_EQ(tex.pixels().size(), static_cast<std::size_t>(c.keptW) * c.keptH * 4);
        // pixel() gives channels from 0 to 1, so they are scaled back to bytes. The picture is one
        // colour, so shrinking must not change it; the tolerance of 6 leaves room for JPEG loss.
        const glm::vec4 mid = tex.pixel(c.keptW / 2, c.keptH / 2) * 255.0f;
        EXPECT_NEAR(mid.r, 200.0f, 6.0f);
        EXPECT_NEAR(mid.g, 40.0f, 6.0f);
    }
}

TEST_F(TextureTest, BrokenPictureIsAnErrorAndKeepsTheOldPixels) {
    const Bytes png = encode(false);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* why = "";  // a part of the error after the common start
    } cases[] = {
        {"garbage", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', 0, 1, 2, 3}},
        {"truncated png", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
        {"empty", Bytes{}},
        {"png signature only", Bytes(png.begin(), png.begin() + 8)},
        // Refused from the header alone, before the decoder could ask for the memory.
        {"jpeg header of 12000x12000", jpegHeader(12000, 12000), "12000x12000 pixels refused"},
        {"png header of 3x2000000000", pngHeader(3, 2000000000), "3x2000000000 pixels refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cb::Texture tex("Splash");
        // A known 4x4 picture is put in first, so that a failed decode has something it could
        // damage.
        tex.checker(4, 4, 2, {1, 0, 0, 1}, {0, 0, 1, 1});
        const Bytes before = tex.pixels();
        // Taken after checker(), so an equal value later means the failed decode did not mark the
        // texture as changed.
        const auto revision = tex.revision();
        // Drops the lines logged by earlier cases; otherwise their errors could satisfy the checks
        // below.
        cb::Logger::instance().clearCapture();
        EXPECT_FALSE(tex.decode(c.bytes));
        EXPECT_TRUE(loggedPart("Texture 'Splash': cannot decode picture"));
        EXPECT_TRUE(loggedPart(c.why));
        EXPECT_EQ(cb::Logger::instance().lines().back().level, cb::LogLevel::Error);
        EXPECT_EQ(tex.pixels(), before);
        EXPECT_EQ(tex.width(), 4);
        EXPECT_EQ(tex.revision(), revision);
    }
}

TEST_F(TextureTest, TheSizeComesFromTheHeaderAndAPicturePastTheCapsIsRefused) {
    Bytes segmentsFirst = jpegHeader(640, 480);  // comment and table segments before the frame
    const Bytes extra = {0xff, 0xfe, 0x00, 0x05, 'h', 'i', '!', 0xff, 0xdb, 0x00, 0x03, 0x00};
    // Inserted after the two-byte start marker, these 12 bytes push the frame from offset 20 to
    // 32. The reader has to step over each segment by its length, which counts its own two bytes:
    // 5 covers "hi!".
    segmentsFirst.insert(segmentsFirst.begin() + 2, extra.begin(), extra.end());
    struct Case {
        const char* what;
        Bytes bytes;
        // Empty when no usable size can be read. A picture past the caps still reports its size;
        // the refusal is a separate answer.
        std::optional<cb::PictureSize> size;
        std::string refusal;  // a part of it; empty: none
    };
    // The budget of 33554432 is 8192 * 4096, so 8192x4096 just passes and one more row fails.
    // 8193x16 is far below the budget and fails on its side alone. The cut at 26 ends between the
    // two height bytes, and the cut at 20 leaves a PNG its width but no height.
    const std::vector<Case> cases = {
        {"encoded png", encode(false), cb::PictureSize{3, 2}, ""},
        {"encoded jpeg", encode(true), cb::PictureSize{3, 2}, ""},
        {"jpeg with segments before the frame", segmentsFirst, cb::PictureSize{640, 480}, ""},
        {"jpeg at both caps", jpegHeader(8192, 4096), cb::PictureSize{8192, 4096}, ""},
        {"jpeg one past a side", jpegHeader(8193, 16), cb::PictureSize{8193, 16}, "8193x16 pixels refused: more than 8192 on a side"},
        {"jpeg past the pixel budget", jpegHeader(8192, 4097), cb::PictureSize{8192, 4097}, "more than 33554432 pixels"},
        {"png of 12000x12000", pngHeader(12000, 12000), cb::PictureSize{12000, 12000}, "12000x12000 pixels refused"},
        {"png side past 31 bits", pngHeader(0x80000000u, 1), std::nullopt, ""},
        {"jpeg of zero height", jpegHeader(100, 0), std::nullopt, ""},
        {"jpeg cut inside its frame", cut(jpegHeader(100, 100), 26), std::nullopt, ""},
        {"png cut before its sides", cut(encode(false), 20), std::nullopt, ""},
        {"not a picture", Bytes(64, 'x'), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto size = cb::Texture::headerSize(c.bytes);
        // Must be an ASSERT: the block below dereferences c.size on the strength of this match.
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(size->width, c.size->width);
            EXPECT_EQ(size->height, c.size->height);
        }
        // Bytes without a readable size are expected to give no refusal here; turning them down is
        // left to decode().
        const std::string refusal = cb::Texture::sizeRefusal(c.bytes);
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
}

TEST_F(TextureTest, ProceduralPatternsAndSpriteRectangle) {
    cb::Texture tex;
    // Cells are one pixel wide, so the colour follows x + y: (0,0) and (1,1) get the first, (1,0)
    // the second.
    tex.checker(4, 2, 1, {1, 0, 0, 1}, {0, 0, 0, 0.5f});
    EXPECT_EQ(tex.pixel(0, 0), glm::vec4(1, 0, 0, 1));
    // 0.5 has no exact value in 8 bits, as 127 / 255 and 128 / 255 lie on either side, hence a
    // tolerance of one step.
    EXPECT_NEAR(tex.pixel(1, 0).a, 0.5f, 1.0f / 255);
    EXPECT_EQ(tex.pixel(1, 1), glm::vec4(1, 0, 0, 1));
    // Reading outside the picture gives clear black.
    EXPECT_EQ(tex.pixel(9, 9), glm::vec4(0.0f));
    // 2x2 pixels need 16 bytes. With 15 the call is refused and the 4-wide picture stays.
    EXPECT_FALSE(tex.setPixels(2, 2, Bytes(15)));
    EXPECT_EQ(tex.width(), 4);

    cb::Sprite sprite(&tex);
    // A sprite made from a texture alone covers all of it, with its pivot in the middle.
    EXPECT_EQ(sprite.size(), glm::vec2(4, 2));
    EXPECT_EQ(sprite.pivot, glm::vec2(0.5f));
}

// Which meshes the renderer may draw see-through with their back faces culled.
TEST(Mesh, ClosedOnlyWithEveryEdgeRunOnceEachWay) {
    using namespace cb::primitives;
    // The mesh is taken by value, so the original is untouched. Triangle 5 is indices 15 to 17,
    // and removing it leaves its neighbours' edges without a partner.
    auto without = [](cb::Mesh m, std::size_t triangle) {
        m.indices.erase(m.indices.begin() + static_cast<long>(triangle * 3), m.indices.begin() + static_cast<long>(triangle * 3 + 3));
        return m;
    };
    // Swapping the last two corners reverses the winding, so the triangle's edges now run the same
    // way as those of its neighbours.
    auto flipped = [](cb::Mesh m, std::size_t triangle) {
        std::swap(m.indices[triangle * 3 + 1], m.indices[triangle * 3 + 2]);
        return m;
    };
    // Adds (a, c, b) for each (a, b, c), giving every edge its opposite, the border ones too. The
    // loop reads from one, since m grows as it goes.
    auto twoSided = [](const cb::Mesh& one) {
        cb::Mesh m = one;
        for (std::size_t t = 0; t < one.indices.size(); t += 3)
            m.indices.insert(m.indices.end(), {one.indices[t], one.indices[t + 2], one.indices[t + 1]});
        return m;
    };
    const struct {
        const char* name;
        cb::Mesh mesh;
        bool closed;
    } cases[] = {
        {"box", *box(), true},
        {"cylinder", *cylinder(), true},
        {"sphere", *sphere(), true},
        {"coarse sphere", makeSphere(4, 6), true},
        {"cone", *cone(), true},
        {"capsule", *capsule(2.0f), true},
        {"plane", *plane(), false},
        {"disc", *disc(), false},
        {"grid", *grid(4, 2.0f, 0.1f), false},
        {"box missing a face's triangle", without(*box(), 5), false},
        {"box with a triangle turned over", flipped(*box(), 5), false},
        {"plane drawn from both sides", twoSided(*plane()), true},
        {"empty", cb::Mesh{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mesh.closed(), c.closed) << c.name;
}

TEST(Material, TextureSlotsAndKeywords) {
    cb::Texture a("a"), b("b");
    cb::Material m("Ground");
    m.mainTexture = &a;
    // mainTexture is kept apart from the named slots: setting it fills none of them, and filling
    // them later leaves it as it was.
    EXPECT_FALSE(m.hasTexture("_EmissionMap"));
    EXPECT_FALSE(m.texture("_EmissionMap"));
    m.setTexture("_EmissionMap", &a);
    m.setTexture("_EmissionMap", &b);  // replaces
    m.setTexture("_DetailAlbedoMap", &a);
    EXPECT_EQ(m.texture("_EmissionMap").get(), &b);
    EXPECT_EQ(m.textures().size(), 2u);
    EXPECT_EQ(m.mainTexture.get(), &a);

    m.enableKeyword("_EmissionMap");
    // Enabling twice must not store the keyword twice, and disabling one that was never enabled
    // does nothing, so a single keyword is left at the end.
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
    // Filled in by the scene callback, so it may be used only after start() has run it.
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
    // view() is still expected to work on the camera just disabled. The point is level with the
    // camera at (0, 2, 0) and 5 units along +X; view space looks down -Z, so it lands at z = -5.
    const glm::vec4 ahead = cam->view() * glm::vec4(5, 2, 0, 1);  // 5 units in front
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, -5.0f, 1e-4f);
    // Facing +X, the camera's right is -Z: it must land on the right of the picture, not mirrored.
    const glm::vec4 right = cam->view() * glm::vec4(5, 2, -1, 1);
    // The point lies one unit towards -Z from the line of sight, so x is +1; a mirrored view would
    // give -1.
    EXPECT_NEAR(right.x, 1.0f, 1e-4f);
}

}  // namespace rendertest
