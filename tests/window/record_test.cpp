// A run played by hand in the window and recorded replays headless to the same rows and hash.
// A script of real SDL events (mouse, keys, a drag on the helicopter's stick, the window closed)
// goes through the runner's own loop, reacting to what is on screen as a player would.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/game.hpp"
#include "app/replay.hpp"
#include "app/window_runner.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "support/engine_fixture.hpp"
#include "support/temp_dir.hpp"
#include "window/shared_window.hpp"

namespace recordtest {

using windowtest::g_window;

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string lastLine(const std::string& text) {
    std::string last;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) last = line;
    return last;
}

// `cellblock --headless --replay FILE`: its standard output, and the exit status.
std::pair<std::string, int> replay(const std::filesystem::path& file, const std::filesystem::path& dir) {
    const char* helper = std::getenv("CELLBLOCK_TEST_HELPER");
    const std::string out = (dir / "replay.out").string(), arg = file.string();
    std::vector<char*> argv = {const_cast<char*>(helper), const_cast<char*>("--headless"), const_cast<char*>("--replay"),
                               const_cast<char*>(arg.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, helper, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {"cannot start " + std::string(helper), -1};
    int status = 0;
    waitpid(pid, &status, 0);
    return {readAll(out), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class RecordTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        windowtest::openSharedWindow();
    }

protected:
    void SetUp() override {
        if (!g_window) GTEST_SKIP() << "no window: " << windowtest::g_whyNot;
        if (!std::getenv("CELLBLOCK_TEST_HELPER")) GTEST_SKIP() << "CELLBLOCK_TEST_HELPER is not set (run through ctest)";
        cb::Logger::instance().setEcho(false);
        cbtest::resetGameStatics();
        cb::EngineConfig config;
        config.headless = false;
        config.dataDir = CELLBLOCK_SOURCE_ASSETS;
        config.userDataDir = data.path;
        engine = cb::app::createGame(config);
        engine->setPrefs(cb::Prefs::open(data.path));
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        engine.reset();
        cbtest::resetGameStatics();
    }

    cb::SceneObject* shown(const std::string& name) {
        cb::SceneObject* found = nullptr;
        engine->forEachObject([&](cb::SceneObject& o) {
            if (!found && !o.markedForDestroy() && o.activeInHierarchy() && o.name() == name) found = &o;
        });
        return found;
    }
    // The middle of an object in window pixels, as the mouse reports places.
    glm::vec2 middle(const cb::SceneObject& o) {
        const auto* rect = o.getComponent<cb::RectTransform>();
        const glm::vec2 size(g_window->drawableSize());
        const glm::vec2 p = rect->canvas()->canvasToScreen(rect->canvasRect().center(), size);
        return p * glm::vec2(g_window->windowSize()) / size;
    }
    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    static void mouse(Uint32 type, glm::vec2 at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(at.x);
            e.motion.y = static_cast<int>(at.y);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(at.x);
            e.button.y = static_cast<int>(at.y);
        }
        push(e);
    }
    static void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        push(e);
    }

    // Level 8 by hand: Start clicked with the mouse; once the helicopter is handed over, W
    // holds the lever up, the mouse drags the stick aside and lets go, Esc pauses and Enter
    // resumes; then the window is closed. Returns the run's rows and its last line.
    std::string playLevel8(const std::filesystem::path& file) {
        std::ofstream out(file, std::ios::binary);
        cb::app::ReplayWriter writer(out, 8, true, engine->prefs());
        cb::progress::chooseLevel(engine->prefs(), 8);
        engine->loadScene("GamePlay");
        engine->applySceneSwitch();
        std::ostringstream rows;
        long started = -1, handed = -1;
        glm::vec2 stick{0.0f};
        cb::app::WindowRun run;
        run.record = &writer;
        run.rows = &rows;
        run.beforeFrame = [&](long n) {
            if (started < 0 && n > 30)
                if (cb::SceneObject* b = shown("Start Button"); b && shown("Mission Statement Panel")) {
                    mouse(SDL_MOUSEBUTTONDOWN, middle(*b));
                    mouse(SDL_MOUSEBUTTONUP, middle(*b));
                    started = n;
                }
            if (started >= 0 && handed < 0)
                if (cb::SceneObject* j = shown("Helicopter Joystick")) {
                    handed = n;
                    stick = middle(*j);
                }
            if (handed < 0) return;
            const long t = n - handed;
            // The stick turns the aircraft only once it is off the ground.
            if (t == 1) key(SDLK_w, true);
            if (t == 160) mouse(SDL_MOUSEBUTTONDOWN, stick);
            if (t > 161 && t < 180) mouse(SDL_MOUSEMOTION, stick + glm::vec2(2.0f * static_cast<float>(t - 161), -20.0f));
            if (t == 210) mouse(SDL_MOUSEBUTTONUP, stick + glm::vec2(40.0f, -20.0f));
            if (t == 220) key(SDLK_w, false);
            if (t == 230) key(SDLK_ESCAPE, true), key(SDLK_ESCAPE, false);
            if (t == 240) key(SDLK_RETURN, true), key(SDLK_RETURN, false);
            if (t == 260) {
                SDL_Event e{};
                e.type = SDL_QUIT;
                push(e);
            }
        };
        cb::app::Options options;
        options.frames = 4000;  // a bound only: the script closes the window long before
        EXPECT_EQ(cb::app::runWindowed(*engine, options, *g_window, run), 0);
        EXPECT_GE(handed, 0) << "the helicopter was never handed over";
        return rows.str();
    }

    cbtest::TempDir data{"cb-record"};
    cbtest::TempDir files{"cb-record-files"};
    std::unique_ptr<cb::Engine> engine;
};

TEST_F(RecordTest, AWindowedRunByHandReplaysHeadlessToTheSameRowsAndHash) {
    // A player's store that is not a first run's: the replay must start from it.
    engine->prefs().setInt(cb::progress::kLevelLock, 8);
    const auto file = files.path / "hand.replay";
    const std::string live = playLevel8(file);
    const std::string text = readAll(file);
    ASSERT_TRUE(text.starts_with("cellblock-replay 2\nstart level 8\nplayed by hand\n")) << text.substr(0, 200);
    for (const char* kind : {" dt ", " press ", " move ", " release ", " click ", " keys ", "pref int LevelLock 8"})
        EXPECT_NE(text.find(kind), std::string::npos) << "no \"" << kind << "\" line";

    const std::string line = lastLine(live);
    ASSERT_TRUE(line.starts_with("run: ")) << live;
    EXPECT_NE(live.find("level  8  mode 2  ended"), std::string::npos) << live;
    const auto [played, status] = replay(file, files.path);
    EXPECT_EQ(status, 0) << played;
    EXPECT_EQ(played, live) << "the replay's rows and hash differ from the live run's";

    // Each kind of input counts: without it the replay drifts to another hash.
    for (const char* kind : {" dt ", " move ", " keys ", " click "}) {
        std::istringstream in(text);
        std::ofstream cut(files.path / "cut.replay", std::ios::binary);
        bool firstDt = true;
        for (std::string l; std::getline(in, l);) {
            const bool isDt = l.find(" dt ") != std::string::npos;
            if (l.find(kind) != std::string::npos && !(isDt && firstDt)) continue;
            if (isDt) firstDt = false;
            cut << l << "\n";
        }
        cut.close();
        const auto [drifted, code] = replay(files.path / "cut.replay", files.path);
        EXPECT_TRUE(code == 2 || lastLine(drifted) != line) << "without" << kind << "lines: " << drifted;
    }
}

}  // namespace recordtest
