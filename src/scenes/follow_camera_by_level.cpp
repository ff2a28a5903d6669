/*
 * Picks the play camera's target from the saved level number, once at start-up; levels other than
 * 3, 5 and 10 leave the camera as it was.
 */
#include "scenes/follow_camera_by_level.hpp"

#include "levelflow/progress_keys.hpp"
#include "platform/core/engine.hpp"

namespace cb::scenes {

CB_REGISTER(FollowCameraByLevel, Component) {
    t.field("camera", &FollowCameraByLevel::camera);
    t.field("submarine", &FollowCameraByLevel::submarine);
    t.field("truck", &FollowCameraByLevel::truck);
    t.field("truckDistance", &FollowCameraByLevel::truckDistance);
    t.field("truckHeight", &FollowCameraByLevel::truckHeight);
}

void FollowCameraByLevel::onFirstFrame() {
    // Handles are dereferenced only in the matching branch, so level 3 needs camera and submarine
    // set but not truck.
    const std::int32_t level = engine().prefs().getInt(progress::kCurrentLevel);
    if (level == 3) {
        // The submarine's hand-over sets its own distance and height.
        camera->setTarget(*submarine);
    } else if (level == 5 || level == 10) {
        camera->setTarget(*truck);
        camera->distance = truckDistance;
        camera->height = truckHeight;
    }
}

}  // namespace cb::scenes
