#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/game.hpp"
#include "app/options.hpp"
#include "app/scenario_runner.hpp"
#include "app/scenario_script.hpp"
#include "app/scenario_test_scene.hpp"

namespace fs = std::filesystem;

namespace {

struct Run {
    int status;
    std::string out;
};

Run runScript(const std::string& script) {
    cb::Logger::instance().setEcho(false);
    cb::Logger::instance().clearCapture();
    cb::EngineConfig config;
    auto engine = cb::app::createGame(config);
    cb::app::addRunnerTestScene(*engine);
    std::ostringstream out;
    std::istringstream in(script);
    cb::app::ScenarioRunner runner(*engine, out);
    const int status = runner.run(in);
    return {status, out.str()};
}

TEST(ScenarioRunner, ReportsEachFailedExpectationWithItsLineAndCounts) {
    auto r = runScript(
        "load RunnerTest\n"
        "expect RunnerProbe.count 0\n"
        "# a comment\n"
        "expect RunnerProbe.count 2\n"
        "expect-exact RunnerProbe.speed 1.5000001\n"
        "expect NoSuchClass.x 1\n"
        "set RunnerProbe.nothing 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("line 4: expect RunnerProbe.count: expected 2, found 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("line 5: expect-exact RunnerProbe.speed: expected 1.5000001, found 1.5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("line 6: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("line 7: set RunnerProbe.nothing"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("1 passed, 4 failed\n")) << r.out;
}

TEST(ScenarioRunner, AMalformedLineStopsTheScriptWithStatus2) {
    for (const char* bad : {"frobnicate", "frames", "frames -1", "frames 1.5", "frames 1e3", "say \"open",
                            "expect RunnerProbe#x.count 1", "expect RunnerProbe.scores[a] 1", "ads-fail maybe",
                            "set-pref K 1.5", "set-pref K 99999999999", "expect RunnerProbe.count", "dt 0",
                            "enter RunnerProbe colour=red", "set RunnerProbe.offset (1,2)", "clear-log now"}) {
        auto r = runScript(std::string("load RunnerTest\n") + bad + "\nset RunnerProbe.count 5\nexpect RunnerProbe.count 5\n");
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("line 2: malformed: "), std::string::npos) << bad << ": " << r.out;
        EXPECT_TRUE(r.out.ends_with("0 passed, 0 failed\n")) << bad << ": " << r.out;  // nothing after it ran
    }
}

TEST(ScenarioRunner, AllPassingGivesStatus0) {
    auto r = runScript("load RunnerTest\nframes 2\nexpect RunnerProbe.frames 2\nexpect-scene RunnerTest\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "2 passed, 0 failed\n");
}

TEST(ScenarioTokens, QuotesVectorsAndComments) {
    std::string error;
    auto t = cb::app::scenario::tokenize(R"(expect @"Main Canvas/Play".text "say \"hi\"" (1, 2, 3) # note)", error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->size(), 4u);
    EXPECT_EQ((*t)[1].text, "@\"Main Canvas/Play\".text");
    EXPECT_FALSE((*t)[1].quoted);
    EXPECT_EQ((*t)[2].text, "say \"hi\"");
    EXPECT_TRUE((*t)[2].quoted);
    EXPECT_EQ((*t)[3].text, "(1, 2, 3)");
    auto p = cb::app::scenario::parsePath((*t)[1].text, error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->root, "Main Canvas/Play");
    ASSERT_EQ(p->steps.size(), 1u);
    EXPECT_EQ(p->steps[0].name, "text");

    auto k = cb::app::scenario::parsePath("GameManager_KW3#2.levelsContent[4].interactable", error);
    ASSERT_TRUE(k) << error;
    EXPECT_EQ(k->k, 2u);
    EXPECT_EQ(k->steps[0].index, 4u);
    EXPECT_FALSE(cb::app::scenario::parseNumber("1e5"));
    EXPECT_FALSE(cb::app::scenario::parseNumber("0x10"));
    EXPECT_EQ(cb::app::scenario::parseNumber("-2.5")->number(), -2.5);
}

TEST(ScenarioMode, UsesTheGivenDataFolderAndReportsAMissingScript) {
    const fs::path dir = fs::temp_directory_path() / ("cb-scenario-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "s.scn";
    std::ofstream(script) << "set-pref CurrentLevel 7\n";
    cb::app::Options options;
    options.headless = true;
    options.scenario = script;
    options.dataDir = dir;
    options.dataDirGiven = true;
    EXPECT_EQ(cb::app::runScenario(options, nullptr), 0);
    {
        auto prefs = cb::Prefs::open(dir);
        EXPECT_EQ(prefs->getInt("CurrentLevel"), 7);  // persisted where it was told
    }
    options.scenario = dir / "missing.scn";
    EXPECT_EQ(cb::app::runScenario(options, nullptr), 2);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
