#pragma once
// The whole game (createGame) with "GamePlay" on a level chosen as the menu would, its first frame run.
#include <memory>

#include "app/game.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace cbtest {

inline std::unique_ptr<cb::Engine> gameOnLevel(int level) {
    cb::Logger::instance().setEcho(false);
    auto engine = cb::app::createGame({});
    cb::progress::chooseLevel(engine->prefs(), level);
    engine->loadScene("GamePlay");
    engine->applySceneSwitch();
    engine->frame(1.0 / 60.0);
    return engine;
}

}  // namespace cbtest
