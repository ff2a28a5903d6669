#pragma once
// One builder per story place; each fills the sets of the levels that play there.
#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/scene.hpp"

namespace cb::scenes::story {

// Levels 2 and 7: the prisoner leaves his cell, the gate opens and the jeep is his (level[1]).
void buildCellBlock(Scene& s, game::GameManager_KW3& m);
// Level 3: the harbour guards around the boarding soldier (level[2]) and the harbour-exit goal.
void buildHarbour(Scene& s, game::GameManager_KW3& m);
// Levels 4 and 9: the checkpoint opening (level[3], with level[6] or level[7]) and the hills closing.
void buildCheckpoint(Scene& s, game::GameManager_KW3& m);
// Levels 5 and 10: the prison gate opening (level[4]) and the depot closing.
void buildTruckPrison(Scene& s, game::GameManager_KW3& m);
// Level 8: the helicopter opening (level[5]).
void buildRooftop(Scene& s, game::GameManager_KW3& m);

}  // namespace cb::scenes::story
