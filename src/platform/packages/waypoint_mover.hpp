#pragma once
// Waypoint mover: walks its object through world points at a constant speed, turning to face
// the way it goes, once or looping. Moves in the per-frame update by scaled time.
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"

namespace cb {

class WaypointMover : public Component {
    CB_CLASS(WaypointMover)
    std::vector<glm::vec3> points;  // world positions, visited in order from the first
    float speed = 2.0f;             // world units per second
    bool loop = false;              // after the last point, on to the first again
    bool faceMovement = true;       // turn to face the direction of travel
    bool keepUpright = true;        // facing turns about world up only (walking figures)
    int currentIndex = 0;           // the point it is heading for
    // Called with the index of each point as it is reached (set from code).
    std::function<void(int)> onReached;

    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // True once the last point was reached on a path that does not loop.
    bool isFinished() const { return finished_; }
    // Starts over towards the first point.
    void restart();

    void onFrame() override;

private:
    bool paused_ = false;
    bool finished_ = false;
    LookAtMemo facing_;
};

}  // namespace cb
