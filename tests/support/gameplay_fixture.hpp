#pragma once
// The gameplay scene on a chosen level, with contacts delivered as the physics world delivers them.
#include <string>

#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/core/scene_object.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"

namespace cbtest {

struct GameplayFixture : cbtest::EngineFixture {
    cb::game::GameManager_KW3* gm = nullptr;

    GameplayFixture() { engine.addScene("GamePlay", cb::scenes::buildGameplay); }

    // Loads "GamePlay" on `level` and runs its first frame.
    void play(int level) {
        cb::progress::chooseLevel(engine.prefs(), level);
        engine.loadScene("GamePlay");
        engine.applySceneSwitch();
        frames(1);
        gm = cb::game::GameManager_KW3::instance.get();
        ASSERT_NE(gm, nullptr);
    }
    // A new object with that tag and name, touching `self` from now on.
    cb::SceneObject& enter(cb::SceneObject& self, const std::string& tag, const std::string& name = "Contact") {
        cb::SceneObject& o = engine.activeScene()->createObject(name);
        o.setTag(tag);
        engine.sendContact(self, cb::ContactKind::TriggerBegin, o);
        return o;
    }
    void exit(cb::SceneObject& self, cb::SceneObject& other) {
        engine.sendContact(self, cb::ContactKind::TriggerEnd, other);
    }
};

}  // namespace cbtest
