#pragma once
// A panel's ads: a big corner banner instead of the smart banner and the icon while it is open (unless
// the screen shows a native ad), and an interstitial as it opens.
#include "frontend/ad_placement.hpp"
#include "platform/core/component.hpp"

namespace cb::game {

class PanelAds : public Component {
    CB_CLASS(PanelAds)
    BannerPostion BigBannerPostion = BannerPostion::TopLeft;

    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;
};

}  // namespace cb::game
