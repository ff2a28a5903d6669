/*
 * Paints the control pictures pixel by pixel and hands them to the scene's images. Small functions
 * return signed distances for discs, boxes, outlines and polygons; Painter turns each distance
 * into soft coverage, lays the shapes over one another in call order and ends with RGBA bytes.
 * dressControls looks each control up by name and gives a picture only to an image that has no
 * sprite yet. The bytes come from one cache shared by all scenes, while textures and sprites are
 * made per scene, so the controls must exist before the call.
 */
#include "scenes/models/control_looks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/scene_object.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/models/model_kit.hpp"

namespace cb::scenes::models {

namespace {

constexpr int kSide = 128;  // texels; a pad is at most 160 canvas pixels

// A square picture in [-1, 1] both ways (y down), painted shape by shape with soft edges.
class Painter {
public:
    using Distance = std::function<float(glm::vec2)>;  // signed, in picture units; < 0 inside

    // Transparent pixels keep the first colour, so filtering at the edges shows no dark fringe.
    explicit Painter(glm::vec3 under) : px_(static_cast<std::size_t>(kSide) * kSide, glm::vec4(under, 0.0f)) {}

    // Blends one shape over what is already there, so the order of calls is the order of layers.
    void shape(const Distance& d, glm::vec4 c) {
        const float texel = 2.0f / kSide;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const glm::vec2 p(-1.0f + (static_cast<float>(x) + 0.5f) * texel, -1.0f + (static_cast<float>(y) + 0.5f) * texel);
                // Coverage falls from 1 to 0 across one texel (2 / 128 = 0.0156 units): half a
                // texel inside gives 1, on the edge 0.5, half a texel outside 0. This holds only
                // while d measures in picture units.
                const float a = c.a * std::clamp(0.5f - d(p) / texel, 0.0f, 1.0f);
                // Also keeps the division below sound: past this point a is above zero, and so is
                // outA.
                if (a <= 0.0f) continue;
                glm::vec4& dst = px_[static_cast<std::size_t>(y) * kSide + x];
                const float outA = a + dst.a * (1.0f - a);
                // Colours are stored unmultiplied, so the weighted sum is divided by the new
                // alpha. The rim (0.45) over the glass (0.55) gives outA = 0.45 + 0.55 * 0.55 =
                // 0.7525, about 60% of the colour from the rim.
                dst = glm::vec4((glm::vec3(c) * a + glm::vec3(dst) * dst.a * (1.0f - a)) / outA, outA);
            }
    }

    std::vector<std::uint8_t> rgba() const {
        std::vector<std::uint8_t> out(px_.size() * 4);
        for (std::size_t k = 0; k < px_.size(); ++k)
            for (int i = 0; i < 4; ++i)
                out[k * 4 + i] = static_cast<std::uint8_t>(std::lround(std::clamp(px_[k][i], 0.0f, 1.0f) * 255.0f));
        return out;
    }

private:
    // Row by row from the top, alpha not multiplied into the colour.
    std::vector<glm::vec4> px_;
};

Painter::Distance disc(glm::vec2 centre, float r) {
    return [=](glm::vec2 p) { return glm::length(p - centre) - r; };
}
// `half` includes the rounded corners, so r must not exceed its smaller side.
Painter::Distance box(glm::vec2 centre, glm::vec2 half, float r) {
    return [=](glm::vec2 p) {
        const glm::vec2 q = glm::abs(p - centre) - (half - glm::vec2(r));
        // The first term counts outside the inner box, the second inside it. For half (0.3, 0.68)
        // and r 0.12, the point (0.4, 0) has q = (0.22, -0.56), giving 0.22 + 0 - 0.12 = 0.1 past
        // the edge.
        return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    };
}
// The band straddles the shape's edge: width 0.05 on a disc of 0.93 covers radii 0.905 to 0.955.
Painter::Distance outline(Painter::Distance d, float width) {
    return [=](glm::vec2 p) { return std::abs(d(p)) - width * 0.5f; };
}
// A convex polygon, its corners in turn: the largest distance past any of its edges.
Painter::Distance polygon(std::vector<glm::vec2> corners) {
    // The summed cross products of neighbouring edges tell which way the corners run, so callers
    // may list them either way round.
    float turn = 0.0f;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const glm::vec2 e = corners[(k + 1) % corners.size()] - corners[k];
        const glm::vec2 f = corners[(k + 2) % corners.size()] - corners[(k + 1) % corners.size()];
        turn += e.x * f.y - e.y * f.x;
    }
    const float side = turn > 0.0f ? 1.0f : -1.0f;
    return [corners = std::move(corners), side](glm::vec2 p) {
        float d = -1e9f;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const glm::vec2 e = glm::normalize(corners[(k + 1) % corners.size()] - corners[k]);
            // Points away from the polygon. The left arrow's first edge (0.9, -0.55) has side 1
            // and gives (-0.55, -0.9) before scaling: up and to the left, since y runs down.
            const glm::vec2 out = side * glm::vec2(e.y, -e.x);
            d = std::max(d, glm::dot(p - corners[k], out));
        }
        return d;
    };
}

const glm::vec4 kGlass{0.08f, 0.09f, 0.11f, 0.55f};
const glm::vec4 kRim{0.85f, 0.88f, 0.92f, 0.45f};
const glm::vec4 kInk{0.05f, 0.05f, 0.06f, 0.85f};

enum class Pad { Left, Right, Brake, Throttle };

std::vector<std::uint8_t> padPicture(Pad pad) {
    Painter p{glm::vec3(kGlass)};
    p.shape(box({0, 0}, {0.97f, 0.97f}, 0.3f), kGlass);
    p.shape(outline(box({0, 0}, {0.93f, 0.93f}, 0.27f), 0.05f), kRim);
    const glm::vec4 arrow{0.95f, 0.96f, 0.98f, 0.92f};
    switch (pad) {
        case Pad::Left: p.shape(polygon({{-0.55f, 0.0f}, {0.35f, -0.55f}, {0.35f, 0.55f}}), arrow); break;
        case Pad::Right: p.shape(polygon({{0.55f, 0.0f}, {-0.35f, 0.55f}, {-0.35f, -0.55f}}), arrow); break;
        case Pad::Brake:  // wide and low, red, with ribs across
            p.shape(box({0, 0.05f}, {0.6f, 0.38f}, 0.12f), {0.85f, 0.2f, 0.15f, 0.95f});
            // The ribs come after the pedal, or it would cover them.
            for (float y : {-0.15f, 0.05f, 0.25f}) p.shape(box({0, y}, {0.45f, 0.035f}, 0.03f), kInk);
            break;
        case Pad::Throttle:  // tall and narrow, green, with ribs across
            p.shape(box({0, 0}, {0.3f, 0.68f}, 0.12f), {0.25f, 0.78f, 0.3f, 0.95f});
            for (float y : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f}) p.shape(box({0, y}, {0.2f, 0.03f}, 0.03f), kInk);
            break;
    }
    return p.rgba();
}

std::vector<std::uint8_t> stickBasePicture() {
    Painter p{glm::vec3(kGlass)};
    p.shape(disc({0, 0}, 0.98f), kGlass);
    p.shape(outline(disc({0, 0}, 0.93f), 0.05f), kRim);
    const glm::vec4 mark{0.9f, 0.92f, 0.95f, 0.6f};
    p.shape(polygon({{0.0f, -0.85f}, {0.14f, -0.66f}, {-0.14f, -0.66f}}), mark);
    p.shape(polygon({{0.0f, 0.85f}, {-0.14f, 0.66f}, {0.14f, 0.66f}}), mark);
    p.shape(polygon({{-0.85f, 0.0f}, {-0.66f, -0.14f}, {-0.66f, 0.14f}}), mark);
    p.shape(polygon({{0.85f, 0.0f}, {0.66f, 0.14f}, {0.66f, -0.14f}}), mark);
    return p.rgba();
}

std::vector<std::uint8_t> stickKnobPicture() {
    Painter p{glm::vec3(0.15f)};
    p.shape(disc({0, 0}, 0.98f), {0.12f, 0.12f, 0.15f, 0.95f});
    p.shape(disc({0, 0}, 0.82f), {0.78f, 0.79f, 0.84f, 1.0f});
    // Its far edge lies 0.32 + 0.42 = 0.74 from the middle, so the highlight stays within the 0.82
    // disc.
    p.shape(disc({-0.2f, -0.25f}, 0.42f), {1.0f, 1.0f, 1.0f, 0.45f});  // lit from above
    p.shape(outline(disc({0, 0}, 0.5f), 0.06f), {0.3f, 0.3f, 0.35f, 0.5f});
    return p.rgba();
}

// Painting takes milliseconds and every level draws the same six pictures: each is painted once a
// run, and each scene's texture gets a copy.
enum class Look { Left, Right, Brake, Throttle, StickBase, StickKnob, Count };
// pixelsOf casts a Look straight to a Pad, so the first four names must keep the same order in
// both.
static_assert(static_cast<int>(Look::Throttle) == static_cast<int>(Pad::Throttle), "the pads lead, in Pad's order");

// An empty entry means not painted yet. Entries are filled once and live in a static array, so the
// returned reference stays good; Count itself is no valid argument.
const std::vector<std::uint8_t>& pixelsOf(Look l) {
    static std::array<std::vector<std::uint8_t>, static_cast<std::size_t>(Look::Count)> painted;
    std::vector<std::uint8_t>& px = painted[static_cast<std::size_t>(l)];
    if (px.empty()) {
        switch (l) {
            case Look::StickBase: px = stickBasePicture(); break;
            case Look::StickKnob: px = stickKnobPicture(); break;
            default: px = padPicture(static_cast<Pad>(l)); break;
        }
    }
    return px;
}

Texture& picture(Scene& s, Look l, const std::string& name) {
    Texture& t = s.createAsset<Texture>(name);
    t.setPixels(kSide, kSide, pixelsOf(l));
    return t;
}

// Gives the object's image, when it has no picture of its own, the one `make` draws, untinted.
template <class Make> void look(Scene& s, const std::string& name, Make make) {
    SceneObject* o = findNamed(s, name);
    auto* image = o ? o->getComponent<Image>() : nullptr;
    // Tested before make() runs, so a missing control, or one already dressed, costs no painting
    // and leaves no unused texture in the scene.
    if (!image || image->sprite) return;
    image->sprite = &s.createAsset<Sprite>(Handle<Texture>(make()));
    image->color = glm::vec4(1.0f);
}

}  // namespace

void dressControls(Scene& s) {
    const std::array<std::pair<const char*, Look>, 4> pads = {{{"Steer Left Button", Look::Left},
                                                                {"Steer Right Button", Look::Right},
                                                                {"Brake Button", Look::Brake},
                                                                {"Throttle Button", Look::Throttle}}};
    for (const auto& pad : pads) {
        const char* name = pad.first;
        const Look l = pad.second;  // a lambda may not capture a structured binding before clang 16
        // The return type is spelled out because plain deduction would drop the reference and
        // return a Texture by value, not the scene's own asset.
        look(s, name, [&]() -> Texture& { return picture(s, l, std::string(name) + " Look"); });
    }
    look(s, "Helicopter Joystick Base", [&]() -> Texture& { return picture(s, Look::StickBase, "Stick Base Look"); });
    look(s, "Helicopter Joystick", [&]() -> Texture& { return picture(s, Look::StickKnob, "Stick Knob Look"); });
}

}  // namespace cb::scenes::models
