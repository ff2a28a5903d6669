/*
 * Rasterises glyphs on demand into one texture and remembers where each lies. glyph looks in the
 * cache first, then renders with the font opened for that size and uploads the cell at a pen that
 * fills the texture row by row. When a cell does not fit, full_ is set and the next beginFrame
 * drops the cache and rewinds the pen, so beginFrame belongs before a frame's first glyph call.
 * Without a font, glyphs stay not ok with zero advance, and line height and ascent fall back to
 * the pixel size.
 */
#include "platform/video/glyph_atlas.hpp"

#include <algorithm>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/core/log.hpp"

namespace cb {

std::filesystem::path GlyphAtlas::findFont() {
    std::error_code ec;
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                          "/usr/local/share/fonts/DejaVuSans.ttf"})
        if (std::filesystem::is_regular_file(p, ec)) return p;
    return {};
}

GlyphAtlas::GlyphAtlas() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(size_) * size_ * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    // Glyphs are rendered at the size they are drawn and placed on whole pixels, so each pixel
    // falls on one texel's centre: one texel is what four would blend to, at a quarter of the cost.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (TTF_Init() != 0) {
        log::errorf("text: cannot start the font renderer: {}", TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    fontPath_ = findFont();
    if (fontPath_.empty()) log::error("text: DejaVu Sans not found (install fonts-dejavu-core); text is not drawn");
}

GlyphAtlas::~GlyphAtlas() {
    // Fonts must be closed while SDL_ttf is still running, so before TTF_Quit.
    for (auto& [s, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
    glDeleteTextures(1, &texture_);
}

TTF_Font* GlyphAtlas::font(int pixelSize) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = fontPath_.empty() ? nullptr : TTF_OpenFont(fontPath_.c_str(), pixelSize);
    if (!f && !fontPath_.empty()) log::errorf("text: cannot open {} at {} px: {}", fontPath_.string(), pixelSize, TTF_GetError());
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // A failed open is stored as null too, so the error is logged once per size rather than at
    // each lookup.
    fonts_[pixelSize] = f;
    return f;
}

void GlyphAtlas::beginFrame() {
    if (!full_) return;
    // Clearing ends the references glyph handed out; the texels stay until new cells are uploaded
    // over them.
    glyphs_.clear();
    penX_ = penY_ = rowHeight_ = 0;
    full_ = false;
}

float GlyphAtlas::lineHeight(int pixelSize) {
    TTF_Font* f = font(pixelSize);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : static_cast<float>(pixelSize);
}

float GlyphAtlas::ascent(int pixelSize) {
    TTF_Font* f = font(pixelSize);
    return f ? static_cast<float>(TTF_FontAscent(f)) : static_cast<float>(pixelSize);
}

float GlyphAtlas::kerning(int pixelSize, char32_t a, char32_t b) {
    TTF_Font* f = font(pixelSize);
    return f ? static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f, a, b)) : 0.0f;
}

const Glyph& GlyphAtlas::glyph(int pixelSize, char32_t c) {
    Glyph& g = glyphs_[key(pixelSize, c)];
    // A space never becomes ok, so its advance marks it as cached; an entry with neither set is
    // tried again.
    if (g.ok || g.advance > 0.0f) return g;
    TTF_Font* f = font(pixelSize);
    if (!f) return g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
    g.advance = static_cast<float>(advance);
    if (c == U' ') return g;
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(f, c, SDL_Color{255, 255, 255, 255});
    if (!rendered) return g;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return g;
    const int w = rgba->w, h = rgba->h;
    // Each cell takes one spare pixel to its right and below. With the pen at 2030 a cell 20 wide
    // needs 2051 of 2048, so it starts a new row under the tallest cell of this one.
    if (penX_ + w + 1 > size_) {
        penX_ = 0;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (w + 1 > size_ || penY_ + h + 1 > size_) {
        full_ = true;  // this glyph waits for the next frame's fresh atlas
        SDL_FreeSurface(rgba);
        // Zero advance with ok false makes a later call try again instead of taking the entry as
        // cached.
        g.advance = 0.0f;
        return g;
    }
    // SDL may pad rows (pitch above w * 4), so they are copied one by one into a tight buffer.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(w) * 4, px.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
    SDL_FreeSurface(rgba);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const float s = static_cast<float>(size_);
    g.uv = {penX_ / s, penY_ / s, (penX_ + w) / s, (penY_ + h) / s};
    g.size = {static_cast<float>(w), static_cast<float>(h)};
    g.ok = true;
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    return g;
}

}  // namespace cb
