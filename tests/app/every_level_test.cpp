// Every level, one row of one table: the scene is built as the level table's row says; from its
// start button, with no input, its opening hands the vehicle over by itself and a minute runs
// without an error line; left on its briefing through the command line it writes none either;
// and the bot wins it with most of the countdown left.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/autoplay.hpp"
#include "app/game.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "levelflow/time_controller.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/level_table.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_with.hpp"
#include "support/temp_dir.hpp"
#include "vehicles/controller_kw3.hpp"
#include "vehicles/truck_controller.hpp"

namespace {

using cb::game::GameManager_KW3;
using cb::scenes::LevelVehicle;

struct Row {
    int level;
    int mode;
    bool opening;  // a story plays before the hand-over
};
// The modes and openings are written out here rather than read from the level table, so the tests
// compare the game with a second source. Levels 1 to 5 belong to mode 1 and 6 to 10 to mode 2;
// only 1 and 6, the first of each mode, have no opening.
const Row kRows[] = {{1, 1, false}, {2, 1, true}, {3, 1, true}, {4, 1, true},  {5, 1, true},
                     {6, 2, false}, {7, 2, true}, {8, 2, true}, {9, 2, true}, {10, 2, true}};

// GoogleTest finds this overload through the parameter's type and uses it in failure messages,
// which would otherwise show the row as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << "level " << r.level << ", mode " << r.mode; }
// GoogleTest needs test names that are unique and made of letters, digits and underscores; the
// level number alone tells the rows apart.
std::string rowName(const ::testing::TestParamInfo<Row>& info) { return "Level" + std::to_string(info.param.level); }

// Depth first, with the object itself tested before its children, so the outermost match on a
// branch wins. Returns null when nothing below carries the tag.
cb::SceneObject* findTagged(cb::SceneObject& o, const std::string& tag) {
    if (o.tag() == tag) return &o;
    for (std::size_t k = 0; k < o.childCount(); ++k)
        if (cb::SceneObject* f = findTagged(*o.child(k), tag)) return f;
    return nullptr;
}

// The level on the gameplay scene alone, chosen as the menu chooses it.
struct EveryLevel : cbtest::EngineFixture, ::testing::WithParamInterface<Row> {
    GameManager_KW3* gm = nullptr;
    EveryLevel() { engine.addScene("GamePlay", cb::scenes::buildGameplay); }
    // The preferences must hold the chosen level before the scene that plays it is loaded. When
    // the assertion fails here, GoogleTest skips the test body, so the tests can use `gm` without
    // checking it again.
    void SetUp() override {
        cb::progress::chooseLevel(engine.prefs(), GetParam().level);
        engine.loadScene("GamePlay");
        engine.applySceneSwitch();
        frames(1);
        gm = GameManager_KW3::instance.get();
        ASSERT_NE(gm, nullptr);
    }
};

TEST_P(EveryLevel, IsBuiltAsItsRowSays) {
    const int n = GetParam().level;
    const cb::scenes::LevelFacts& facts = cb::scenes::level(n);
    EXPECT_EQ(engine.prefs().getInt(cb::progress::kCurrentModeSelection), GetParam().mode);
    EXPECT_EQ(gm->changeTarget, facts.guideTarget);
    EXPECT_EQ(gm->Target[gm->changeTarget]->position(), cb::scenes::kGuideTargets[facts.guideTarget].place);
    // Levels count from 1 and the statements from 0: level 8 reads entry 7.
    EXPECT_EQ(gm->missionStatements[n - 1], facts.statement);
    EXPECT_EQ(cb::game::TimeController::instance->timeToCompleteLevel, static_cast<float>(facts.timeLimit));

    cb::SceneObject* vehicle = facts.vehicle == LevelVehicle::Jeep        ? gm->jeep.get()
                               : facts.vehicle == LevelVehicle::Truck     ? gm->truck.get()
                               : facts.vehicle == LevelVehicle::Submarine ? gm->samarin.get()
                                                                          : gm->plane.get();
    // The helicopter is the exception: it is expected hidden here, and the hand-over test below
    // expects it active once play starts.
    EXPECT_EQ(vehicle->activeSelf(), facts.vehicle != LevelVehicle::Helicopter) << "shown for the briefing";
    // A frame has already run in `SetUp`, so the start is compared with half a unit of slack
    // instead of exactly.
    EXPECT_LT(glm::distance(vehicle->transform().position(), facts.start), 0.5f);

    cb::SceneObject* goal = nullptr;
    // The search goes root by root, and the test on `goal` keeps the first match from being
    // replaced by a later one.
    for (const auto& root : engine.activeScene()->roots())
        if (!goal) goal = findTagged(*root, facts.goal.tag);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->name(), facts.goal.name);

    // Only the jeep and the truck hold a closing set, each in a field of its own controller; for
    // the other vehicles the name stays null.
    const char* closing = facts.vehicle == LevelVehicle::Jeep ? gm->jeep->getComponent<cb::game::Controller_KW3>()->Level4_End->name().c_str()
                          : facts.vehicle == LevelVehicle::Truck ? gm->truck->getComponent<cb::game::truckController>()->set2->name().c_str()
                                                                 : nullptr;
    if (facts.closingSet) {
        // A null name compares unequal to a string, so a table row that gives a closing set to a
        // submarine or helicopter level fails here instead of crashing.
        EXPECT_STREQ(closing, facts.closingSet);
    }

    gm->playButton();
    // Every story set is checked, not just the listed ones, so a set wrongly left on fails as
    // surely as one left off.
    for (std::size_t k = 0; k < gm->level.size(); ++k) {
        const bool shown =
            std::find(facts.storySets.begin(), facts.storySets.end(), static_cast<int>(k)) != facts.storySets.end();
        EXPECT_EQ(gm->level[k]->activeSelf(), shown) << cb::scenes::kStorySetNames[k];
        EXPECT_EQ(gm->level[k]->name(), cb::scenes::kStorySetNames[k]);
    }
}

// The start button clicked as a player clicks it, then no input for a minute.
TEST_P(EveryLevel, FromItsStartButtonHandsOverByItselfAndRunsAMinuteWithoutAnErrorLine) {
    const Row row = GetParam();
    named("Start Button").getComponent<cb::Button>()->click();
    // Thirty frames are half a second of game time, too short for any opening to have finished.
    frames(30);
    if (row.opening) {
        EXPECT_FALSE(gm->timeCheck) << "half a second in, the story still runs";
    }
    // Counts frames since the click, including the 30 already run, so the loop gives up at 1800
    // frames, which is 30 seconds.
    int n = 30;
    while (!gm->timeCheck && n < 30 * 60) {
        frames(1);
        ++n;
    }
    ASSERT_TRUE(gm->timeCheck) << "no hand-over within 30 s";
    if (row.opening) {
        // At 60 frames a second, more than 4 seconds means a hand-over after frame 240.
        EXPECT_GT(n * kDt, 4.0) << "the opening plays before it hands over";
    }
    EXPECT_TRUE(gm->gamePlayButtons->activeSelf());
    const bool playCamera = gm->mainCamera->getComponent<cb::Camera>()->enabled();
    // The helicopter is flown with its own camera and canvas, so the main camera must be off there
    // and on for the other vehicles.
    if (cb::scenes::level(row.level).vehicle == LevelVehicle::Helicopter) {
        EXPECT_TRUE(gm->plane->activeSelf());
        EXPECT_TRUE(gm->HeliCamera->activeSelf());
        EXPECT_TRUE(gm->planCanvas->activeSelf());
        EXPECT_FALSE(playCamera);
    } else {
        EXPECT_TRUE(playCamera);
        EXPECT_TRUE(gm->drvCanvas->activeSelf());
    }
    // Runs what remains of the 3600 frames that make up the minute: a hand-over at frame 400
    // leaves 3200.
    frames(60 * 60 - n);
    EXPECT_TRUE(gm->timeCheck) << "the countdown still runs";
    EXPECT_TRUE(gm->gamePlayButtons->activeSelf());
    EXPECT_FALSE(gm->failPannel->activeSelf());
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // error lines themselves.
    EXPECT_EQ(errorTexts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryLevel, ::testing::ValuesIn(kRows), rowName);

// The whole program, each in a game of its own.
struct EveryLevelPlayed : ::testing::TestWithParam<Row> {
    // The component instances are statics that outlast an engine, and the logger is shared by the
    // whole process. Both are reset so that a test sees neither objects nor log lines from the one
    // before it.
    void SetUp() override {
        cbtest::resetGameStatics();
        cb::Logger::instance().setEcho(false);
        cb::Logger::instance().clearCapture();
    }
    // Runs after a failed test too, so its instances do not reach the next one.
    void TearDown() override { cbtest::resetGameStatics(); }
};

TEST_P(EveryLevelPlayed, LeftOnItsBriefingThroughTheCommandLineWritesNoErrorLine) {
    cbtest::TempDir dir;
    // No button is pressed during the 3000 frames, so the level never leaves its briefing. The
    // temporary data directory gives each run its own saved data.
    EXPECT_EQ(cbtest::runWith({"--headless", "--scene", "GamePlay", "--level", std::to_string(GetParam().level),
                               "--frames", "3000", "--data-dir", dir.path.string()}),
              0);
    // The captured log is still readable after the run has returned, and `SetUp` emptied it, so
    // these are this run's lines alone.
    EXPECT_EQ(cbtest::EngineFixture::errorTexts(), std::vector<std::string>{});
}

// A fair player is slower than the bot: the bot must finish with most of the countdown left.
TEST_P(EveryLevelPlayed, TheBotWinsItWithMostOfTheCountdownLeft) {
    const Row row = GetParam();
    auto engine = cb::app::createGame({});
    std::ostringstream rows;
    const auto report = cb::app::autoplay(*engine, row.level, 1.0 / 60.0, rows);
    // Must be an assertion: the next line takes the first element, which an empty report would not
    // have.
    ASSERT_EQ(report.levels.size(), 1u);
    const cb::app::LevelResult& r = report.levels[0];
    EXPECT_EQ(r.outcome, "won");
    EXPECT_EQ(r.level, row.level);
    EXPECT_EQ(r.mode, row.mode);
    // The share is strict and scales with each level's own limit: with 100 seconds allowed, more
    // than 60 must be left.
    EXPECT_GT(r.secondsLeft, 0.6f * static_cast<float>(cb::scenes::level(row.level).timeLimit));
    EXPECT_TRUE(report.allWon());
}

// A suite of its own is needed because these tests use a different fixture; the rows and their
// names are the same.
INSTANTIATE_TEST_SUITE_P(Rows, EveryLevelPlayed, ::testing::ValuesIn(kRows), rowName);

}  // namespace
