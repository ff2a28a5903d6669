#pragma once
// Moves its root object into the scene that outlives loads, once the object is live.
// The start-up and menu scenes put their ads facade on such an object, so one facade serves all.
#include "platform/core/component.hpp"

namespace cb {

class KeepAcrossLoads : public Component {
    CB_CLASS(KeepAcrossLoads)
    // On the first frame, not on creation: the scene is still bringing its objects to life then.
    void onFirstFrame() override;
};

}  // namespace cb
