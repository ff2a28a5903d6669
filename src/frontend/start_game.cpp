#include "frontend/start_game.hpp"

#include "platform/core/scene_object.hpp"

namespace cb::game {

CB_REGISTER(StartGame, Component) { t.field("Environment", &StartGame::Environment); }

// The copy is not kept: it lives on as part of the scene.
void StartGame::onCreate() {
    Environment->makeCopy(object().scene(), transform().position(), transform().rotation());
}

}  // namespace cb::game
