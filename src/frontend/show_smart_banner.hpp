#pragma once
// Puts the smart banner up whenever its object becomes active.
#include "frontend/ad_placement.hpp"
#include "platform/core/component.hpp"

namespace cb::game {

class ShowSmartBanner : public Component {
    CB_CLASS(ShowSmartBanner)
    void onActivate() override;
};

}  // namespace cb::game
