#pragma once
// The loading screen's ads: a big corner banner while it shows, taken down when the screen is destroyed.
#include "frontend/ad_placement.hpp"
#include "platform/core/component.hpp"

namespace cb::game {

class LoadingAd : public Component {
    CB_CLASS(LoadingAd)
    BannerPostion BigBannerPostion = BannerPostion::TopLeft;

    void onActivate() override;
    void onDestroy() override;
};

}  // namespace cb::game
