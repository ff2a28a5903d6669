#pragma once
// An icon ad shown while its object is active. The ad panels also run the two handlers directly to
// take the icon down under a big banner and put it back afterwards.
#include "platform/core/component.hpp"

namespace cb::game {

class PlexoIconAd : public Component {
    CB_CLASS(PlexoIconAd)
    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace cb::game
