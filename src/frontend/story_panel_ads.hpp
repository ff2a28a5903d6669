#pragma once
// A story panel's ads: a big corner banner instead of the smart banner and the icon while it is open,
// unless the screen shows a native ad.
#include "frontend/ad_placement.hpp"
#include "platform/core/component.hpp"

namespace cb::game {

class StoryPanelAds : public Component {
    CB_CLASS(StoryPanelAds)
    BannerPostion2 BigBannerPostion = BannerPostion2::TopLeft;

    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;
};

}  // namespace cb::game
