/*
 * Fills the story sets one builder after another, each given the same scene and shared manager.
 */
#include "scenes/gameplay_story.hpp"

#include "scenes/gameplay_story_sets.hpp"

namespace cb::scenes {

void buildGameplayStories(Scene& s, game::GameManager_KW3& m) {
    story::buildCellBlock(s, m);
    story::buildHarbour(s, m);
    story::buildCheckpoint(s, m);
    story::buildTruckPrison(s, m);
    story::buildRooftop(s, m);
}

}  // namespace cb::scenes
