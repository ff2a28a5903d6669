#pragma once
// A button's jump to the first scene of the build (the mini-games start there).
#include "platform/core/component.hpp"

namespace cb::game {

class MiniGameIndex : public Component {
    CB_CLASS(MiniGameIndex)
    // Loads build index 0 directly, whatever scene is active.
    void LoadScene();
};

}  // namespace cb::game
