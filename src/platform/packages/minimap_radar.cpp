/*
 * Keeps a per-engine list of active markers and turns it into map blips around a followed
 * transform. Markers add and remove themselves on activation and deactivation; the radar walks
 * that list in workOut(), which fills the cached blips and heading. Reads go through
 * workOutOncePerFrame(), so further reads in a frame reuse the cache, and onDisc() fits a blip to
 * a drawn disc.
 */
#include "platform/packages/minimap_radar.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace cb {

void RadarMarker::onActivate() { engine().service<RadarMarkers>().markers.push_back(this); }

void RadarMarker::onDeactivate() { std::erase(engine().service<RadarMarkers>().markers, this); }

void MinimapRadar::workOutOncePerFrame() const {
    const std::uint64_t frame = engine().clock().frameCount;
    if (frame == workedOutIn_ || !isLive() || !hadFirstFrame()) return;
    workOut();
}

void MinimapRadar::workOut() const {
    // Stamped before the early returns, so a radar without a target isn't worked out again by
    // later reads this frame.
    workedOutIn_ = engine().clock().frameCount;
    blips_.clear();
    // Room for every marker the service has room for: a marker shown mid-level grows nothing.
    const auto& markers = engine().service<RadarMarkers>().markers;
    if (blips_.capacity() < markers.capacity()) blips_.reserve(markers.capacity());
    const Transform* t = target.get();
    if (!t) return;
    const glm::vec3 centre = t->position();
    glm::vec3 f = t->forward();
    f.y = 0.0f;
    // Looking almost straight up or down leaves no usable ground direction, so the heading falls
    // back to 0. Facing +X gives 90.
    heading_ = glm::length(f) > 1e-4f ? glm::degrees(std::atan2(f.x, f.z)) : 0.0f;
    if (range <= 0.0f) return;
    const float scale = mapRadius / range;
    const float turn = rotateWithTarget ? glm::radians(heading_) : 0.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    for (RadarMarker* m : markers) {
        const glm::vec3 d = m->transform().position() - centre;
        // World +X is map right and +Z map up; turning with the target puts its heading up.
        const glm::vec2 local(d.x * c - d.z * s, d.x * s + d.z * c);
        RadarBlip b;
        b.object = Handle<SceneObject>(m->object());
        b.marker = m;
        b.distance = glm::length(local);
        b.inRange = b.distance <= range;
        b.mapPosition = local * scale;
        if (!b.inRange) {
            if (!m->clampToEdge) continue;
            // Distance exceeds the positive range here, so the division can't be by zero. With
            // mapRadius 100, a marker 300 units away lands exactly 100 from the centre.
            b.mapPosition = local / b.distance * mapRadius;
        }
        blips_.push_back(b);
    }
}

glm::vec2 MinimapRadar::onDisc(const RadarBlip& blip, float discRadius, float dotRadius) const {
    glm::vec2 p = mapRadius > 0.0f ? blip.mapPosition * (discRadius / mapRadius) : glm::vec2(0.0f);
    // Disc radius 50 and dot radius 4 give a reach of 46, so a blip on the map's edge is pulled in
    // from 50 to 46.
    const float reach = std::max(discRadius - dotRadius, 0.0f);
    if (const float d = glm::length(p); d > reach) p *= reach / d;
    return p;
}

CB_REGISTER(RadarMarker, Component) {
    t.field("icon", &RadarMarker::icon);
    t.field("clampToEdge", &RadarMarker::clampToEdge);
}

CB_REGISTER(MinimapRadar, Component) {
    t.field("target", &MinimapRadar::target);
    t.field("range", &MinimapRadar::range);
    t.field("mapRadius", &MinimapRadar::mapRadius);
    t.field("rotateWithTarget", &MinimapRadar::rotateWithTarget);
    t.property("blipCount", [](const MinimapRadar& r) { return static_cast<int>(r.blips().size()); }, nullptr);
}

}  // namespace cb
