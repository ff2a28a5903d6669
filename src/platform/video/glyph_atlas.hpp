#pragma once
// Text glyphs rendered by SDL2_ttf into one atlas texture, keyed by pixel size and code point.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/video/gl.hpp"

typedef struct _TTF_Font TTF_Font;

namespace cb {

struct Glyph {
    glm::vec4 uv{0.0f};   // u0, v0, u1, v1 in the atlas
    glm::vec2 size{0.0f};  // of the rendered cell, pixels
    float advance = 0.0f;
    bool ok = false;
};

class GlyphAtlas {
public:
    // The system's DejaVu Sans (fonts-dejavu-core); a missing font is logged once, and text is
    // then left undrawn instead of failing the window.
    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    bool hasFont() const { return !fontPath_.empty(); }
    const Glyph& glyph(int pixelSize, char32_t codePoint);
    float kerning(int pixelSize, char32_t a, char32_t b);
    float lineHeight(int pixelSize);
    float ascent(int pixelSize);
    GLuint texture() const { return texture_; }
    // Starts again empty when the atlas filled up during the last frame.
    void beginFrame();

    static std::filesystem::path findFont();

private:
    TTF_Font* font(int pixelSize);
    static std::uint64_t key(int size, char32_t c) { return (static_cast<std::uint64_t>(size) << 32) | c; }

    std::filesystem::path fontPath_;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    GLuint texture_ = 0;
    int size_ = 2048;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    bool full_ = false;
    bool ttfStarted_ = false;
};

}  // namespace cb
