#pragma once
// The main menu's return ad: the smart banner every time, and an interstitial every time but the first
// in a run of the application.
#include "frontend/ad_placement.hpp"
#include "platform/core/component.hpp"

namespace cb::game {

class BackToMainMenuAd : public Component {
    CB_CLASS(BackToMainMenuAd)
    static inline bool isBack = false;  // activated before in this run; survives scene loads

    void onActivate() override;
};

}  // namespace cb::game
