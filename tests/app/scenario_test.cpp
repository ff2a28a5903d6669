/*
 * Runs small scenario scripts against a freshly created game and checks the exit status and the
 * printed report. runScript feeds text straight to the runner, while the two ScenarioMode tests go
 * through runScenario, with its options, script file or standard input, and data folder. The
 * ScenarioTokens tests check the tokenizer, path and number parsers on their own. Throughout,
 * status 0 means nothing failed, 1 means at least one line failed, and 2 means a malformed line or
 * a script that cannot be opened.
 */
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/game.hpp"
#include "app/options.hpp"
#include "app/scenario_runner.hpp"
#include "app/scenario_script.hpp"
#include "app/scenario_test_scene.hpp"
#include "platform/ui/slider.hpp"

namespace fs = std::filesystem;

// A component whose property getter fails, as game code reaching an empty reference would.
class Faulty : public cb::Component {
    CB_CLASS(Faulty)
};
CB_REGISTER(Faulty, cb::Component) {
    // The getter throws on each read, so a script line naming boom fails inside the read itself,
    // before there is a value to compare.
    t.property("boom", [](const Faulty&) -> int { throw std::runtime_error("boom"); }, nullptr);
}

namespace {

// The status and the whole printed report of one script. Most tests check both, since the status
// alone does not tell which line failed.
struct Run {
    int status;
    std::string out;
};

// Each call builds its own engine, so no scene or object carries over from one script to the next.
// The optional builder becomes a scene named Extra, which a script must load itself.
Run runScript(const std::string& script, const cb::SceneBuilder& extra = {}) {
    cb::Logger::instance().setEcho(false);
    // The logger is shared by the whole process. Without this, a message captured during an
    // earlier test could satisfy an expect-log-part line in this script.
    cb::Logger::instance().clearCapture();
    cb::EngineConfig config;
    auto engine = cb::app::createGame(config);
    cb::app::addRunnerTestScene(*engine);
    if (extra) engine->addScene("Extra", extra);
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
    // These lines are wrong in form: an unknown command, a missing or extra argument, an open
    // quote, or a value the command cannot take. That differs from a well-formed line that does
    // not hold, which gives status 1.
    for (const char* bad : {"frobnicate", "frames", "frames -1", "frames 1.5", "frames 1e3", "say \"open",
                            "expect RunnerProbe#x.count 1", "expect RunnerProbe.scores[a] 1", "ads-fail maybe",
                            "set-pref K 1.5", "set-pref K 99999999999", "expect RunnerProbe.count", "dt 0",
                            "enter RunnerProbe colour=red", "set RunnerProbe.offset (1,2,3,4)", "set RunnerProbe.aim (1)",
                            "clear-log now"}) {
        // The two lines after the bad one would pass if they ran. A total of 0 passed therefore
        // shows that the script stopped, and 0 failed that the malformed line is not tallied as a
        // failed expectation.
        auto r = runScript(std::string("load RunnerTest\n") + bad + "\nset RunnerProbe.count 5\nexpect RunnerProbe.count 5\n");
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("line 2: malformed: "), std::string::npos) << bad << ": " << r.out;
        EXPECT_TRUE(r.out.ends_with("0 passed, 0 failed\n")) << bad << ": " << r.out;  // nothing after it ran
    }
}

// A 2-vector and a vector are different kinds: neither compares equal to nor is written with the other.
TEST(ScenarioRunner, TwoVectorsKeepTheirKind) {
    auto r = runScript(
        "load RunnerTest\n"
        "expect RunnerProbe.aim (0.5,-1)\n"
        "expect RunnerProbe.aim (0.5,-1,0)\n"
        "set RunnerProbe.aim (1,2,3)\n"
        "set RunnerProbe.offset (1,2)\n"
        "expect RunnerProbe.aim.z 0\n"
        "expect RunnerProbe.aim (0.5,-1)\n");
    EXPECT_EQ(r.status, 1);
    for (const char* line : {"line 3: ", "line 4: set RunnerProbe.aim: expected 2-vector", "line 5: set RunnerProbe.offset: expected vector",
                             "line 6: expect RunnerProbe.aim.z: a 2-vector has no .z"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_TRUE(r.out.ends_with("2 passed, 4 failed\n")) << r.out;
}

TEST(ScenarioRunner, ANumberOutOfRangeIsMalformed) {
    // Ten to the 39th is beyond the largest float, about 3.4e38, but fits a double, so it tests
    // the float targets. Ten to the 400th is needed for precise, because a double reaches about
    // 1.8e308.
    const std::string e39 = "1" + std::string(39, '0') + ".0";   // past a float
    const std::string e400 = "1" + std::string(400, '0') + ".0";  // past a double
    // The integer cases sit right at the edge: 2147483648 is one above the largest 32-bit int and
    // -2147483649 one below the smallest. They cover each place a number can stand, such as an
    // argument, a vector part, an element index or the number after #.
    for (const std::string& bad :
         {std::string("frames 9223372036854775807"), std::string("frames 2147483648"), std::string("seconds 40000000"),
          "timescale " + e39, std::string("load 2147483648"), std::string("load 99999999999999999999"),
          std::string("expect-scene 99999999999999999999"), std::string("set-pref K 2147483648"),
          std::string("expect-pref K -2147483649"), std::string("set RunnerProbe.count 2147483648"),
          std::string("set RunnerProbe.scores[0] -2147483649"), "set RunnerProbe.speed " + e39, "set RunnerProbe.offset.z -" + e39,
          "set RunnerProbe.precise " + e400, "set RunnerProbe.offset (1,2," + e39 + ")",
          std::string("expect RunnerProbe.count 2147483648"), "expect-exact RunnerProbe.speed " + e39,
          std::string("call RunnerProbe Add 2147483648"), "call RunnerProbe SetSpeed " + e39,
          std::string("expect RunnerProbe#2147483648.count 0"), std::string("expect RunnerProbe.scores[99999999999999999999] 1")}) {
        auto r = runScript("load RunnerTest\n" + bad + "\nframes 1\nexpect RunnerProbe.frames 1\n");
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("line 2: malformed: "), std::string::npos) << bad << ": " << r.out;
        // The message has to name the range, so that a number too large is not reported like a
        // word that is no number at all.
        EXPECT_NE(r.out.find("out of range"), std::string::npos) << bad << ": " << r.out;
        EXPECT_TRUE(r.out.ends_with("0 passed, 0 failed\n")) << bad << ": " << r.out;
    }
}

TEST(ScenarioRunner, AllPassingGivesStatus0) {
    auto r = runScript("load RunnerTest\nframes 2\nexpect RunnerProbe.frames 2\nexpect-scene RunnerTest\n");
    EXPECT_EQ(r.status, 0) << r.out;
    // Only the two expectations are counted; load and frames leave no trace in the report when
    // they work.
    EXPECT_EQ(r.out, "2 passed, 0 failed\n");
}

TEST(ScenarioRunner, TypeTargetsFollowTheCreationOrderOfTheComponents) {
    // The probe added later to the earlier object is the second one, not the first.
    auto r = runScript(
        "load Extra\n"
        "expect RunnerProbe.label second-object\n"
        "expect RunnerProbe#1.label added-later\n"
        "expect RunnerProbe#1.name First\n",
        [](cb::Scene& s) {
            // First is created before Second but gets its probe after it. Walking the objects in
            // order would find added-later first, so the script can only pass if components are
            // numbered by their own creation. The number after # starts at zero, and a bare type
            // name means number 0.
            cb::SceneObject& first = s.createObject("First");
            s.createObject("Second").addComponent<cb::app::RunnerProbe>().label = "second-object";
            first.addComponent<cb::app::RunnerProbe>().label = "added-later";
        });
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(ScenarioRunner, SetGivesAHandleTheObjectsTransformOrComponentThatFits) {
    auto r = runScript(
        "load RunnerTest\n"
        "set RunnerProbe.position @Other\n"           // a transform handle given an object
        "expect RunnerProbe.position.name Other\n"
        "set RunnerProbe.peer @Other\n"               // a component handle given an object
        "expect RunnerProbe.peer.label other\n"
        "set RunnerProbe.target RunnerProbe#1\n"      // an object handle given a component
        "expect RunnerProbe.target.name Other\n"
        "set RunnerProbe.peer @Canvas\n");            // nothing on it fits: refused, unchanged
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("line 8: set RunnerProbe.peer: "), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("3 passed, 1 failed\n")) << r.out;
}

// What a reference field was set to reads back as the same thing, however it is named: the
// object, its transform or one of its components. Another object, or another component of the
// same object, does not.
TEST(ScenarioRunner, AReferenceSetReadsBackAsItsObjectTransformOrComponent) {
    auto r = runScript(
        "load RunnerTest\n"
        "set RunnerProbe.position RunnerProbe#1\n"   // a transform handle given a component
        "expect RunnerProbe.position RunnerProbe#1\n"
        "expect RunnerProbe.position @Other\n"
        "set RunnerProbe.peer @Other\n"              // a component handle given an object
        "expect RunnerProbe.peer @Other\n"
        "expect RunnerProbe.target RunnerProbe#1\n"  // an object handle and a component of it
        "expect RunnerProbe.position RunnerProbe#0\n"  // another object
        "expect RunnerProbe.items[0].Image @\"Canvas/Play Button\".Button\n");  // another component
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("line 8: expect RunnerProbe.position: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("line 9: expect RunnerProbe.items[0].Image: "), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("4 passed, 2 failed\n")) << r.out;
}

TEST(ScenarioRunner, AFaultInGameCodeDuringALineIsLoggedAndTheScriptGoesOn) {
    auto r = runScript(
        "load Extra\n"
        "set Slider.value 0.5\n"        // the listener reaches an empty reference
        "expect Slider.value 0.5\n"
        "expect-log-part \"a setter failed\"\n"
        "expect Faulty.boom 1\n"        // a property getter that throws: this line fails
        "expect Slider.value 0.5\n",
        [](cb::Scene& s) {
            auto& slider = s.createObject("Volume").addComponent<cb::Slider>();
            // Dereferencing an empty handle raises the fault while the set line is still assigning
            // the slider's value.
            slider.addListener([](float) { (void)cb::Handle<cb::SceneObject>().deref(); });
            s.createObject("F").addComponent<Faulty>();
        });
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("line 5: expect: "), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("3 passed, 1 failed\n")) << r.out;
}

TEST(ScenarioRunner, DumpShowsTheTreeWithFlagsTagsAndComponents) {
    auto r = runScript(
        "load RunnerTest\n"
        "set @Canvas/Gauge.active false\n"
        "set @\"Canvas/Play Button\".Image.enabled false\n"
        "set @Probe.active false\n"
        "dump @Probe\n"
        "dump\n");
    EXPECT_EQ(r.status, 0) << r.out;
    // The whole text is compared, so indentation, order and flags all matter. Dumping one object
    // prints its subtree without the scene heading. Marker is active itself but sits under the
    // inactive Probe, which has its own wording. The build index is part of the text too, so
    // changing the scenes registered ahead of RunnerTest would change it.
    EXPECT_EQ(r.out,
              "  Probe [inactive] tag=Player: RunnerProbe\n"
              "    Marker [active, parent inactive]\n"
              "scene \"RunnerTest\" (build index 3)\n"
              "  Probe [inactive] tag=Player: RunnerProbe\n"
              "    Marker [active, parent inactive]\n"
              "  Other [active]: RunnerProbe\n"
              "  Canvas [active]: Canvas\n"
              "    Play Button [active]: Image (disabled), Button\n"
              "    Locked [active]: Button\n"
              "    Gauge [inactive]: Image\n"
              "    Title [active]: Text\n"
              "    Volume [active]: Slider\n"
              "  Hidden [inactive]: RunnerProbe\n"
              "0 passed, 0 failed\n");
}

// Compares in order as well as content: a command added to the runner needs its row at the same
// place in the docs table.
TEST(ScenarioRunner, TheDocsListTheCommandTableRowForRow) {
    // Each row of the docs' command table starts with the command's form in backquotes.
    std::ifstream in(fs::path(CELLBLOCK_SOURCE_ASSETS).parent_path() / "docs" / "scenarios.md");
    ASSERT_TRUE(in);
    std::vector<std::string> documented;
    bool commands = false;
    for (std::string l; std::getline(in, l);) {
        // Any second-level heading switches collecting on or off, so tables in other sections are
        // ignored. The row opening is three characters long, so the form starts at index 3. For a
        // row beginning with frames N in backquotes, the closing one is at 11 and the length is 11
        // - 3 = 8.
        if (l.starts_with("## "))
            commands = l == "## Commands";
        else if (commands && l.starts_with("| `"))
            documented.push_back(l.substr(3, l.find('`', 3) - 3));
    }
    EXPECT_EQ(documented, cb::app::ScenarioRunner::commandForms());
}

TEST(ScenarioTokens, QuotesVectorsAndComments) {
    std::string error;
    // Quotes inside a path stay in the token, which does not count as quoted; parsePath removes
    // them later. A token that is quoted as a whole loses its quotes and escapes here. Brackets
    // keep a vector in one token despite its spaces.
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

    // The number after # picks among components of the type and lands in k, while the one in
    // square brackets belongs to its own step.
    auto k = cb::app::scenario::parsePath("GameManager_KW3#2.levelsContent[4].interactable", error);
    ASSERT_TRUE(k) << error;
    EXPECT_EQ(k->k, 2u);
    EXPECT_EQ(k->steps[0].index, 4u);
}

TEST(ScenarioTokens, NumbersArePlainDecimalsThatFitTheirType) {
    struct Case {
        std::string text;
        // Empty covers two outcomes that only the error text tells apart: 1e5 is simply not a
        // number and leaves no error, while a number too large sets one.
        std::optional<double> value;  // nothing: not a number, or out of range
        bool outOfRange;
    };
    const std::string huge = std::string(400, '9') + ".5";  // past any double
    // A whole number must fit a signed 64-bit integer even though a double could hold it roughly:
    // -9223372036854775808 is the smallest one and passes, while 9223372036854775808 is one past
    // the largest.
    for (const Case& c : {Case{"-2.5", -2.5, false}, Case{"3.", 3.0, false}, Case{"1e5", {}, false}, Case{"0x10", {}, false},
                          Case{"-9223372036854775808", -9223372036854775808.0, false}, Case{"9223372036854775808", {}, true},
                          Case{huge, {}, true}, Case{"-" + huge, {}, true}}) {
        std::string error;
        auto n = cb::app::scenario::parseNumber(c.text, error);
        EXPECT_EQ(n ? std::optional(n->number()) : std::nullopt, c.value) << c.text;
        EXPECT_EQ(!error.empty(), c.outOfRange) << c.text << ": " << error;
    }
}

TEST(ScenarioMode, UsesTheGivenDataFolderAndReportsAMissingScript) {
    const fs::path dir = fs::temp_directory_path() / ("cb-scenario-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "s.scn";
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before runScenario opens it.
    std::ofstream(script) << "set-pref CurrentLevel 7\n";
    cb::app::Options options;
    options.headless = true;
    options.scenario = script;
    options.dataDir = dir;
    options.dataDirGiven = true;
    EXPECT_EQ(cb::app::runScenario(options, nullptr), 0);
    {
        // Opening the folder anew reads what reached the disk, not what the finished run held in
        // memory.
        auto prefs = cb::Prefs::open(dir);
        EXPECT_EQ(prefs->getInt("CurrentLevel"), 7);  // persisted where it was told
    }
    options.scenario = dir / "missing.scn";
    EXPECT_EQ(cb::app::runScenario(options, nullptr), 2);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(ScenarioMode, ReadsStandardInputOnAFreshDataFolderEachRun) {
    // The player's own folder must stay untouched: point it somewhere we can watch.
    const fs::path home = fs::temp_directory_path() / ("cb-scenario-home-" + std::to_string(::getpid()));
    fs::create_directories(home);
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable. After that, oldXdg serves only to tell whether the variable was set at all.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);

    auto runStdin = [](const std::string& script) {
        std::istringstream in(script);
        // Swapping the buffer also resets the state of cin, so an end of input met in one run does
        // not carry into the next. The old buffer must go back before the lambda returns, because
        // the new one dies with the local stream.
        std::streambuf* old = std::cin.rdbuf(in.rdbuf());
        cb::app::Options options;
        options.headless = true;
        options.scenario = "-";
        const int status = cb::app::runScenario(options, nullptr);
        std::cin.rdbuf(old);
        std::cin.clear();
        return status;
    };
    EXPECT_EQ(runStdin("expect-no-pref CurrentLevel\nset-pref CurrentLevel 7\n"), 0);
    EXPECT_EQ(runStdin("expect-no-pref CurrentLevel\n"), 0);  // the last run's folder is gone
    // The key is missing in a new folder, which is a failed expectation and so status 1, not a
    // malformed line.
    EXPECT_EQ(runStdin("expect-pref CurrentLevel 7\n"), 1);
    EXPECT_EQ(runStdin("frames x\n"), 2);
    // Had a run used the player's default location, a folder would have appeared under the watched
    // home.
    EXPECT_FALSE(fs::exists(home / "cellblock-run"));

    if (oldXdg)
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    fs::remove_all(home, ec);
}

}  // namespace
