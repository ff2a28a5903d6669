/*
 * Turns canvases, ad placeholders and overlay lines into textured triangles in window pixels, with
 * the origin at the top left. Each pass sets screen_ and calls useScreen() first, because the
 * layout and the shaders both depend on that size. Whatever is painted then ends in quad(), which
 * appends vertices and closes a run when the texture changes; flush() uploads them together and
 * draws the runs in order, so later quads cover earlier ones. Text passes through parseRichText()
 * into runs, then single characters, then wrapped lines, before its glyphs become quads too. The
 * GL objects belong to the renderer, so a context must be current from its construction to its
 * destruction.
 */
#include "platform/video/ui_renderer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "platform/core/scene_object.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/packages/minimap_radar.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/ui/look.hpp"

namespace cb {

namespace {

// Positions arrive in pixels and leave in clip space, with y turned over: on a screen 1280 wide x
// = 640 becomes 0, and y = 0 becomes +1, the top edge.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The texel is multiplied by the vertex colour, so one white shape or glyph serves for every tint
// and opacity.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTex;
void main() { oColor = texture(uTex, vUv) * vColor; }
)";

// Plain rectangles need no texel: the software rasteriser pays most per pixel for the fetch.
const char* kUiPlainFragment = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

constexpr int kShapeSize = 64;
constexpr float kRoundedRadius = 24.0f;  // texels of the rounded-rectangle texture's corners

enum class Shape { Disc, Rounded, Ring };

// White shapes with soft edges: a disc, a rectangle with rounded corners for nine slices, and a
// thin ring (a joystick's reach).
GLuint shapeTexture(Shape shape) {
    // All four channels start at 255 and only alpha is written below. Colour stays white right
    // through the soft edge, so filtering brings in no dark fringe.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kShapeSize) * kShapeSize * 4, 255);
    const float half = kShapeSize * 0.5f;
    for (int y = 0; y < kShapeSize; ++y)
        for (int x = 0; x < kShapeSize; ++x) {
            // Distances are taken from the texel's centre, hence the half; this keeps the shapes
            // symmetrical about 32.
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // Signed distance to the shape's edge in texels, negative inside. The alpha step below
            // turns it into a ramp one texel wide: d = -0.5 is opaque, d = 0 is half covered, d =
            // 0.5 is clear.
            float d;
            if (shape == Shape::Disc) {
                // Radius 31 in a texture whose half is 32, so the edge fades out before the border
                // and is not cut off flat there.
                d = std::hypot(fx - half, fy - half) - (half - 1.0f);
            } else if (shape == Shape::Ring) {
                // A band 1.5 texels to either side of radius 29.5, so it covers radii 28 to 31.
                // With the soft edge it begins at 27.5 / 32, about 0.86 of the half size, which is
                // the limit drawRadar() uses for its dots.
                d = std::abs(std::hypot(fx - half, fy - half) - (half - 2.5f)) - 1.5f;
            } else {
                const float r = kRoundedRadius;
                // How far the texel lies beyond the straight part on each axis, zero within it.
                // Only where both are positive does the distance curve round a corner; elsewhere
                // it is the distance to a straight side.
                const float qx = std::max(std::abs(fx - half) - (half - r), 0.0f);
                const float qy = std::max(std::abs(fy - half) - (half - r), 0.0f);
                d = std::hypot(qx, qy) - (r - 1.0f);
            }
            px[(static_cast<std::size_t>(y) * kShapeSize + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::clamp(0.5f - d, 0.0f, 1.0f) * 255.0f);
        }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kShapeSize, kShapeSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Only level 0 exists. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete, so this setting is required.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Shapes are sampled right up to their borders; with repeat wrapping the filter would mix in
    // texels from the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Appends to `out` without clearing it, so callers that reuse a string clear it first. Malformed
// input cannot stop the decoding, since each pass of the loop consumes at least one byte.
void decodeUtf8(std::string_view s, std::u32string& out) {
    for (std::size_t k = 0; k < s.size();) {
        const auto c = static_cast<unsigned char>(s[k]);
        // The lead byte's high bits give the sequence length. A stray continuation byte such as
        // 0x80 matches none of the patterns and yields 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A bad lead byte, or a sequence running past the end, costs one byte and gives one
        // replacement character; decoding resumes at the following byte.
        if (n == 0 || k + n > s.size()) {
            out += U'\uFFFD';
            ++k;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. E2 82 AC gives 0x2, then 0x82, then 0x20AC, the euro sign.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[k + i]) & 0x3F);
        out += cp;
        k += n;
    }
}

std::optional<glm::vec4> parseColour(std::string_view v) {
    if (v == "white") return glm::vec4(1.0f);
    if (v == "black") return glm::vec4(0, 0, 0, 1);
    if (v == "red") return glm::vec4(1, 0.2f, 0.2f, 1);
    if (v == "green") return glm::vec4(0.2f, 0.9f, 0.3f, 1);
    if (v == "yellow") return glm::vec4(1, 0.9f, 0.2f, 1);
    if (v == "orange") return glm::vec4(1, 0.6f, 0.1f, 1);
    // The length is checked before v[0] is read, which also turns away an empty string. Seven
    // characters are #rrggbb, nine are #rrggbbaa.
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    if (v[0] != '#') return std::nullopt;
    glm::vec4 c(1.0f);
    // Runs three times for seven characters and four times for nine; without the fourth pair alpha
    // keeps its initial 1. "#ff8000" gives 1, 128 / 255 (about 0.5) and 0.
    for (std::size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        unsigned value = 0;
        for (char h : v.substr(1 + i * 2, 2)) {
            value <<= 4;
            if (h >= '0' && h <= '9') value |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') value |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') value |= static_cast<unsigned>(h - 'A' + 10);
            else return std::nullopt;
        }
        c[static_cast<int>(i)] = static_cast<float>(value) / 255.0f;
    }
    return c;
}

glm::vec4 radarColour(const std::string& icon) {
    if (icon == "goal") return {1.0f, 0.82f, 0.1f, 1.0f};
    if (icon == "jeep") return {0.3f, 0.85f, 0.35f, 1.0f};
    if (icon == "truck") return {0.95f, 0.55f, 0.15f, 1.0f};
    if (icon == "submarine") return {0.25f, 0.65f, 1.0f, 1.0f};
    if (icon == "helicopter") return {0.85f, 0.4f, 0.95f, 1.0f};
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

const char* sizeName(AdSize s) {
    switch (s) {
        case AdSize::Smart: return "smart banner";
        case AdSize::Standard: return "banner";
        case AdSize::Large: return "large banner";
        case AdSize::Rectangle: return "rectangle";
        case AdSize::FullScreen: return "full screen";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can still warn when a new size is not handled.
    return "banner";
}

}  // namespace

// Scans once, keeping a stack of sizes and one of colours whose tops style the text being read.
// Text is copied out only when a recognised tag or the end of the input closes it. Entries of
// `runs` past the returned count are left over from earlier texts and must not be read.
std::size_t parseRichText(std::string_view rich, float baseSize, glm::vec4 baseColor, std::vector<TextRun>& runs) {
    // Fixed stacks and reused runs: texts are laid out every frame, and a frame allocates nothing.
    constexpr std::size_t kDepth = 16;
    std::array<float, kDepth> sizes{};
    std::array<glm::vec4, kDepth> colours{};
    std::size_t sizeDepth = 0, colourDepth = 0, count = 0;
    sizes[0] = baseSize;
    colours[0] = baseColor;
    std::size_t pending = 0;  // start of the text not yet in a run; known tags end a run
    // Closes the text from `pending` up to `end` under the styles in force now, so it has to run
    // before a tag changes a stack. Adjacent tags leave nothing between them and produce no run.
    auto emit = [&](std::size_t end) {
        if (end > pending) {
            if (count == runs.size()) runs.emplace_back();
            TextRun& r = runs[count++];
            r.text.clear();
            decodeUtf8(rich.substr(pending, end - pending), r.text);
            r.size = sizes[sizeDepth];
            r.color = colours[colourDepth];
        }
    };
    for (std::size_t k = 0; k < rich.size(); ++k) {
        if (rich[k] != '<') continue;
        const std::size_t close = rich.find('>', k);
        // Without a closing bracket no further tag can exist, so the rest, this '<' included, goes
        // out as plain text.
        if (close == std::string_view::npos) break;
        const std::string_view tag = rich.substr(k + 1, close - k - 1);
        bool known = true;
        if (tag.starts_with("size=")) {
            float v = 0.0f;
            const std::string_view num = tag.substr(5);
            const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
            // The number must fill the whole tag and lie between 0 and 1000, both excluded.
            // "<size=20px>" fails because "px" is left over, and is shown as written.
            known = ec == std::errc() && end == num.data() + num.size() && v > 0.0f && v < 1000.0f;
            if (known) {
                emit(k);
                // The depth stops at the last slot: nesting beyond fifteen overwrites that slot
                // and does not write past the array.
                sizeDepth = std::min(sizeDepth + 1, kDepth - 1);
                sizes[sizeDepth] = v;
            }
        } else if (tag == "/size") {
            emit(k);
            // A closing tag with nothing open is swallowed, and the base size in slot 0 stays in
            // force.
            if (sizeDepth > 0) --sizeDepth;
        } else if (tag.starts_with("color=")) {
            std::string_view v = tag.substr(6);
            // The value may be quoted, as in <color="red">; the length check keeps a lone quote
            // mark from counting as a pair.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            const auto c = parseColour(v);
            known = c.has_value();
            if (known) {
                emit(k);
                colourDepth = std::min(colourDepth + 1, kDepth - 1);
                // The base alpha multiplies the tag's own, so text that is dimmed or faded stays
                // so inside coloured stretches.
                colours[colourDepth] = *c * glm::vec4(1, 1, 1, baseColor.a);
            }
        } else if (tag == "/color") {
            emit(k);
            if (colourDepth > 0) --colourDepth;
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
            // Bold and italic marks are dropped from the text without changing its look.
            emit(k);
        } else {
            known = false;
        }
        // An unknown tag moves neither k nor `pending`, so it stays in the text and the scan
        // resumes just after its '<'. In "a < b <size=30>c" the first bracket pairs with the final
        // '>', is rejected, and the real tag is still found.
        if (known) {
            k = close;
            pending = close + 1;
        }
    }
    emit(rich.size());
    return count;
}

std::vector<TextRun> parseRichText(const std::string& rich, float baseSize, glm::vec4 baseColor) {
    std::vector<TextRun> runs;
    runs.resize(parseRichText(rich, baseSize, baseColor, runs));
    return runs;
}

// `out` receives borrowed pointers, good only while the canvases exist, so the list is rebuilt for
// each use.
void canvasesInOrder(const Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
    engine.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy() || o.markedForDestroy()) return;
        if (auto* c = o.getComponent<Canvas>(); c && c->isLive()) out.push_back(c);
    });
    // The sort must be stable: canvases with equal sortOrder keep the order in which the engine
    // visited them, and so keep a fixed order on screen.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
}

UiRenderer::UiRenderer(Engine& engine, TextureCache& textures) : engine_(engine), textures_(textures) {
    program_ = gl::program(kUiVertex, kUiFragment, "ui");
    plainProgram_ = gl::program(kUiVertex, kUiPlainFragment, "plain ui");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    // Each pointer call records the buffer bound at that moment in the vertex array, so drawing
    // later needs only vao_ bound. The indices 0, 1 and 2 match the layout locations in kUiVertex.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    circle_ = shapeTexture(Shape::Disc);
    rounded_ = shapeTexture(Shape::Rounded);
    ring_ = shapeTexture(Shape::Ring);
}

UiRenderer::~UiRenderer() {
    glDeleteTextures(1, &circle_);
    glDeleteTextures(1, &rounded_);
    glDeleteTextures(1, &ring_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
    glDeleteProgram(plainProgram_);
}

// `a` is the top left and `b` the bottom right in pixels; `uv` holds left, top, right, bottom.
// Nothing reaches GL here except a waiting background clear.
void UiRenderer::quad(GLuint texture, glm::vec2 a, glm::vec2 b, glm::vec4 uv, glm::vec4 c) {
    // Invisible and empty rectangles are dropped here, so callers may pass them freely, as a gauge
    // at zero or the collapsed slices of roundedRect() do.
    if (c.a <= 0.0f || b.x <= a.x || b.y <= a.y) return;
    if (background_) {
        // Nothing drawn yet: a plain rectangle over the whole screen only changes the colour to
        // clear to, and clearing is all but free where filling a screen of pixels is not.
        if (texture == textures_.white() && a.x <= 0.0f && a.y <= 0.0f && b.x >= screen_.x && b.y >= screen_.y) {
            glm::vec4& bg = *background_;
            // Ordinary "over" blending done on the CPU. Black at alpha 0.5 over opaque white gives
            // 0.5 grey with alpha 0.5 + 1 * 0.5 = 1.
            bg = glm::vec4(glm::vec3(c) * c.a + glm::vec3(bg) * (1.0f - c.a), c.a + bg.a * (1.0f - c.a));
            return;
        }
        // The clear is issued at once while quads wait for flush(), so it comes before them on
        // screen.
        clearBackground();
    }
    // cut() labels the open run with current_, so it must run before current_ takes the new
    // texture.
    if (texture != current_) cut();
    current_ = texture;
    const Vertex v[6] = {{{a.x, a.y}, {uv.x, uv.y}, c}, {{b.x, a.y}, {uv.z, uv.y}, c}, {{b.x, b.y}, {uv.z, uv.w}, c},
                         {{a.x, a.y}, {uv.x, uv.y}, c}, {{b.x, b.y}, {uv.z, uv.w}, c}, {{a.x, b.y}, {uv.x, uv.w}, c}};
    vertices_.insert(vertices_.end(), v, v + 6);
}

void UiRenderer::roundedRect(glm::vec2 a, glm::vec2 b, float radius, glm::vec4 c) {
    // Nine slices of the rounded texture: corners keep their shape at any size.
    const float r = std::min({radius, (b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f});
    // The radius is limited to half the shorter side. A 100 by 40 box asked for 30 gets 20, which
    // leaves the middle row without height, and quad() drops it. At half a pixel or less the
    // corner would not show, so one plain quad does.
    if (r <= 0.5f) return quad(textures_.white(), a, b, {0, 0, 1, 1}, c);
    // 24 / 64 = 0.375: the corner's share of the texture, whatever its size on screen. The texture
    // is symmetrical, so one set of coordinates serves both axes.
    const float t = kRoundedRadius / kShapeSize;
    const float xs[4] = {a.x, a.x + r, b.x - r, b.x}, ys[4] = {a.y, a.y + r, b.y - r, b.y};
    const float us[4] = {0, t, 1 - t, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            quad(rounded_, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], us[j], us[i + 1], us[j + 1]}, c);
}

// Clears at most once per draw(): the colour is taken out of background_ first, so later calls do
// nothing and later quads go the normal way.
void UiRenderer::clearBackground() {
    if (!background_) return;
    const glm::vec4 c = *background_;
    background_.reset();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void UiRenderer::cut() {
    // Nothing added since the last cut means no run, so the first texture of a pass does not leave
    // an empty one behind.
    if (vertices_.size() == runStart_) return;
    pending_.push_back({current_, static_cast<GLint>(runStart_), static_cast<GLsizei>(vertices_.size() - runStart_)});
    runStart_ = vertices_.size();
}

void UiRenderer::flush() {
    // The last run is still open, as no texture change followed it.
    cut();
    if (!pending_.empty()) {
        // The vertex array does not hold the GL_ARRAY_BUFFER binding, so the upload has to bind
        // the buffer itself.
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
        for (const Run& r : pending_) {
            const GLuint program = r.texture == textures_.white() ? plainProgram_ : program_;
            // usedProgram_ can be relied on because useScreen() sets it at the start of each pass;
            // a program bound elsewhere during a pass would make it stale.
            if (program != usedProgram_) {
                glUseProgram(program);
                usedProgram_ = program;
            }
            glBindTexture(GL_TEXTURE_2D, r.texture);
            glDrawArrays(GL_TRIANGLES, r.first, r.count);
        }
    }
    // Clearing keeps the vectors' capacity for the next pass. runStart_ returns to zero with them,
    // since it indexes vertices_.
    pending_.clear();
    vertices_.clear();
    runStart_ = 0;
}

// Font sizes are in units that `scale` turns into pixels, while the box is already in pixels. The
// block of lines is centred vertically, and nothing is clipped: text taller than the box spills
// equally above and below.
void UiRenderer::drawText(const TextStyle& t, glm::vec2 min, glm::vec2 max, float scale, float alpha) {
    if (!glyphs_.hasFont() || t.text.empty()) return;
    const std::size_t runCount = parseRichText(t.text, t.fontSize, t.color * glm::vec4(1, 1, 1, alpha), runs_);
    auto& items = items_;
    items.clear();
    for (std::size_t n = 0; n < runCount; ++n) {
        const TextRun& r = runs_[n];
        // Sizes become whole pixels from 4 to 300, so size 24 at scale 1.5 asks the atlas for 36.
        const int px = std::clamp(static_cast<int>(std::lround(r.size * scale)), 4, 300);
        // Runs are flattened to single characters, so a line or a word may cross a change of size
        // or colour.
        for (char32_t c : r.text) items.push_back({c, px, r.color});
    }
    auto& lines = lines_;
    lines.clear();
    const float maxWidth = std::max(max.x - min.x, 1.0f);
    auto advance = [&](std::size_t k) {
        float a = glyphs_.glyph(items[k].px, items[k].c).advance;
        // Kerning applies only between neighbours of the same pixel size. The drawing loop below
        // applies the same test, so measured and drawn widths follow one rule.
        if (k > 0 && items[k - 1].px == items[k].px) a += glyphs_.kerning(items[k].px, items[k - 1].c, items[k].c);
        return a;
    };
    // Greedy wrapping at spaces; a word longer than the line stays whole on its own line.
    std::size_t start = 0;
    // Equality is allowed so that text ending in a newline gets its last, empty line, and text
    // made of tags alone still passes through once.
    while (start <= items.size()) {
        float width = 0.0f, widthAtBreak = 0.0f;
        std::size_t k = start, lastSpace = std::string::npos;
        bool forced = false;
        for (; k < items.size(); ++k) {
            if (items[k].c == U'\n') {
                forced = true;
                break;
            }
            const float a = advance(k);
            if (items[k].c == U' ') {
                lastSpace = k;
                // The width is noted before the space is added, so a wrapped line is aligned by
                // its visible part.
                widthAtBreak = width;
            } else if (width + a > maxWidth && lastSpace != std::string::npos) {
                break;
            }
            width += a;
        }
        Line line{start, k, width};
        std::size_t next = k + (forced ? 1 : 0);
        // Stopped by overflow, the line goes back to its last space, which is dropped. With glyphs
        // 10 wide and 35 available, "aa bb" overflows at the first b (30 + 10), so the line ends
        // after "aa" with width 20 and the next starts at "bb".
        if (!forced && k < items.size()) {
            line.end = lastSpace;
            line.width = widthAtBreak;
            next = lastSpace + 1;
        }
        // The tallest size on the line sets its height, and the largest ascent its baseline.
        for (std::size_t i = line.begin; i < line.end; ++i) {
            line.height = std::max(line.height, glyphs_.lineHeight(items[i].px));
            line.ascent = std::max(line.ascent, glyphs_.ascent(items[i].px));
        }
        if (line.height == 0.0f) {
            // An empty line takes its height from the character where it starts, usually the
            // newline itself, or from the last one at the end of the text.
            const int px = items.empty() ? 10 : items[std::min(line.begin, items.size() - 1)].px;
            line.height = glyphs_.lineHeight(px);
            line.ascent = glyphs_.ascent(px);
        }
        lines.push_back(line);
        if (next >= items.size() && !forced) break;
        start = next;
        if (start >= items.size() && !forced) break;
    }
    float total = 0.0f;
    for (const auto& l : lines) total += l.height;
    float y = min.y + ((max.y - min.y) - total) * 0.5f;
    for (const auto& l : lines) {
        float x = t.align == TextAlign::Left ? min.x
                  : t.align == TextAlign::Right ? max.x - l.width
                                                : min.x + ((max.x - min.x) - l.width) * 0.5f;
        for (std::size_t k = l.begin; k < l.end; ++k) {
            const Glyph& g = glyphs_.glyph(items[k].px, items[k].c);
            if (k > l.begin && items[k - 1].px == items[k].px) x += glyphs_.kerning(items[k].px, items[k - 1].c, items[k].c);
            if (g.ok) {
                // Subtracting the glyph's own ascent puts mixed sizes on one baseline. Only the
                // drawn position is rounded to whole pixels; x keeps its fraction, so rounding
                // does not add up along the line.
                const glm::vec2 at(std::round(x), std::round(y + l.ascent - glyphs_.ascent(items[k].px)));
                quad(glyphs_.texture(), at, at + g.size, g.uv, items[k].color);
            }
            // Advances even when the glyph was not drawn, so the characters after it stay where
            // the measuring put them.
            x += g.advance;
        }
        y += l.height;
    }
}

// `px` is in window pixels because the scale passed on is 1; a size tag inside the text is read in
// pixels as well.
void UiRenderer::label(const std::string& text, glm::vec2 min, glm::vec2 max, int px, glm::vec4 color) {
    drawText({text, static_cast<float>(px), color, TextAlign::Center}, min, max, 1.0f, 1.0f);
}

void UiRenderer::drawRadar(const MinimapRadar& radar, glm::vec2 a, glm::vec2 b, float alpha) {
    // Sized by the disc as drawn (its object may be scaled), and every dot kept inside its rim,
    // whose inner edge lies at 0.87 of the disc's radius.
    const glm::vec2 centre = (a + b) * 0.5f;
    const float r = std::min(b.x - a.x, b.y - a.y) * 0.5f, inner = r * 0.86f;
    for (const RadarBlip& blip : radar.blips()) {
        // A blip out of range is shown only if its marker asks to be held at the edge.
        if (!blip.marker || (!blip.inRange && !blip.marker->clampToEdge)) continue;
        const bool goal = blip.marker->icon == "goal";
        // With a radar radius of 100 a goal's dot is 8.5 across its radius, another's 6, with a
        // 1.5 rim. The rim is counted in the room asked of onDisc().
        const float s = r * (goal ? 0.085f : 0.06f), rim = r * 0.015f;
        glm::vec2 p = radar.onDisc(blip, inner, s + rim);
        p.y = -p.y;  // map up is the screen's up
        glm::vec4 c = radarColour(blip.marker->icon);
        c.a *= alpha;
        // The dark disc goes first and slightly larger, leaving an outline round the coloured one
        // that shows against any background.
        quad(circle_, centre + p - glm::vec2(s + rim), centre + p + glm::vec2(s + rim), {0, 0, 1, 1}, {0, 0, 0, 0.7f * alpha});
        quad(circle_, centre + p - glm::vec2(s), centre + p + glm::vec2(s), {0, 0, 1, 1}, c);
    }
    // Its rim, so a dot held at the edge reads as on it, whatever the view behind.
    quad(ring_, a, b, {0, 0, 1, 1}, {0.75f, 0.9f, 0.75f, 0.6f * alpha});
    // The player sits in the middle.
    const float s = r * 0.055f, rim = r * 0.02f;
    quad(circle_, centre - glm::vec2(s + rim), centre + glm::vec2(s + rim), {0, 0, 1, 1}, {0, 0, 0, 0.8f * alpha});
    quad(circle_, centre - glm::vec2(s), centre + glm::vec2(s), {0, 0, 1, 1}, {1, 1, 1, alpha});
}

void UiRenderer::drawSlider(const Slider& slider, glm::vec2 a, glm::vec2 b, float alpha) {
    // Drawn along its long axis, the minimum at the left or the bottom; the knob stays inside the box.
    const bool upright = b.y - a.y > b.x - a.x;
    const float across = upright ? b.x - a.x : b.y - a.y, along = upright ? b.y - a.y : b.x - a.x;
    const glm::vec2 knobSize = upright ? glm::vec2(across * 0.9f, across * 0.42f) : glm::vec2(across * 0.9f);
    const float reach = (upright ? knobSize.y : knobSize.x) * 0.5f;
    // The knob's centre travels from `reach` to `along - reach`. In a 200 by 40 box the knob is 36
    // wide and reach 18, so value 0 puts it at 18, 0.5 at 100 and 1 at 182.
    const float at = reach + (along - 2.0f * reach) * std::clamp(slider.normalizedValue(), 0.0f, 1.0f);
    const glm::vec2 mid = (a + b) * 0.5f;
    const float th = across * 0.14f;  // half the slot's width
    // Screen y grows downwards, so an upright slider measures from the bottom edge up.
    const glm::vec2 knob = upright ? glm::vec2(mid.x, b.y - at) : glm::vec2(a.x + at, mid.y);
    const glm::vec4 slot{0.05f, 0.05f, 0.06f, 0.8f * alpha}, filled{0.95f, 0.6f, 0.15f, alpha};
    if (upright) {
        // The slot goes down first, then the filled part from the minimum end to the knob's
        // centre; the knob, drawn last, hides where they meet.
        roundedRect({mid.x - th, a.y + reach * 0.5f}, {mid.x + th, b.y - reach * 0.5f}, th, slot);
        roundedRect({mid.x - th, knob.y}, {mid.x + th, b.y - reach * 0.5f}, th, filled);
    } else {
        roundedRect({a.x + reach * 0.5f, mid.y - th}, {b.x - reach * 0.5f, mid.y + th}, th, slot);
        roundedRect({a.x + reach * 0.5f, mid.y - th}, {knob.x, mid.y + th}, th, filled);
    }
    const glm::vec2 k0 = knob - knobSize * 0.5f, k1 = knob + knobSize * 0.5f;
    const glm::vec4 rim{0.1f, 0.1f, 0.12f, 0.9f * alpha}, face{0.9f, 0.9f, 0.93f, alpha};
    if (upright) {
        // A lever's grip: a bar across the slot with a line across its middle.
        const float r = knobSize.y * 0.35f, edge = std::max(1.0f, across * 0.03f);
        roundedRect(k0, k1, r, rim);
        roundedRect(k0 + glm::vec2(edge), k1 - glm::vec2(edge), r, face);
        quad(textures_.white(), {k0.x + across * 0.12f, knob.y - edge}, {k1.x - across * 0.12f, knob.y + edge}, {0, 0, 1, 1}, rim);
    } else {
        quad(circle_, k0, k1, {0, 0, 1, 1}, rim);
        quad(circle_, k0 + knobSize * 0.08f, k1 - knobSize * 0.08f, {0, 0, 1, 1}, face);
    }
}

void UiRenderer::drawStickReach(const Joystick& stick, glm::vec2 a, glm::vec2 b, float toScreen, float alpha) {
    // The box has moved with the stick, so its offset is taken off again to find the resting
    // place. v points up and screen y down, hence the sign: h = 30, v = 20 at a factor of 2 puts
    // the rest 60 left of and 40 below the present centre.
    const glm::vec2 rest = (a + b) * 0.5f - glm::vec2(static_cast<float>(stick.h), -static_cast<float>(stick.v)) * toScreen;
    // Half the knob is added to the travel, so the ring surrounds the knob's outer edge at full
    // deflection.
    const float r = (b.x - a.x) * 0.5f + static_cast<float>(stick.MovementRange) * toScreen;
    quad(ring_, rest - glm::vec2(r), rest + glm::vec2(r), {0, 0, 1, 1}, {1, 1, 1, 0.35f * alpha});
}

// Paints one object, then its children over it, so the hierarchy's order is the drawing order. An
// inactive object hides its whole subtree; one without a rectangle, or a canvas itself, paints
// nothing but still passes on to its children.
void UiRenderer::drawObject(SceneObject& o, const Canvas& canvas, float scale, bool dimmed, const SceneObject* pressed) {
    if (!o.activeInHierarchy()) return;
    const RectTransform* rect = o.getComponent<RectTransform>();
    const bool isCanvas = o.getComponent<Canvas>() != nullptr;
    const Button* button = o.getComponent<Button>();
    const bool disabled = button && button->isLive() && !button->interactable();
    // Handed down in the recursion, so a disabled button dims everything beneath it too.
    const bool dim = dimmed || disabled;
    if (rect && !isCanvas) {
        const UiRect r = rect->canvasRect();
        // Canvas y points up, so the top left corner pairs the smallest x with the largest y.
        const glm::vec2 a = toScreen(canvas, {r.min.x, r.max.y});
        const glm::vec2 b = toScreen(canvas, {r.max.x, r.min.y});
        const float alpha = dim ? kDimmedAlpha : 1.0f;
        const auto* radar = o.getComponent<MinimapRadar>();
        const auto* slider = o.getComponent<Slider>();
        // A component that is not live is treated as absent from here on, so the choices below
        // need to test only the pointer.
        if (slider && !slider->isLive()) slider = nullptr;
        const auto* stick = o.getComponent<Joystick>();
        if (stick && !stick->isLive()) stick = nullptr;
        const Image* img = o.getComponent<Image>();
        if (img && !img->isLive()) img = nullptr;
        // The reach lies beneath the stick, around where the stick rests.
        if (stick) drawStickReach(*stick, a, b, canvas.scaleFactor(screen_), alpha);
        if (img) {
            const glm::vec4 c = drawnImageColour(img->color, button && button->isLive(), &o == pressed, disabled, dim);
            glm::vec2 end = b;
            float fill = 1.0f;
            if (img->fillMethod == ImageFill::Horizontal) {
                // Only the right edge moves: a 200 pixel gauge at 0.25 ends 50 pixels from its
                // left. The texture's right edge is reduced by the same share below, so the
                // picture is uncovered and not squeezed.
                fill = img->fillAmount();
                end.x = a.x + (b.x - a.x) * fill;
            }
            const Sprite* sprite = img->sprite.get();
            const Texture* tex = sprite ? sprite->texture.get() : nullptr;
            if (tex && tex->width() > 0 && tex->height() > 0) {
                const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
                // The sprite's rectangle is x, y, width and height in texels; a width of zero
                // stands for the whole texture.
                const glm::vec4 sr = sprite->rect.z > 0 ? sprite->rect : glm::vec4(0, 0, w, h);
                const glm::vec4 uv(sr.x / w, sr.y / h, (sr.x + sr.z * fill) / w, (sr.y + sr.w) / h);
                quad(textures_.get(tex, false), a, end, uv, c);
            } else if (radar || stick) {
                // Without a usable texture the image falls back to a shape picked by the
                // components beside it: a disc, a rounded box or a plain rectangle.
                quad(circle_, a, b, {0, 0, 1, 1}, c);
            } else if (button || slider || img->fillMethod == ImageFill::Horizontal) {
                if (img->fillMethod == ImageFill::Horizontal)  // the gauge's empty part
                    roundedRect(a, b, 10.0f * scale, {0.05f, 0.05f, 0.05f, 0.55f * alpha});
                roundedRect(a, end, (button || slider ? 18.0f : 10.0f) * scale, c);
            } else {
                quad(textures_.white(), a, b, {0, 0, 1, 1}, c);
            }
        }
        if (slider) drawSlider(*slider, a, b, alpha);
        // An image on the stick is its look; without one it is a plain knob.
        if (stick && !img) quad(circle_, a, b, {0, 0, 1, 1}, {1, 1, 1, 0.85f * alpha});
        if (const Text* text = o.getComponent<Text>(); text && text->isLive())
            drawText({text->text(), static_cast<float>(text->fontSize), text->color, text->align}, a, b, scale, drawnTextAlpha(dim));
        if (radar && radar->isLive()) drawRadar(*radar, a, b, alpha);
        // Painted after the object's own look, so the placeholder covers it, though the children
        // still come on top.
        if (const auto* sdk = engine_.findService<AdMediationSdk>(); sdk && sdk->iconShowing(o)) {
            roundedRect(a, b, 16.0f * scale, {0.98f, 0.98f, 0.95f, 0.95f});
            roundedRect(a + glm::vec2(4 * scale), b - glm::vec2(4 * scale), 12.0f * scale, {0.2f, 0.45f, 0.85f, 1.0f});
            label("AD\n<size=14>icon</size>", a, b, static_cast<int>(std::lround(28 * scale)), {1, 1, 1, 1});
        }
    }
    for (Transform* c : o.transform().children()) drawObject(c->object(), canvas, scale, dim, pressed);
}

void UiRenderer::drawAds(const AdMediationSdk& sdk, float dp) {
    // Where each shows is the SDK's: the renderer only paints the placeholder there.
    auto box = [&](const UiRect& r, const std::string& text) {
        // Two filled rectangles, the second two pixels smaller on each side, make the border.
        quad(textures_.white(), r.min, r.max, {0, 0, 1, 1}, {0.15f, 0.15f, 0.18f, 0.95f});
        quad(textures_.white(), r.min + glm::vec2(2), r.max - glm::vec2(2), {0, 0, 1, 1}, {0.96f, 0.95f, 0.9f, 0.95f});
        label(text, r.min, r.max, std::max(9, static_cast<int>(std::lround(12 * dp))), {0.15f, 0.15f, 0.2f, 1});
    };
    if (auto r = sdk.bannerRect(screen_)) {
        // The dereference relies on the SDK giving a rectangle only while a banner is showing; the
        // native ad below relies on the same.
        const int b = *sdk.bannerShowing();
        box(*r, fmt::format("AD  ·  {} (placement {})", sizeName(sdk.placement(b).size), b));
    }
    if (auto r = sdk.nativeRect(screen_)) box(*r, fmt::format("Sponsored  ·  native ad (placement {})", *sdk.nativeShowing()));
}

void UiRenderer::draw(glm::ivec2 size, const SceneObject* pressed, std::optional<glm::vec4> background) {
    // Set before everything else: useScreen(), the canvas mapping and the full-screen test in
    // quad() all read it.
    screen_ = glm::vec2(size);
    background_ = background;
    glyphs_.beginFrame();
    glViewport(0, 0, size.x, size.y);
    // Without depth testing, drawing order alone decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a source of 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    useScreen();
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    canvasesInOrder(engine_, canvases_);
    // The ads lie over the scenes' canvases and beneath the overlays above them.
    const AdMediationSdk* ads = engine_.findService<AdMediationSdk>();
    for (Canvas* c : canvases_) {
        // The exchange empties `ads`, so they are painted once, just before the first canvas
        // sorted above them.
        if (ads && c->sortOrder > kAdsSortOrder) drawAds(*std::exchange(ads, nullptr), adDensity(screen_));
        drawObject(c->object(), *c, c->scaleFactor(screen_), false, pressed);
    }
    // No canvas lay above the ads, so they come last.
    if (ads) drawAds(*ads, adDensity(screen_));
    // The background is still waiting only if no quad was queued; the clear is then the whole
    // picture.
    clearBackground();
    flush();
    glBindVertexArray(0);
}

void UiRenderer::useScreen() {
    // Uniforms belong to a program and glUniform writes to the one in use, so each is bound in
    // turn. program_ must come last: the sampler and usedProgram_ below count on it being bound.
    for (GLuint p : {plainProgram_, program_}) {
        glUseProgram(p);
        glUniform2f(glGetUniformLocation(p, "uScreen"), screen_.x, screen_.y);
    }
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    usedProgram_ = program_;
}

UiRect UiRenderer::overlayBox(glm::ivec2 size, const std::vector<std::string>& lines) {
    const glm::vec2 screen(size);
    // One 45th of the height, at least 12: 1080 gives 24, and 540 or less gives 12.
    const int px = static_cast<int>(std::max(12.0f, screen.y / 45.0f));
    const float pad = std::round(px * 0.5f), step = std::ceil(glyphs_.lineHeight(px));
    float width = 0.0f;
    std::u32string text;
    for (const std::string& line : lines) {
        text.clear();
        decodeUtf8(line, text);
        float w = 0.0f;
        // Plain advances without kerning, so this is close to the width drawText() measures but
        // need not equal it.
        for (char32_t c : text) w += glyphs_.glyph(px, c).advance;
        width = std::max(width, w);
    }
    // At the bottom's middle, clear of the countdown and the buttons in the top corners.
    const glm::vec2 box(std::ceil(width) + 2 * pad, step * static_cast<float>(lines.size()) + 2 * pad);
    const glm::vec2 at(std::round((screen.x - box.x) * 0.5f), screen.y - box.y - pad);
    return {at, at + box};
}

// Sets neither viewport nor blending and so works with the state left by what ran before, such as
// draw(). background_ is empty once draw() has finished, so the box here is drawn as a quad and
// does not become a clear.
void UiRenderer::drawOverlay(glm::ivec2 size, const std::vector<std::string>& lines) {
    screen_ = glm::vec2(size);
    useScreen();
    glBindVertexArray(vao_);
    const UiRect box = overlayBox(size, lines);
    // These sizes repeat those in overlayBox() and must change together with them, or the rows no
    // longer fit the box.
    const int px = static_cast<int>(std::max(12.0f, screen_.y / 45.0f));
    const float pad = std::round(px * 0.5f), step = std::ceil(glyphs_.lineHeight(px));
    quad(textures_.white(), box.min, box.max, {0, 0, 1, 1}, {0, 0, 0, 0.75f});
    // One line a row, each as wide as the box: never wrapped onto the next.
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const TextStyle t{lines[k], static_cast<float>(px), {0.9f, 1.0f, 0.7f, 1.0f}, TextAlign::Left};
        const glm::vec2 top = box.min + glm::vec2(pad, pad + step * static_cast<float>(k));
        // The right limit lies four text sizes beyond the box, room enough for small differences
        // in measured width not to cause a wrap. With left alignment the extra room does not move
        // the text.
        drawText(t, top, {box.max.x + px * 4.0f, top.y + step}, 1.0f, 1.0f);
    }
    flush();
    glBindVertexArray(0);
}

}  // namespace cb
