#pragma once
// A selection screen's ads: an interstitial and then the smart banner as it opens.
#include "frontend/ad_placement.hpp"
#include "platform/core/component.hpp"

namespace cb::game {

class SelectionSceneAds : public Component {
    CB_CLASS(SelectionSceneAds)
    void onActivate() override;
};

}  // namespace cb::game
