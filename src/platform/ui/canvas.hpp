#pragma once
// UI root and layout. UI units are pixels of the canvas's reference resolution: the canvas origin
// is its centre, x to the right, y up. A window of any size shows the reference area scaled by one
// factor (blend of the width and height ratios), so layout is resolution independent; a window of
// another shape shows more of the canvas one way and less the other.
#include <glm/vec2.hpp>

#include "platform/core/component.hpp"

namespace cb {

class Canvas : public Component {
    CB_CLASS(Canvas)
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    float matchHeight = 0.5f;  // 0: scale by width, 1: by height, between: geometric blend
    int sortOrder = 0;         // canvases draw in ascending order

    // Screen pixels per UI unit for a window of that size.
    float scaleFactor(glm::vec2 windowSize) const;
    // Screen pixels have their origin top-left with y down.
    glm::vec2 canvasToScreen(glm::vec2 canvasPoint, glm::vec2 windowSize) const;
    glm::vec2 screenToCanvas(glm::vec2 screenPoint, glm::vec2 windowSize) const;
};

// The ad SDK's banner and native ad show above the canvases up to this sort order (the scenes' own
// and their panels') and beneath those over it: overlays that cover the screen cover the ads too.
inline constexpr int kAdsSortOrder = 1;

struct UiRect {
    glm::vec2 min{0.0f}, max{0.0f};
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
};

// The rectangle of a UI object. Its position and scale are the object's Transform local position
// (x, y in UI units relative to the parent's pivot) and local scale, so tweens and scripts that
// move the Transform move the widget.
class RectTransform : public Component {
    CB_CLASS(RectTransform)
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 pivot{0.5f, 0.5f};  // 0..1 inside the rectangle; the local position sits here

    glm::vec2 localPosition() const;
    void setLocalPosition(glm::vec2 p);  // keeps the Transform's z
    // The nearest Canvas on this object or above it; null when none.
    Canvas* canvas() const;
    // Position and size in the canvas's units, through the parents' positions and scales
    // up to (not including) the canvas object.
    UiRect canvasRect() const;
};

}  // namespace cb
