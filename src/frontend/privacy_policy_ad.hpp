#pragma once
// The privacy screen's ads: no banner and no icon while it is open; the smart banner and the icon come
// back when it closes.
#include "frontend/ad_placement.hpp"
#include "platform/core/component.hpp"

namespace cb::game {

class PrivacyPolicyAd : public Component {
    CB_CLASS(PrivacyPolicyAd)
    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace cb::game
