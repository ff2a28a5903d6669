// Every level, from its start button, runs 3000 frames of its story and vehicles without an error.
#include <gtest/gtest.h>

#include "app/game.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"

namespace {

TEST(Levels, EachLevelPlays3000FramesFromItsStartButtonWithoutAnErrorLine) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        cb::Logger::instance().setEcho(false);
        // The logger is shared by the whole process, so lines from the previous level must go
        // before this one is judged.
        cb::Logger::instance().clearCapture();
        auto engine = cb::app::createGame({});
        // The choice goes into the preferences before the scene is loaded, and the button is
        // pressed only after a first frame.
        cb::progress::chooseLevel(engine->prefs(), level);
        engine->loadScene("GamePlay");
        engine->applySceneSwitch();
        engine->frame(1.0 / 60.0);
        cb::game::GameManager_KW3::instance->playButton();
        // At 1/60 s a frame, 3000 frames make 50 seconds of game time.
        for (int k = 0; k < 3000; ++k) engine->frame(1.0 / 60.0);
        for (const auto& line : cb::Logger::instance().lines())
            EXPECT_NE(line.level, cb::LogLevel::Error) << line.text;
    }
}

}  // namespace
