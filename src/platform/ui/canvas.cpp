/*
 * Maps between window pixels and canvas units and works out where a widget lies on its canvas.
 * scaleFactor gives the single factor that both point conversions use, so they undo each other
 * while it is above zero. canvasRect works from Transform values alone, climbing the parents to
 * the canvas object, and needs no window size.
 */
#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.hpp"

namespace cb {

float Canvas::scaleFactor(glm::vec2 windowSize) const {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    const float w = windowSize.x / referenceResolution.x;
    const float h = windowSize.y / referenceResolution.y;
    // The logarithm of zero is minus infinity, so a window without area gets 0, which
    // screenToCanvas tests before it divides.
    if (w <= 0.0f || h <= 0.0f) return 0.0f;
    // Blend in log space, so halving one side and doubling the other keeps the scale at 1.
    const float m = std::clamp(matchHeight, 0.0f, 1.0f);
    // At 3840x1080 with the default fields w is 2 and h is 1, giving exp2(0.5), about 1.41.
    return std::exp2(std::lerp(std::log2(w), std::log2(h), m));
}

glm::vec2 Canvas::canvasToScreen(glm::vec2 p, glm::vec2 windowSize) const {
    const float s = scaleFactor(windowSize);
    return {windowSize.x * 0.5f + p.x * s, windowSize.y * 0.5f - p.y * s};
}

glm::vec2 Canvas::screenToCanvas(glm::vec2 p, glm::vec2 windowSize) const {
    const float s = scaleFactor(windowSize);
    if (s <= 0.0f) return glm::vec2(0.0f);
    return {(p.x - windowSize.x * 0.5f) / s, (windowSize.y * 0.5f - p.y) / s};
}

glm::vec2 RectTransform::localPosition() const {
    const glm::vec3 p = transform().localPosition();
    return {p.x, p.y};
}

void RectTransform::setLocalPosition(glm::vec2 p) {
    const float z = transform().localPosition().z;
    transform().setLocalPosition({p.x, p.y, z});
}

Canvas* RectTransform::canvas() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

UiRect RectTransform::canvasRect() const {
    // Walk up to the canvas object, applying each parent's scale then position.
    glm::vec2 scale(transform().localScale());
    glm::vec2 pos = localPosition();
    for (SceneObject* o = object().parent(); o && !o->getComponent<Canvas>(); o = o->parent()) {
        const glm::vec2 ps(o->transform().localScale());
        const glm::vec3 pp = o->transform().localPosition();
        // The parent's scale applies before its offset: a child at x 10 under a parent at x 50
        // with scale 2 lands at 70.
        pos = pos * ps + glm::vec2(pp.x, pp.y);
        scale *= ps;
    }
    if (object().getComponent<Canvas>()) pos = glm::vec2(0.0f), scale = glm::vec2(1.0f);
    // A mirrored (negative) scale still yields a positive extent, which keeps min below max as
    // UiRect::contains needs.
    const glm::vec2 extent = size * glm::abs(scale);
    UiRect r;
    r.min = pos - extent * pivot;
    r.max = r.min + extent;
    return r;
}

CB_REGISTER(Canvas, Component) {
    t.field("matchHeight", &Canvas::matchHeight);
    t.field("sortOrder", &Canvas::sortOrder);
}

CB_REGISTER(RectTransform, Component) {}

}  // namespace cb
