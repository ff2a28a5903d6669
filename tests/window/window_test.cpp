// The window draws what a player would see: the menu's title and Play button where the layout
// puts them, a level's sky, ground and vehicle. Pictures are judged by simple measures, never
// compared pixel for pixel (Mesa versions differ). Under Xvfb when the test is run on a display,
// else through SDL's offscreen driver. CELLBLOCK_SCREENSHOT_DIR saves the pictures for the docs.
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <set>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/game.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/time_controller.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/minimap_radar.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/ui/ui.hpp"
#include "platform/system/file_request.hpp"
#include "platform/system/settings.hpp"
#include "platform/video/renderer.hpp"
#include "platform/video/scene_renderer.hpp"
#include "scenes/models/model_kit.hpp"
#include "support/engine_fixture.hpp"
#include "support/temp_dir.hpp"
#include "window/shared_window.hpp"
#include "vehicles/pointer_down_check.hpp"

namespace windowtest {

using cb::Picture;

cb::Window* g_window = nullptr;
std::string g_whyNot;

struct Rgb {
    int r, g, b;
};

Rgb at(const Picture& p, int x, int y) {
    const std::uint8_t* px = p.rgba.data() + (static_cast<std::size_t>(y) * p.size.x + x) * 4;
    return {px[0], px[1], px[2]};
}

// Share of the pixels in [a, b) that pass the test.
template <class F> double share(const Picture& p, glm::vec2 a, glm::vec2 b, F test) {
    const int x0 = std::max(0, static_cast<int>(a.x)), y0 = std::max(0, static_cast<int>(a.y));
    const int x1 = std::min(p.size.x, static_cast<int>(b.x)), y1 = std::min(p.size.y, static_cast<int>(b.y));
    long hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) hit += test(at(p, x, y)) ? 1 : 0;
    return all ? static_cast<double>(hit) / static_cast<double>(all) : 0.0;
}

// Colours told apart at 4 bits a channel: a blank or one-colour picture has one or two.
std::size_t colourCount(const Picture& p) {
    std::set<int> seen;
    for (int y = 0; y < p.size.y; y += 2)
        for (int x = 0; x < p.size.x; x += 2) {
            const Rgb c = at(p, x, y);
            seen.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
        }
    return seen.size();
}

bool bright(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

class WindowTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        openSharedWindow();
    }

protected:
    void SetUp() override {
        if (!g_window) GTEST_SKIP() << "no window could be opened (neither Xvfb nor SDL's offscreen driver): " << g_whyNot;
        cb::Logger::instance().setEcho(false);
        cb::EngineConfig config;
        config.dataDir = CELLBLOCK_SOURCE_ASSETS;
        config.userDataDir = data.path;
        engine = cb::app::createGame(config);
        engine->setPrefs(cb::Prefs::open(data.path));
        renderer = &engine->addService(std::make_unique<cb::Renderer>(*engine, *g_window));
    }
    void TearDown() override { engine.reset(); }

    void load(const std::string& scene, int level = 0) {
        if (level > 0) {
            engine->prefs().setInt("CurrentLevel", level);
            engine->prefs().setInt("Current_ModeSelection", level <= 5 ? 1 : 2);
        }
        engine->loadScene(scene);
        engine->applySceneSwitch();
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) {
            engine->frame(1.0 / 60.0);
            cb::FileRequest::settleAll();
        }
    }
    Picture shot(const std::string& name) {
        Picture p = renderer->capture();
        if (const char* dir = std::getenv("CELLBLOCK_SCREENSHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(renderer->saveScreenshot(std::filesystem::path(dir) / (name + ".png"), error)) << error;
        }
        return p;
    }
    cb::SceneObject& named(const std::string& name) { return cbtest::named(*engine, name); }
    // The object's rectangle on screen, through the same canvas mapping the drawing uses.
    // The picture comes from the main camera alone, its follower off (an opening's story camera
    // may be live): the test places it.
    cb::SceneObject& takeMainCamera() {
        cb::SceneObject& eye = named("Main Camera");
        for (auto& comp : eye.components())
            if (comp->type().name() == "FollowCamera") comp->setEnabled(false);
        for (cb::Component* cam : engine->findComponents(cb::Camera::staticType())) cam->setEnabled(&cam->object() == &eye);
        return eye;
    }
    // Pixels that change when the object's meshes are hidden, against `with`, drawn with them.
    long pixelsCoveredBy(cb::SceneObject& o, const Picture& with) {
        std::vector<cb::MeshRenderer*> meshes;
        o.componentsInDescendants(meshes);
        EXPECT_FALSE(meshes.empty()) << o.name() << " has no meshes";
        for (auto* m : meshes) m->setEnabled(false);
        renderer->render();
        const Picture without = renderer->capture();
        long changed = 0;
        for (std::size_t k = 0; k < with.rgba.size(); k += 4)
            changed += std::abs(with.rgba[k] - without.rgba[k]) + std::abs(with.rgba[k + 1] - without.rgba[k + 1]) > 30;
        return changed;
    }
    std::pair<glm::vec2, glm::vec2> onScreen(const cb::SceneObject& o) {
        const auto* rect = o.getComponent<cb::RectTransform>();
        const cb::UiRect r = rect->canvasRect();
        const glm::vec2 size(g_window->drawableSize());
        return {rect->canvas()->canvasToScreen({r.min.x, r.max.y}, size), rect->canvas()->canvasToScreen({r.max.x, r.min.y}, size)};
    }
    cb::game::GameManager_KW3& manager() { return *named("Game Manager").getComponent<cb::game::GameManager_KW3>(); }
    void call(cb::Component& c, const char* op) { c.type().operation(op, 0)->invoke(c, {}); }

    cbtest::TempDir data{"cb-window"};
    std::unique_ptr<cb::Engine> engine;
    cb::Renderer* renderer = nullptr;
};

// A driver without vsync is said once a session, however often the settings are applied.
TEST_F(WindowTest, VsyncRefusedIsLoggedOnceASession) {
    const bool refused = SDL_GL_SetSwapInterval(1) != 0;
    SDL_GL_SetSwapInterval(0);
    if (!refused) GTEST_SKIP() << "this driver grants vsync";
    cb::Logger::instance().clearCapture();
    cb::WindowSettings s;
    s.width = g_window->windowSize().x;
    s.height = g_window->windowSize().y;
    for (int k = 0; k < 3; ++k) g_window->apply(s);
    s.vsync = false;
    g_window->apply(s);
    std::size_t said = 0;
    for (const auto& l : cb::Logger::instance().lines()) said += l.text == "vsync is not available here";
    EXPECT_LE(said, 1u) << "none when the window said it before this test";
}

TEST_F(WindowTest, StartupScreenShowsTheConsentPicture) {
    load("Startup");
    frames(20);
    const Picture p = shot("startup");
    ASSERT_EQ(p.size, g_window->drawableSize());
    EXPECT_GT(colourCount(p), 20u) << "the picture arrived and is drawn, not a plain panel";
}

// The menu as a player meets it, after the splash: with the banner the splash and the menu ask
// for, in its corner clear of the buttons; then a mission's levels.
TEST_F(WindowTest, MenuShowsTheTitleAndThePlayButtonWhereTheLayoutPutsThem) {
    engine->prefs().setInt("ConsentAd", 1);
    load("Startup");
    frames(400);  // the splash's six seconds
    ASSERT_EQ(engine->activeSceneName(), "GUI");
    frames(150);  // the buttons have dropped into their row
    ASSERT_TRUE(engine->service<cb::AdMediationSdk>().bannerShowing());
    const Picture p = shot("menu");
    EXPECT_GT(colourCount(p), 8u);
    const auto [t0, t1] = onScreen(named("Main Menu Panel Title"));
    const double titleInk = share(p, t0, t1, bright);
    EXPECT_GT(titleInk, 0.03) << "title text drawn in its rectangle";
    EXPECT_LT(titleInk, 0.6);
    const auto [b0, b1] = onScreen(named("Play Button"));
    auto orange = [](Rgb c) { return c.r > 150 && c.g > 60 && c.g < 170 && c.b < 90; };
    EXPECT_GT(share(p, b0, b1, orange), 0.5) << "the Play button's face";
    EXPECT_GT(share(p, b0, b1, bright), 0.01) << "its caption";
    // Nowhere else: below the row of buttons lies the panel's dark backdrop.
    const glm::vec2 size(g_window->drawableSize());
    EXPECT_LT(share(p, {0.0f, size.y * 0.7f}, {size.x, size.y * 0.9f}, orange), 0.02);
    auto placeholder = [](Rgb c) { return c.r > 232 && c.g > 228 && c.b > 212 && c.b < 238; };  // its cream
    EXPECT_GT(share(p, {size.x * 0.75f, size.y * 0.85f}, size, placeholder), 0.3) << "the banner, bottom right";
    EXPECT_LT(share(p, b0, b1, placeholder), 0.01) << "not over Play";

    named("Play Button").getComponent<cb::Button>()->click();
    frames(90);
    named("Mode 1 Button").getComponent<cb::Button>()->click();
    frames(60);
    const Picture levels = shot("level-select");
    const auto [l0, l1] = onScreen(named("Level 1 Button"));
    EXPECT_GT(share(levels, l0, l1, orange), 0.5) << "level 1's button, whole";
    const auto [m0, m1] = onScreen(named("Level Selection 1 Panel Title"));
    EXPECT_GT(share(levels, m0, m1, bright), 0.03) << "the mission's title";
    EXPECT_LT(share(levels, m0, m1, placeholder), 0.01);
}

// The mode panel's banner lies over the menu, but beneath the settings: the overlay's backdrop dims
// it as it dims the menu, and the Settings button stays in sight over it.
TEST_F(WindowTest, TheSettingsOverlayCoversTheMenuAndItsBanner) {
    load("GUI");
    frames(150);
    named("Play Button").getComponent<cb::Button>()->click();
    frames(5);
    ASSERT_TRUE(engine->service<cb::AdMediationSdk>().bannerShowing()) << "the mode panel's banner";
    auto placeholder = [](Rgb c) { return c.r > 232 && c.g > 228 && c.b > 212 && c.b < 238; };  // its cream
    const glm::vec2 size(g_window->drawableSize());
    const auto whole = [&](const Picture& p) { return share(p, {0, 0}, size, placeholder); };
    renderer->render();
    const Picture menu = renderer->capture();
    EXPECT_GT(whole(menu), 0.02) << "the banner in its corner";
    const auto [s0, s1] = onScreen(named("Settings Button"));
    EXPECT_LT(share(menu, s0, s1, placeholder), 0.2) << "the Settings button over the banner";
    named("Settings Button").getComponent<cb::Button>()->click();
    frames(2);
    renderer->render();
    const Picture open = shot("settings");
    EXPECT_LT(whole(open), whole(menu) / 50) << "the banner beneath the overlay's backdrop";
    const auto [b0, b1] = onScreen(named("Settings Box"));
    auto orange = [](Rgb c) { return c.r > 150 && c.g > 60 && c.g < 170 && c.b < 90; };
    EXPECT_GT(share(open, b0, b1, orange), 0.1) << "the overlay's buttons";
}

// Window events as SDL delivers them: a click where the Play button is drawn plays, F12 saves
// a picture into the user data folder, F3 shows the frame times.
TEST_F(WindowTest, ClicksAndKeysReachTheGame) {
    load("GUI");
    frames(150);
    const auto [b0, b1] = onScreen(named("Play Button"));
    const glm::vec2 c = (b0 + b1) * 0.5f * glm::vec2(g_window->windowSize()) / glm::vec2(g_window->drawableSize());
    auto send = [&](Uint32 type, glm::vec2 at) { renderer->handleEvent(mouseButton(type, at)); };
    // Pressed outside, released on it: no click.
    send(SDL_MOUSEBUTTONDOWN, {5.0f, 5.0f});
    send(SDL_MOUSEBUTTONUP, c);
    frames(2);
    EXPECT_TRUE(named("Main Menu Panel").activeInHierarchy());
    send(SDL_MOUSEBUTTONDOWN, c);
    send(SDL_MOUSEBUTTONUP, c);
    frames(2);
    EXPECT_TRUE(named("Mode Selection Panel").activeInHierarchy());
    EXPECT_FALSE(named("Main Menu Panel").activeInHierarchy());

    auto key = [&](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        renderer->handleEvent(e);
    };
    key(SDLK_F12);
    frames(1);
    std::vector<std::filesystem::path> saved;
    for (const auto& f : std::filesystem::directory_iterator(data.path / "screenshots")) saved.push_back(f.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].extension(), ".png");
    EXPECT_FALSE(renderer->overlayShown());
    key(SDLK_F3);
    EXPECT_TRUE(renderer->overlayShown());
}

// A picture the disk cannot take (here past the file-size limit, as on a full disk) fails with
// one line and leaves no half file; a link where the screenshots folder goes is not followed.
TEST_F(WindowTest, AScreenshotThatCannotBeWrittenLeavesNoHalfFile) {
    load("GUI");
    frames(2);
    auto files = [&](const std::filesystem::path& dir) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(dir, ec)) names.push_back(f.path().filename().string());
        return names;
    };
    std::filesystem::create_directories(data.path / "screenshots");
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1000, was.rlim_max};  // far less than a picture of the window
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool saved = renderer->saveScreenshot(data.path / "shot.png", error);
    cb::Logger::instance().clearCapture();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F12;
    renderer->handleEvent(e);
    frames(1);
    ::setrlimit(RLIMIT_FSIZE, &was);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_TRUE(files(data.path / "screenshots").empty());
    EXPECT_FALSE(std::filesystem::exists(data.path / "shot.png"));
    std::size_t problems = 0;
    for (const auto& l : cb::Logger::instance().lines()) problems += l.level == cb::LogLevel::Error;
    EXPECT_EQ(problems, 1u);
    EXPECT_NE(cb::Logger::instance().lines().back().text.find("screenshot: cannot save"), std::string::npos);

    cbtest::TempDir elsewhere("cb-screenshot-elsewhere");
    std::filesystem::remove(data.path / "screenshots");
    std::filesystem::create_directory_symlink(elsewhere.path, data.path / "screenshots");
    renderer->handleEvent(e);
    frames(1);
    EXPECT_TRUE(files(elsewhere.path).empty());
    EXPECT_NE(cb::Logger::instance().lines().back().text.find("is not a folder"), std::string::npos);
}

TEST_F(WindowTest, LevelDrawsSkyGroundAndTheBriefing) {
    load("GamePlay", 1);
    frames(90);
    const Picture brief = shot("briefing");
    const auto [s0, s1] = onScreen(named("Start Button"));
    EXPECT_GT(share(brief, s0, s1, bright), 0.01) << "the briefing's Start button and its caption";
    named("Start Button").getComponent<cb::Button>()->click();
    frames(30);
    const Picture p = shot("jeep");
    EXPECT_GT(colourCount(p), 40u);
    const glm::vec2 size(p.size);
    auto sky = [](Rgb c) { return c.b > c.r + 20; };
    auto ground = [](Rgb c) { return c.r > c.b + 10; };
    EXPECT_GT(share(p, {0, size.y * 0.2f}, {size.x * 0.3f, size.y * 0.22f}, sky), 0.5) << "day sky above the walls";
    EXPECT_GT(share(p, {0, size.y * 0.9f}, {size.x, size.y}, ground), 0.5) << "the yard's ground";
    // A texture changed in place is uploaded again.
    manager().Mission2[1]->mainTexture->fill(8, 8, {0.1f, 0.2f, 0.9f, 1.0f});
    renderer->render();
    EXPECT_GT(share(renderer->capture(), {0, size.y * 0.9f}, {size.x, size.y}, sky), 0.5) << "the ground's new pixels";
}

// The scenery's shadows are baked into the picture and the settings' key takes them out; the
// blobs under the movers stay with "blobs".
TEST_F(WindowTest, BakedShadowsDarkenTheGroundUntilTheSettingsTurnThemOff) {
    load("GamePlay", 1);
    frames(20);
    named("Start Button").getComponent<cb::Button>()->click();
    frames(30);
    auto& settings = engine->service<cb::Settings>();
    auto drawWith = [&](cb::ShadowMode mode) {
        cb::SettingsValues v = settings.values();
        v.shadows = mode;
        settings.change(v);
        renderer->render();
        return renderer->capture();
    };
    const Picture off = drawWith(cb::ShadowMode::Off);
    EXPECT_EQ(renderer->sceneStats().shadowTriangles, 0);
    const Picture blobs = drawWith(cb::ShadowMode::Blobs);
    EXPECT_EQ(renderer->sceneStats().shadowTriangles, 0);
    const Picture baked = drawWith(cb::ShadowMode::Baked);
    EXPECT_GT(renderer->sceneStats().shadowTriangles, 20);
    auto darker = [](const Picture& a, const Picture& b) {  // pixels of a clearly darker than in b
        long n = 0;
        for (std::size_t k = 0; k < a.rgba.size(); k += 4)
            n += a.rgba[k] + a.rgba[k + 1] + a.rgba[k + 2] + 45 < b.rgba[k] + b.rgba[k + 1] + b.rgba[k + 2];
        return n;
    };
    EXPECT_GT(darker(baked, blobs), 5000) << "the blocks' and walls' shadows on the yard";
    EXPECT_GT(darker(blobs, off), 100) << "the blob under the jeep";
    EXPECT_EQ(darker(off, baked), 0) << "a shadow only ever darkens";
}

// The baked shadows follow the scenery they come from: a caster moved shows its shadow where it
// now stands in the next frame, and one put up after the bake casts within half a second.
TEST_F(WindowTest, BakedShadowsFollowACasterThatMovesOrJoins) {
    engine->addScene("Yard", [](cb::Scene& s) {
        cb::SceneObject& eye = s.createObject("Eye");
        eye.addComponent<cb::Camera>();
        eye.transform().setPosition({0, 40, -0.01f});
        eye.transform().lookAt({0, 0, 0}, {0, 0, 1});
        cb::SceneObject& root = s.createObject("Scenery");
        root.addComponent<cb::StaticShadows>();
        cb::Material& sand = cb::scenes::models::paint(s, "Sand", {0.9f, 0.85f, 0.7f, 1});
        cb::scenes::models::box(root, sand, {0, -0.5f, 0}, {200, 1, 200});
        cb::SceneObject& tower = s.createObject("Tower", &root);
        cb::scenes::models::box(tower, sand, {0, 4, 0}, {3, 8, 3});
        tower.transform().setPosition({-8, 0, 0});
    });
    load("Yard");
    auto darkOnEachSide = [&] {
        renderer->render();
        const Picture p = renderer->capture();
        std::pair<long, long> n{0, 0};
        for (int y = 0; y < p.size.y; ++y)
            for (int x = 0; x < p.size.x; ++x) {
                const std::uint8_t* c = &p.rgba[(static_cast<std::size_t>(y) * p.size.x + x) * 4];
                if (c[0] + c[1] + c[2] < 360) (x < p.size.x / 2 ? n.first : n.second)++;  // the sand in shadow
            }
        return n;
    };
    const auto before = darkOnEachSide();
    ASSERT_GT(before.first, 2000) << "the tower and its shadow on the left";
    EXPECT_LT(before.second, before.first / 10);
    named("Tower").transform().setPosition({8, 0, 0});
    const auto moved = darkOnEachSide();
    EXPECT_GT(moved.second, 2000) << "the shadow went with the tower";
    EXPECT_LT(moved.first, moved.second / 10) << "none left where it stood";
    cb::SceneObject& shed = engine->activeScene()->createObject("Shed", &named("Scenery"));
    cb::scenes::models::box(shed, *named("Tower").getComponent<cb::MeshRenderer>()->material, {-8, 4, 0}, {3, 8, 3});
    std::pair<long, long> joined{};
    for (int k = 0; k < 31; ++k) joined = darkOnEachSide();
    EXPECT_GT(joined.first, 2000) << "the new shed casts too";
}

// Each vehicle in the level that drives it, seen from behind by the main camera (the cameras
// that follow each vehicle belong to the vehicles' own set-up): hiding its meshes changes the
// picture where it stands.
TEST_F(WindowTest, EachVehicleIsDrawnInItsLevel) {
    const struct {
        int level;
        const char* vehicle;
        const char* shotName;
        const char* standIn = nullptr;  // where the vehicle waits hidden; the hand-over hides it
    } cases[] = {{1, "Jeep", "vehicle-jeep"}, {3, "Submarine Body", "vehicle-submarine"}, {5, "Truck", "vehicle-truck"},
                 {8, "Helicopter", "vehicle-helicopter", "Parked Helicopter"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vehicle);
        TearDown();
        SetUp();
        load("GamePlay", c.level);
        frames(20);
        named("Start Button").getComponent<cb::Button>()->click();
        frames(40);
        cb::SceneObject& v = named(c.vehicle);
        v.setActive(true);
        // In play, past any opening story: the controls it is driven with shown, as its hand-over
        // shows them, the countdown running.
        (c.level == 8 ? manager().planCanvas : manager().drvCanvas)->setActive(true);
        if (c.level == 3) manager().submarinButton->setActive(true);
        manager().gamePlayButtons->setActive(true);
        manager().map->setLocalScale({0.7f, 0.7f, 1.0f});
        manager().timeCheck = true;
        frames(1);
        if (c.standIn) named(c.standIn).setActive(false);
        cb::SceneObject& eye = takeMainCamera();
        const glm::vec3 p = v.transform().position();
        eye.transform().setPosition(p + v.transform().rotation() * glm::vec3(-7.0f, 5.0f, -15.0f));
        eye.transform().lookAt(p);
        renderer->render();
        const Picture with = shot(c.shotName);
        // The radar's dots lie on its disc, never around it: drawn without them, nothing around
        // the disc changes.
        auto& radar = *named("Minimap").getComponent<cb::MinimapRadar>();
        const auto [r0, r1] = onScreen(radar.object());
        const glm::vec2 mid = (r0 + r1) * 0.5f;
        const float radius = (r1.x - r0.x) * 0.5f;
        radar.setEnabled(false);
        renderer->render();
        const Picture bare = renderer->capture();
        radar.setEnabled(true);
        renderer->render();
        long strays = 0;
        for (int y = static_cast<int>(mid.y - radius * 2); y < static_cast<int>(mid.y + radius * 2); ++y)
            for (int x = static_cast<int>(mid.x - radius * 2); x < static_cast<int>(mid.x + radius * 2); ++x) {
                if (x < 0 || y < 0 || x >= with.size.x || y >= with.size.y || glm::length(glm::vec2(x, y) - mid) <= radius + 1) continue;
                const Rgb u = at(with, x, y), w = at(bare, x, y);
                strays += std::abs(u.r - w.r) + std::abs(u.g - w.g) + std::abs(u.b - w.b) > 30;
            }
        EXPECT_EQ(strays, 0) << "radar dots outside its disc";
        EXPECT_GT(pixelsCoveredBy(v, with), 400) << "pixels the vehicle covers";
    }
}

TEST_F(WindowTest, TheRampsAndTheHideoutAreDrawnWhereTheCoursesPutThem) {
    const struct {
        int level;
        const char* piece;
        glm::vec3 eye, look;
        const char* shotName;
    } cases[] = {{1, "Ramp Harbour Road East", {28.0f, 3.5f, 93.0f}, {44.0f, 0.5f, 100.0f}, "course-ramp"},
                 {4, "Ramp Hills Road", {173.0f, 3.5f, -94.0f}, {180.0f, 0.5f, -78.0f}, "course-ramp-hills"},
                 {4, "Hideout", {168.0f, 9.0f, -50.0f}, {188.0f, 2.0f, -14.0f}, "course-hideout"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        TearDown();
        SetUp();
        load("GamePlay", c.level);
        frames(20);
        named("Start Button").getComponent<cb::Button>()->click();
        frames(5);
        cb::SceneObject& eye = takeMainCamera();
        eye.transform().setPosition(c.eye);
        eye.transform().lookAt(c.look);
        renderer->render();
        const Picture with = shot(c.shotName);
        EXPECT_GT(pixelsCoveredBy(named(c.piece), with), static_cast<long>(with.rgba.size() / 4 / 50)) << "pixels the piece covers";
    }
}

// Last frame's depths hide nothing of this one: a view drawn again after the camera stood nearer
// (its depths all in front of the view's own), and drawn twice in a row, is the same picture.
TEST_F(WindowTest, AFrameDrawsTheSameViewWhateverTheFrameBeforeDrew) {
    load("GamePlay", 1);
    frames(20);
    named("Start Button").getComponent<cb::Button>()->click();
    frames(30);
    cb::SceneObject& eye = takeMainCamera();
    const glm::vec3 from = eye.transform().position(), ahead = from + eye.transform().forward() * 12.0f;
    auto drawFrom = [&](glm::vec3 p) {
        eye.transform().setPosition(p);
        renderer->render();
        return renderer->capture();
    };
    const Picture first = drawFrom(from);
    drawFrom(ahead);
    const Picture afterNearer = drawFrom(from), again = drawFrom(from);
    auto differing = [](const Picture& a, const Picture& b) {
        long n = 0;
        for (std::size_t k = 0; k < a.rgba.size(); k += 4)
            n += std::abs(a.rgba[k] - b.rgba[k]) + std::abs(a.rgba[k + 1] - b.rgba[k + 1]) + std::abs(a.rgba[k + 2] - b.rgba[k + 2]) > 24;
        return n;
    };
    const long allowed = static_cast<long>(first.rgba.size() / 4 / 1000);  // a few edge pixels
    EXPECT_LE(differing(first, afterNearer), allowed) << "drawn after a nearer view";
    EXPECT_LE(differing(first, again), allowed) << "drawn twice in a row";
    EXPECT_GT(differing(first, drawFrom(ahead)), allowed * 20) << "the nearer view is another picture";
}

// See-through shapes are one layer seen from outside: a translucent box looks like the lone sheet
// of its front face (its far side is not blended in again), and still tints the view from inside.
TEST_F(WindowTest, ATranslucentBoxIsOneLayerFromOutsideAndStillTintsFromInside) {
    engine->addScene("Glass", [](cb::Scene& s) {
        s.createObject("Eye").addComponent<cb::Camera>();
        cb::Material& glass = cb::scenes::models::paint(s, "Glass", {0.9f, 0.1f, 0.1f, 0.5f});
        cb::scenes::models::box(s.createObject("Box"), glass, {0, 0, 10}, {4, 4, 4});
        // The box's front face alone, facing the eye as that face does.
        cb::scenes::models::part(s.createObject("Sheet"), cb::primitives::plane(), glass, {{0, 0, 8}, {4, 1, 4}, {-90, 0, 0}});
    });
    load("Glass");
    cb::SceneObject &eye = named("Eye"), &box = named("Box"), &sheet = named("Sheet");
    auto middle = [&](bool boxShown, bool sheetShown) {
        box.setActive(boxShown);
        sheet.setActive(sheetShown);
        renderer->render();
        const Picture p = renderer->capture();
        const std::size_t at = (static_cast<std::size_t>(p.size.y / 2) * p.size.x + p.size.x / 2) * 4;
        return glm::ivec3(p.rgba[at], p.rgba[at + 1], p.rgba[at + 2]);
    };
    const glm::ivec3 background = middle(false, false), boxSeen = middle(true, false), sheetSeen = middle(false, true);
    ASSERT_GT(boxSeen.r - boxSeen.g, background.r - background.g + 40) << "the box is drawn, red";
    EXPECT_LE(std::abs(boxSeen.r - sheetSeen.r) + std::abs(boxSeen.g - sheetSeen.g) + std::abs(boxSeen.b - sheetSeen.b), 6) << "as red as its front face alone";
    eye.transform().setPosition({0, 0, 10});
    const glm::ivec3 inside = middle(true, false), insideEmpty = middle(false, false);
    EXPECT_GT(inside.r - inside.g, insideEmpty.r - insideEmpty.g + 40) << "seen from inside, the box still tints the view";
}

// F3's lines: each on its own row, at the bottom's middle, clear of the countdown and the controls.
TEST_F(WindowTest, TheFrameTimesOverlayKeepsItsLinesApartAndClearOfTheCountdown) {
    load("GamePlay", 1);
    frames(20);
    named("Start Button").getComponent<cb::Button>()->click();
    frames(30);
    renderer->setOverlay(true);
    renderer->render();
    const Picture p = renderer->capture();
    const cb::UiRect box = renderer->overlayBox();
    ASSERT_GT(box.size().x, 100.0f);
    EXPECT_TRUE(box.min.x >= 0 && box.min.y >= 0 && box.max.x <= p.size.x && box.max.y <= p.size.y);
    auto apart = [&](const cb::SceneObject& o) {
        const auto [a, b] = onScreen(o);
        return box.max.x <= a.x || b.x <= box.min.x || box.max.y <= a.y || b.y <= box.min.y;
    };
    for (const char* o : {"Time Display", "Steer Right Button", "Brake Button", "Pause Button"})
        EXPECT_TRUE(apart(named(o))) << o;
    // Rows of the overlay's green-white ink, told apart by rows without any: one band a line.
    auto ink = [](Rgb c) { return c.g > 200 && c.r > 180 && c.b < 200 && c.b > 120; };
    std::vector<int> bands;  // each band's height in rows
    bool inBand = false;
    for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y) {
        bool any = false;
        for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x) && !any; ++x) any = ink(at(p, x, y));
        if (any && !inBand) bands.push_back(0);
        if (any) ++bands.back();
        inBand = any;
    }
    ASSERT_EQ(bands.size(), 3u) << "three lines, none wrapped onto another";
    const auto [shortest, tallest] = std::minmax_element(bands.begin(), bands.end());
    EXPECT_LE(*tallest, *shortest * 1.4) << "one line a band: none run into the next";
}

TEST_F(WindowTest, SuccessAndFailurePanelsShowOverTheLevel) {
    for (const char* outcome : {"Success", "Fail"}) {
        SCOPED_TRACE(outcome);
        TearDown();
        SetUp();
        load("GamePlay", 2);
        frames(10);
        named("Start Button").getComponent<cb::Button>()->click();
        frames(10);
        if (std::string(outcome) == "Success") {
            call(manager(), outcome);
        } else {
            // As a level is lost: the countdown runs out, and the panel follows five seconds later.
            manager().drvCanvas->setActive(true);
            manager().gamePlayButtons->setActive(true);
            manager().timeCheck = true;
            cb::game::TimeController::instance->timeToCompleteLevel = 0.05f;
            frames(60);
            ASSERT_TRUE(named("Time Up Panel").activeInHierarchy());
            frames(300);
        }
        frames(240);
        cb::SceneObject& panel = named(std::string(outcome) == "Success" ? "Success Panel" : "Fail Panel");
        ASSERT_TRUE(panel.activeInHierarchy());
        const Picture p = shot(std::string(outcome) == "Success" ? "success" : "failure");
        const auto [a, b] = onScreen(named(std::string(panel.name()) + " Title"));
        EXPECT_GT(share(p, a, b, bright), 0.02) << "the panel's title";
    }
}

// The controls a player touches: the pads show their pedals and arrows (not flat white) and shrink
// while held; the helicopter's lever runs upright with its knob inside its box; the stick's knob
// and base are round, with no square behind either.
TEST_F(WindowTest, TheControlsAPlayerTouchesLookLikeTheirControls) {
    load("GamePlay", 1);
    frames(20);
    named("Start Button").getComponent<cb::Button>()->click();
    frames(30);
    renderer->render();
    const Picture pads = renderer->capture();
    auto red = [](Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; };
    auto green = [](Rgb c) { return c.g > 150 && c.r < 120 && c.b < 120; };
    const struct {
        const char* pad;
        bool (*mark)(Rgb);
        double least;
    } looks[] = {{"Steer Left Button", bright, 0.08}, {"Steer Right Button", bright, 0.08}, {"Brake Button", red, 0.15},
                 {"Throttle Button", green, 0.15}};
    for (const auto& l : looks) {
        SCOPED_TRACE(l.pad);
        const auto [a, b] = onScreen(named(l.pad));
        EXPECT_LT(share(pads, a, b, bright), 0.4) << "not a flat white square";
        EXPECT_GT(share(pads, a, b, l.mark), l.least) << "its arrow or pedal";
    }
    const auto [p0, p1] = onScreen(named("Brake Button"));
    named("Brake Button").getComponent<cb::game::PointerDownCheck>()->hold(true);
    renderer->render();
    EXPECT_LT(share(renderer->capture(), p0, p1, red), share(pads, p0, p1, red) * 0.9) << "held, the pedal shrinks";

    TearDown();
    SetUp();
    load("GamePlay", 8);
    frames(20);
    named("Start Button").getComponent<cb::Button>()->click();
    frames(30);
    named("Helicopter").setActive(true);  // handed over at once
    manager().planCanvas->setActive(true);
    auto& lever = *named("Helicopter Throttle").getComponent<cb::Slider>();
    const auto [l0, l1] = onScreen(lever.object());
    const glm::vec2 l = l1 - l0;
    auto leverAt = [&](float value) {
        lever.setValueSilently(value);
        renderer->render();
        return renderer->capture();
    };
    for (float value : {0.0f, 1.0f}) {
        SCOPED_TRACE(value);
        const Picture p = leverAt(value);
        const double top = share(p, l0, {l1.x, l0.y + l.y * 0.25f}, bright);
        const double bottom = share(p, {l0.x, l1.y - l.y * 0.25f}, l1, bright);
        EXPECT_GT(value > 0.5f ? top : bottom, 0.1) << "the knob at its end of the lever";
        EXPECT_LT(value > 0.5f ? bottom : top, 0.01);
        EXPECT_LT(share(p, {l0.x - l.x * 0.5f, l0.y}, {l0.x, l1.y}, bright), 0.01) << "nothing of it left of its box";
        EXPECT_LT(share(p, {l1.x, l0.y}, {l1.x + l.x * 0.5f, l1.y}, bright), 0.01) << "nor right of it";
    }
    const Picture p = leverAt(0.5f);
    const auto [k0, k1] = onScreen(named("Helicopter Joystick"));
    const glm::vec2 k = (k1 - k0) * 0.15f;
    auto light = [](Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; };
    EXPECT_GT(share(p, k0 + (k1 - k0) * 0.35f, k1 - (k1 - k0) * 0.35f, light), 0.5) << "the knob's face";
    for (const glm::vec2 corner : {k0, glm::vec2(k1.x - k.x, k0.y), glm::vec2(k0.x, k1.y - k.y), k1 - k})
        EXPECT_LT(share(p, corner, corner + k, light), 0.05) << "no square behind the knob";
    // The base is round: its corners show what lies behind, its middle does not.
    cb::SceneObject& base = named("Helicopter Joystick Base");
    const auto [b0, b1] = onScreen(base);
    base.getComponent<cb::Image>()->setEnabled(false);
    renderer->render();
    const Picture bare = renderer->capture();
    auto changed = [&](glm::vec2 a, glm::vec2 b) {  // share of the pixels the base's image changes
        long n = 0, all = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x, ++all) {
                const Rgb u = at(p, x, y), v = at(bare, x, y);
                n += std::abs(u.r - v.r) + std::abs(u.g - v.g) + std::abs(u.b - v.b) > 12;
            }
        return all ? static_cast<double>(n) / static_cast<double>(all) : 0.0;
    };
    const glm::vec2 c = (b1 - b0) * 0.08f;
    EXPECT_LT(changed(b0, b0 + c), 0.05) << "the base's top-left corner";
    EXPECT_LT(changed(b1 - c, b1), 0.05) << "its bottom-right corner";
    EXPECT_GT(changed(b0 + (b1 - b0) * glm::vec2(0.1f, 0.4f), b0 + (b1 - b0) * glm::vec2(0.25f, 0.6f)), 0.5) << "its rim";
}

}  // namespace windowtest
