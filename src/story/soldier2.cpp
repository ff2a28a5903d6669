/*
 * Filters contacts by tag, then uses the shared steps to play the idle state and pause the walker.
 */
#include "story/soldier2.hpp"

#include "story/story_steps.hpp"

namespace cb::game {

CB_REGISTER(soldier2, Component) {}

void soldier2::onTriggerBegin(const Contact& c) {
    if (c.otherObject().tag() != "soldier1") return;
    playState(object(), "Idle");
    pauseMover(object());
}

}  // namespace cb::game
