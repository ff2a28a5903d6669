#pragma once
// Turns the button on its own object into the rate-this-game link, through the ads facade.
#include "platform/core/component.hpp"
#include "platform/ui/button.hpp"

namespace cb::game {

class RateUS : public Component {
    CB_CLASS(RateUS)
    Handle<Button> RateUSButton;  // taken from the own object on the first frame

    void onFirstFrame() override;
};

}  // namespace cb::game
