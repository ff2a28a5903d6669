#include "frontend/rate_us.hpp"

#include "frontend/ad_placement.hpp"
#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(RateUS, Component) { t.field("RateUSButton", &RateUS::RateUSButton); }

// The facade of this moment is the one the handler keeps.
void RateUS::onFirstFrame() { linkButtonToFacade(*this, RateUSButton, &PlexoAds::RateUs, "RateUS", "rate button"); }

}  // namespace cb::game
