// The level table against the scene built from it and the manager's own per-level choices: the
// guide target, the story sets the start button shows, the vehicle, the goal, the closing story,
// the statement and the time limit of every level.
#include <glm/geometric.hpp>

#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "levelflow/time_controller.hpp"
#include "scenes/level_table.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"
#include "vehicles/controller_kw3.hpp"
#include "vehicles/truck_controller.hpp"

namespace {

using cb::game::GameManager_KW3;
using cb::scenes::LevelVehicle;

// Only the scene builder is registered here; each round of the test loads the scene anew for its
// own level.
struct LevelTable : cbtest::EngineFixture {
    LevelTable() { engine.addScene("GamePlay", cb::scenes::buildGameplay); }
};

// Depth-first search that tests the object itself before its children and returns the first match
// in child order, or null when the subtree has none. Inactive objects are searched as well, so a
// hidden goal is still found.
cb::SceneObject* findTagged(cb::SceneObject& o, const std::string& tag) {
    if (o.tag() == tag) return &o;
    for (std::size_t k = 0; k < o.childCount(); ++k)
        if (cb::SceneObject* f = findTagged(*o.child(k), tag)) return f;
    return nullptr;
}

TEST_F(LevelTable, EveryLevelPlaysAsItsRowSays) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const cb::scenes::LevelFacts& facts = cb::scenes::level(n);
        // The level has to be chosen before the load, because the scene and its manager take it up
        // while they start. The manager is fetched again each round, since a reload brings a new
        // one.
        cb::progress::chooseLevel(engine.prefs(), n);
        engine.loadScene("GamePlay");
        engine.applySceneSwitch();
        frames(1);
        GameManager_KW3& gm = *GameManager_KW3::instance;
        EXPECT_EQ(gm.changeTarget, facts.guideTarget);
        EXPECT_EQ(gm.Target[gm.changeTarget]->position(), cb::scenes::kGuideTargets[facts.guideTarget].place);
        // Levels count from 1 and statements from 0, so level 10 reads entry 9.
        EXPECT_EQ(gm.missionStatements[n - 1], facts.statement);
        EXPECT_EQ(cb::game::TimeController::instance->timeToCompleteLevel, static_cast<float>(facts.timeLimit));

        cb::SceneObject* vehicle = facts.vehicle == LevelVehicle::Jeep        ? gm.jeep.get()
                                   : facts.vehicle == LevelVehicle::Truck     ? gm.truck.get()
                                   : facts.vehicle == LevelVehicle::Submarine ? gm.samarin.get()
                                                                              : gm.plane.get();
        // The plane must still be hidden at this point, while the other three vehicles already
        // stand in view.
        EXPECT_EQ(vehicle->activeSelf(), facts.vehicle != LevelVehicle::Helicopter) << "shown for the briefing";
        // The tolerance leaves room for what the first frame may have moved.
        EXPECT_LT(glm::distance(vehicle->transform().position(), facts.start), 0.5f);

        cb::SceneObject* goal = nullptr;
        for (const auto& root : engine.activeScene()->roots())
            if (!goal) goal = findTagged(*root, facts.goal.tag);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->name(), facts.goal.name);

        // Submarine and plane rows give null here, so a closing set named in such a row fails the
        // comparison below.
        const char* closing = facts.vehicle == LevelVehicle::Jeep ? gm.jeep->getComponent<cb::game::Controller_KW3>()->Level4_End->name().c_str()
                              : facts.vehicle == LevelVehicle::Truck ? gm.truck->getComponent<cb::game::truckController>()->set2->name().c_str()
                                                                     : nullptr;
        if (facts.closingSet) EXPECT_STREQ(closing, facts.closingSet);

        gm.playButton();
        // Both directions are checked: a listed set must be active and an unlisted one inactive.
        for (std::size_t k = 0; k < gm.level.size(); ++k) {
            const bool shown = std::find(facts.storySets.begin(), facts.storySets.end(), static_cast<int>(k)) !=
                               facts.storySets.end();
            EXPECT_EQ(gm.level[k]->activeSelf(), shown) << cb::scenes::kStorySetNames[k];
            EXPECT_EQ(gm.level[k]->name(), cb::scenes::kStorySetNames[k]);
        }
    }
}

}  // namespace
