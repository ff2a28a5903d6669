#pragma once
// Scene set-up for the start-up screens: their image shows a plain colour while the picture is
// read, and the picture itself untinted once it arrived; a stand-in (the splash's title, which
// the picture draws itself) goes then too, or the screen would show it twice.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::scenes {

class PictureScreen : public Component {
    CB_CLASS(PictureScreen)
    Handle<SceneObject> standIn;  // shown only until the picture arrives
    void onAfterFrame() override;
};

}  // namespace cb::scenes
