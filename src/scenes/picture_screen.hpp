#pragma once
// Scene set-up for the start-up screens: their image shows a plain colour while the picture is
// read, and the picture itself untinted once it arrived.
#include "platform/core/component.hpp"

namespace cb::scenes {

class PictureScreen : public Component {
    CB_CLASS(PictureScreen)
    void onAfterFrame() override;
};

}  // namespace cb::scenes
