#pragma once
// The checkpoint opening: "PrisonLevel4" swaps the scenery, "cameraSetting" moves the
// prison camera aside and up. Reacts on every contact.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class PrisonLevel4 : public Component {
    CB_CLASS(PrisonLevel4)
    Handle<SceneObject> set1;
    Handle<SceneObject> set2;
    Handle<SceneObject> prisonCamera;  // carries a TargetFollower

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
