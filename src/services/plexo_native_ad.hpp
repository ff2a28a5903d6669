#pragma once
// A native ad shown in its object while the object is active. Its presence on a screen also keeps
// the ad panels from putting a big banner over it.
#include "platform/core/component.hpp"

namespace cb::game {

class PlexoNativeAd : public Component {
    CB_CLASS(PlexoNativeAd)
    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace cb::game
