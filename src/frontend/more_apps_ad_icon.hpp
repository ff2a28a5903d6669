#pragma once
// A more-games icon ad shown at its own placement index while its object is active.
#include <cstdint>

#include "frontend/ad_placement.hpp"
#include "platform/core/component.hpp"

namespace cb::game {

class MoreAppsAdIcon : public Component {
    CB_CLASS(MoreAppsAdIcon)
    std::int32_t sceneIndex = 0;  // the placement of its icon ad

    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace cb::game
