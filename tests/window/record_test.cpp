// A run played by hand in the window and recorded replays headless to the same rows and hash.
// A script of real SDL events (mouse, keys, a drag on the helicopter's stick, the window closed)
// goes through the runner's own loop, reacting to what is on screen as a player would.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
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
#include "vehicles/helicopter_controller.hpp"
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
    // holds the lever up; once it is off the ground the mouse drags the stick aside and lets go,
    // Esc pauses and Enter resumes; then the window is closed. Every step waits for a state or
    // for time on the run's own clock, never for a count of frames: a frame lasts as long as
    // the machine takes to draw it. Returns the run's rows and its last line.
    std::string playLevel8(const std::filesystem::path& file) {
        std::ofstream out(file, std::ios::binary);
        cb::app::ReplayWriter writer(out, 8, true, engine->prefs());
        cb::progress::chooseLevel(engine->prefs(), 8);
        engine->loadScene("GamePlay");
        engine->applySceneSwitch();
        std::ostringstream rows;
        enum class Step { Start, HandOver, Liftoff, Drag, LetGo, Pause, Resume, Close, Done } step = Step::Start;
        double since = 0.0;  // when the current step began, in unpaused seconds
        glm::vec2 stick{0.0f};
        cb::app::WindowRun run;
        run.record = &writer;
        run.rows = &rows;
        run.beforeFrame = [&](long) {
            const double now = engine->clock().unscaledTime, t = now - since;
            auto next = [&](Step s) {
                step = s;
                since = now;
            };
            switch (step) {
            case Step::Start:
                if (cb::SceneObject* b = shown("Start Button"); b && shown("Mission Statement Panel") && now > 0.5) {
                    mouse(SDL_MOUSEBUTTONDOWN, middle(*b));
                    mouse(SDL_MOUSEBUTTONUP, middle(*b));
                    next(Step::HandOver);
                }
                break;
            case Step::HandOver:
                if (cb::SceneObject* j = shown("Helicopter Joystick")) {
                    stick = middle(*j);
                    key(SDLK_w, true);
                    next(Step::Liftoff);
                }
                break;
            case Step::Liftoff:
                // The stick turns the aircraft only once it is off the ground.
                if (const auto* heli = cbtest::named(*engine, "Helicopter").getComponent<cb::game::HelicopterController>();
                    !heli->IsOnGround && t > 0.3) {
                    mouse(SDL_MOUSEBUTTONDOWN, stick);
                    next(Step::Drag);
                }
                break;
            case Step::Drag:
                // Aside and forward over a third of a second, held there, then let go.
                if (t > 0.05) mouse(SDL_MOUSEMOTION, stick + glm::vec2(40.0f * static_cast<float>(std::min(1.0, (t - 0.05) / 0.3)), -20.0f));
                if (t > 0.8) {
                    mouse(SDL_MOUSEBUTTONUP, stick + glm::vec2(40.0f, -20.0f));
                    next(Step::LetGo);
                }
                break;
            case Step::LetGo:
                if (t > 0.15) {
                    key(SDLK_w, false);
                    next(Step::Pause);
                }
                break;
            case Step::Pause:
                if (t > 0.15) {
                    key(SDLK_ESCAPE, true), key(SDLK_ESCAPE, false);
                    next(Step::Resume);
                }
                break;
            case Step::Resume:
                if (shown("Pause Panel") && t > 0.15) {
                    key(SDLK_RETURN, true), key(SDLK_RETURN, false);
                    next(Step::Close);
                }
                break;
            case Step::Close:
                if (!shown("Pause Panel") && t > 0.3) next(Step::Done);
                break;
            case Step::Done: break;
            }
            // Closed when done, or when a step waits too long (the checks below say which).
            if (step == Step::Done || now > 90.0) {
                SDL_Event e{};
                e.type = SDL_QUIT;
                push(e);
            }
        };
        EXPECT_EQ(cb::app::runWindowed(*engine, cb::app::Options{}, *g_window, run), 0);
        EXPECT_EQ(step, Step::Done) << "the script stopped at step " << static_cast<int>(step);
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
