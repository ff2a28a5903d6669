#pragma once
// Minimap package: a radar that follows a transform and lists the marked objects around it in
// map coordinates (for the window layer to draw). The list is worked out when it is first read
// in a frame, from the poses of that moment: the window reads it while drawing, after every
// update, so it shows what a refresh after the frame's updates would; headless, where nothing
// reads it, it costs nothing. Map coordinates: the followed transform at
// (0, 0), map up is world +Z (or the target's heading when rotateWithTarget), one map unit per
// mapRadius / range world units.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/transform.hpp"

namespace cb {

// Marks an object for the radar.
class RadarMarker : public Component {
    CB_CLASS(RadarMarker)
    std::string icon = "dot";  // what the window draws for it
    bool clampToEdge = false;  // out of range: shown on the map's edge instead of hidden

    void onActivate() override;
    void onDeactivate() override;
};

// The live markers of one engine, in activation order: an engine service.
class RadarMarkers final : public Service {
public:
    RadarMarkers() { markers.reserve(64); }
    std::vector<RadarMarker*> markers;
};

struct RadarBlip {
    Handle<SceneObject> object;
    const RadarMarker* marker = nullptr;
    glm::vec2 mapPosition{0.0f};
    float distance = 0.0f;  // world units on the ground plane
    bool inRange = false;
};

class MinimapRadar : public Component {
    CB_CLASS(MinimapRadar)
    Handle<Transform> target;  // the transform the radar follows
    float range = 150.0f;      // world units from the centre to the map's edge
    float mapRadius = 100.0f;  // map units from the centre to the edge
    bool rotateWithTarget = false;

    void setFollowed(Transform& t) { target = Handle<Transform>(t); }
    Transform* followed() const { return target.get(); }

    // The blips of this frame, in marker activation order; empty with no target.
    const std::vector<RadarBlip>& blips() const {
        workOutOncePerFrame();
        return blips_;
    }
    float targetHeading() const {  // degrees, for rotating the map
        workOutOncePerFrame();
        return heading_;
    }
    // Where a blip shows on a drawn disc of `discRadius` (map up is +y): scaled from the map's
    // radius to the disc's, and held inside it so a dot of `dotRadius` never crosses its rim.
    glm::vec2 onDisc(const RadarBlip& blip, float discRadius, float dotRadius) const;
    // Recomputes the blips now (also done on the first read in a frame).
    void refresh() { workOut(); }

private:
    // While the radar is not live its list stays as it was, as a hook that did not run would
    // leave it.
    void workOutOncePerFrame() const;
    void workOut() const;
    mutable std::vector<RadarBlip> blips_;
    mutable float heading_ = 0.0f;
    mutable std::uint64_t workedOutIn_ = 0;  // the frame count of the last working out; 0: never
};

}  // namespace cb
