/*
 * Offers scene buttons one operation, which loads build index 0.
 */
#include "frontend/mini_game_index.hpp"

#include "platform/core/engine.hpp"

namespace cb::game {

CB_REGISTER(MiniGameIndex, Component) { t.op("LoadScene", &MiniGameIndex::LoadScene); }

void MiniGameIndex::LoadScene() { engine().loadScene(0); }

}  // namespace cb::game
