#pragma once
// Turns the button on its own object into the more-games link, through the ads facade.
#include "platform/core/component.hpp"
#include "platform/ui/button.hpp"

namespace cb::game {

class MoreGames : public Component {
    CB_CLASS(MoreGames)
    Handle<Button> MoreAppsButton;  // taken from the own object on the first frame

    void onFirstFrame() override;
};

}  // namespace cb::game
