#pragma once
// Draws every live canvas over the 3D view at its reference resolution, mapped to the window
// through Canvas::canvasToScreen (the same mapping pointer input uses), with the ad SDK's
// placeholders among them (kAdsSortOrder), and the frame-time overlay.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"
#include "platform/video/glyph_atlas.hpp"
#include "platform/video/texture_cache.hpp"

namespace cb {

class AdMediationSdk;

// A rich text broken into runs by its <size=N> and <color=#rrggbb> tags.
struct TextRun {
    std::u32string text;
    float size = 24.0f;  // canvas units
    glm::vec4 color{1.0f};
};
std::vector<TextRun> parseRichText(const std::string& rich, float baseSize, glm::vec4 baseColor);
// The same into `runs`, reusing its entries; returns how many are this text's (the rest are spare).
std::size_t parseRichText(std::string_view rich, float baseSize, glm::vec4 baseColor, std::vector<TextRun>& runs);

// The live canvases in drawing order (sort order, then creation), for drawing and hit tests.
void canvasesInOrder(const Engine& engine, std::vector<Canvas*>& out);

class UiRenderer {
public:
    UiRenderer(Engine& engine, TextureCache& textures);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // `pressed`: the object a pointer holds down now (drawn in its pressed look). `background`:
    // no 3D view was drawn, and the screen is cleared to this colour first.
    void draw(glm::ivec2 size, const SceneObject* pressed, std::optional<glm::vec4> background = std::nullopt);
    // Plain lines at the bottom's middle, over everything, one a row.
    void drawOverlay(glm::ivec2 size, const std::vector<std::string>& lines);
    // Where drawOverlay puts them (pixels, top-left origin).
    UiRect overlayBox(glm::ivec2 size, const std::vector<std::string>& lines);

private:
    struct Vertex {
        glm::vec2 pos, uv;
        glm::vec4 color;
    };
    void quad(GLuint texture, glm::vec2 min, glm::vec2 max, glm::vec4 uv, glm::vec4 color);
    void roundedRect(glm::vec2 min, glm::vec2 max, float radius, glm::vec4 color);
    void cut();
    void flush();
    void clearBackground();
    void useScreen();
    void drawObject(SceneObject& o, const Canvas& canvas, float scale, bool dimmed, const SceneObject* pressed);
    struct TextStyle {
        std::string_view text;
        float fontSize;
        glm::vec4 color;
        TextAlign align;
    };
    void drawText(const TextStyle& t, glm::vec2 min, glm::vec2 max, float scale, float alpha);
    void drawSlider(const class Slider& slider, glm::vec2 min, glm::vec2 max, float alpha);
    // The ring the stick can reach, around its rest position; toScreen maps canvas pixels.
    void drawStickReach(const class Joystick& stick, glm::vec2 min, glm::vec2 max, float toScreen, float alpha);
    void drawRadar(const class MinimapRadar& radar, glm::vec2 min, glm::vec2 max, float alpha);
    void drawAds(const AdMediationSdk& sdk, float dp);
    void label(const std::string& text, glm::vec2 min, glm::vec2 max, int px, glm::vec4 color);
    glm::vec2 toScreen(const Canvas& c, glm::vec2 p) const { return c.canvasToScreen(p, screen_); }

    Engine& engine_;
    TextureCache& textures_;
    GlyphAtlas glyphs_;
    GLuint program_ = 0, plainProgram_ = 0, usedProgram_ = 0, vao_ = 0, vbo_ = 0, circle_ = 0, rounded_ = 0, ring_ = 0;
    GLuint current_ = 0;
    // A pass's quads go up in one upload at its end, drawn as runs of one texture each: a
    // buffer written again while the rasteriser still holds its draws would make the driver
    // wait for them, and every wait splits the frame.
    struct Run {
        GLuint texture;
        GLint first;
        GLsizei count;
    };
    std::vector<Vertex> vertices_;
    std::vector<Run> pending_;
    std::size_t runStart_ = 0;
    // Scratch kept from frame to frame.
    struct Item {
        char32_t c;
        int px;
        glm::vec4 color;
    };
    struct Line {
        std::size_t begin, end;
        float width = 0, height = 0, ascent = 0;
    };
    std::vector<TextRun> runs_;
    std::vector<Item> items_;
    std::vector<Line> lines_;
    std::vector<Canvas*> canvases_;
    glm::vec2 screen_{0.0f};
    std::optional<glm::vec4> background_;
};

}  // namespace cb
