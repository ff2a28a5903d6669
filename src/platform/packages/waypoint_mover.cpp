/*
 * Moves its object along the points by spending a travel budget of speed times scaled time each
 * frame. currentIndex and finished_ hold the progress between frames, and onReached runs in the
 * middle of the walk, so it may pause or restart the mover.
 */
#include "platform/packages/waypoint_mover.hpp"

#include "platform/core/clock.hpp"
#include "platform/core/scene_object.hpp"

namespace cb {

void WaypointMover::restart() {
    currentIndex = 0;
    finished_ = false;
}

void WaypointMover::onFrame() {
    if (paused_ || finished_ || points.empty() || speed <= 0.0f) return;
    const int n = static_cast<int>(points.size());
    // currentIndex is a public, registered field, so it can hold any value and is checked before
    // indexing.
    if (currentIndex < 0 || currentIndex >= n) currentIndex = 0;
    Transform& t = transform();
    glm::vec3 pos = t.position();
    glm::vec3 heading(0.0f);
    float step = speed * static_cast<float>(clock().deltaTime());
    // Each point reached hands the rest of the frame's travel to the next leg; a loop of
    // coincident points must not spin, so at most one lap per frame.
    for (int legs = 0; step > 0.0f && legs <= n && !paused_ && !finished_; ++legs) {
        const glm::vec3 goal = points[currentIndex];
        const glm::vec3 d = goal - pos;
        const float dist = glm::length(d);
        if (dist > 1e-6f) heading = d / dist;
        if (dist > step) {
            pos += heading * step;
            break;
        }
        pos = goal;
        // With a step of 1 and the point 0.25 away, 0.75 remains for the next leg.
        step -= dist;
        const int reached = currentIndex;
        if (currentIndex + 1 < n) {
            ++currentIndex;
        } else if (loop) {
            currentIndex = 0;
        } else {
            finished_ = true;
        }
        // Progress and position are stored before the callback, so it sees the object at the
        // point, and a pause or restart made there takes effect in this loop.
        t.setPosition(pos);
        if (onReached) onReached(reached);
    }
    t.setPosition(pos);
    if (faceMovement) {
        glm::vec3 look = heading;
        if (keepUpright) look.y = 0.0f;
        // No movement, or a vertical leg with keepUpright, leaves no direction to look in, so the
        // object keeps its facing.
        if (glm::length(look) > 1e-6f) t.lookAt(pos + look, glm::vec3(0, 1, 0), facing_);
    }
}

CB_REGISTER(WaypointMover, Component) {
    t.field("points", &WaypointMover::points);
    t.field("speed", &WaypointMover::speed);
    t.field("loop", &WaypointMover::loop);
    t.field("faceMovement", &WaypointMover::faceMovement);
    t.field("keepUpright", &WaypointMover::keepUpright);
    t.field("currentIndex", &WaypointMover::currentIndex);
    t.property("paused", [](const WaypointMover& m) { return m.isPaused(); }, nullptr);
    t.property("finished", [](const WaypointMover& m) { return m.isFinished(); }, nullptr);
    t.op("pause", &WaypointMover::pause);
    t.op("resume", &WaypointMover::resume);
    t.op("restart", &WaypointMover::restart);
}

}  // namespace cb
