/*
 * Checks the start of the game: forming picture addresses from a game identifier, refusing
 * unsuitable identifiers, and the consent screens that lead to the menu. Each startup test works
 * in its own temporary folder, whose assets subfolder is the engine's data folder. A small scene
 * holds the controller and its three screens, and pictures are read in the background, so tests
 * step frames until the loads have ended. Then they press the controller's buttons or let game
 * time pass, and look at the screens, the preferences and the active scene.
 */
#include <fstream>

#include "platform/core/scene.hpp"
#include "platform/render/sprite.hpp"
#include "platform/system/file_request.hpp"
#include "platform/ui/image.hpp"
#include "services/plexo_ads.hpp"
#include "startup/ads_consent_first_controller.hpp"
#include "startup/game_id.hpp"
#include "support/engine_fixture.hpp"

namespace {

using cb::Platform;
using cb::game::AdsConsentFirstController;
using cb::game::pictureLocation;
using cb::game::refusedGameId;

TEST(PictureLocation, DesktopPutsAFileAddressInFrontAndPhonesDoNot) {
    EXPECT_EQ(pictureLocation(Platform::Desktop, "/opt/cellblock/assets", "G", "UserSplash.jpg"),
              "file:////opt/cellblock/assets/GUserSplash.jpg");
    EXPECT_EQ(pictureLocation(Platform::Phone, "/opt/cellblock/assets", "G", "UserSplash.jpg"),
              "/opt/cellblock/assets/GUserSplash.jpg");
    EXPECT_EQ(pictureLocation(Platform::Phone, "/a", "", "ConsentS1.jpg"), "/a/ConsentS1.jpg");
}

TEST(PictureLocation, IdentifiersThatCouldLeaveTheDataFolderAreRefused) {
    // Refused are both kinds of slash, two dots in a row even inside a name, percent signs and
    // control characters. A single dot, a space, a hyphen and the empty identifier are accepted
    // below.
    for (const char* bad :
         {"..", "../", "../../etc/", "a/b", "/abs", "a\\b", "..\\x", "x..y", "%2e%2e%2f", "a\nb", "a\x7f"})
        EXPECT_TRUE(refusedGameId(bad).has_value()) << bad;
    for (const char* good : {"", "CellblockRun_", "Game.2", "a-b c"})
        EXPECT_FALSE(refusedGameId(good).has_value()) << good;
}

// A 4 x 2 red PNG.
const unsigned char kPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7f, 0xa8, 0x7d, 0x63, 0x00, 0x00, 0x00, 0x12, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0xa0, 0x0b, 0x00, 0x00, 0x0f, 0x21,
    0x0f, 0xf1, 0x04, 0x37, 0xc6, 0x9f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The process id keeps test runs at the same time apart, and the folder is emptied first in case
// an earlier process with the same id left files in it.
std::filesystem::path freshFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("cb_frontend_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "assets");
    return dir;
}

void writePicture(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is written out and closed by the end of this
    // statement, before a load can read it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(kPicture), sizeof kPicture);
}

cb::EngineConfig configIn(const std::filesystem::path& root) {
    cb::EngineConfig c;
    // Only the assets subfolder is data; whatever a test puts beside it under root lies outside.
    c.dataDir = root / "assets";
    return c;
}

struct StartupTest : cbtest::EngineFixture {
    std::filesystem::path root;
    cb::Handle<AdsConsentFirstController> controller;
    cb::Handle<cb::SceneObject> splash, unticked, ticked;

    explicit StartupTest(const std::string& name = "startup") : StartupTest(freshFolder(name)) {}
    // The base class is initialised before root, so the folder is read for the configuration first
    // and moved into the member afterwards.
    explicit StartupTest(std::filesystem::path r) : EngineFixture(configIn(r)), root(std::move(r)) {}
    ~StartupTest() override { std::filesystem::remove_all(root); }

    void build(const std::string& gameId) {
        // The identifier is captured by value because the engine keeps the builder beyond this
        // call.
        engine.addScene("Startup", [this, gameId](cb::Scene& s) {
            s.createObject("Id").addComponent<cb::game::GameId>().gameid = gameId;
            s.createObject("Ads").addComponent<cb::game::PlexoAds>();
            auto& c = s.createObject("Controller").addComponent<AdsConsentFirstController>();
            auto screen = [&](const char* name) {
                cb::SceneObject& o = s.createObject(name);
                // Images start disabled, so an enabled one later shows that its picture has
                // arrived.
                o.addComponent<cb::Image>().setEnabled(false);
                return &o;
            };
            // Each screen goes to the controller and to the fixture's own handle in one
            // assignment, so tests can watch it directly.
            c.UserSplash = splash = screen("Splash");
            c.consentad_untickpanel = unticked = screen("Unticked");
            c.consenttad_tickpanel = ticked = screen("Ticked");
            ticked->setActive(false);
            controller = &c;
        });
        // Added second, so the menu has scene index 1, after the startup scene at 0.
        engine.addScene("Menu", [](cb::Scene& s) { s.createObject("Menu Root"); });
        engine.loadScene(0);
        engine.applySceneSwitch();
    }
    // As a headless run does: each frame's background reads end before the next frame, so the loads
    // started on the first frame have all landed a frame later.
    void untilLoaded(int expectedLoads) {
        // At most three rounds: a load that never ends makes the checks after it fail instead of
        // hanging the test.
        for (int k = 0; k < 3 && picturesSettled() < expectedLoads; ++k) {
            frames(1);
            cb::FileRequest::settleAll();
        }
    }
    // A load counts as settled whether it succeeded or not: each screen with a sprite adds one,
    // and so does each log line that begins with filenotfound. A single missing splash therefore
    // gives 1.
    int picturesSettled() const {
        int n = 0;
        for (auto* o : {splash.get(), unticked.get(), ticked.get()})
            n += o->getComponent<cb::Image>()->sprite ? 1 : 0;
        for (auto& l : cb::Logger::instance().lines()) n += l.text.rfind("filenotfound", 0) == 0;
        return n;
    }
    // Null as long as no picture has been put on the screen.
    const cb::Sprite* spriteOf(cb::Handle<cb::SceneObject>& o) { return o->getComponent<cb::Image>()->sprite.get(); }
};

TEST_F(StartupTest, FirstRunLoadsAllThreePicturesAndWaitsForConsent) {
    for (const char* f : {"UserSplash.jpg", "ConsentS1.jpg", "ConsentS2.jpg"}) writePicture(root / "assets" / ("G_" + std::string(f)));
    build("G_");
    untilLoaded(3);
    EXPECT_EQ(engine.prefs().getText("GameId"), "G_");
    EXPECT_TRUE(logged("G_"));
    EXPECT_EQ(controller->imagePath1, "file:///" + (root / "assets").string() + "/G_ConsentS1.jpg");
    EXPECT_EQ(controller->imagePath2, "file:///" + (root / "assets").string() + "/G_ConsentS2.jpg");
    for (auto* h : {&splash, &unticked, &ticked}) {
        const cb::Sprite* sprite = spriteOf(*h);
        ASSERT_NE(sprite, nullptr) << (*h)->name();
        EXPECT_TRUE((*h)->getComponent<cb::Image>()->enabled());
        // The sprite covers the whole picture, 4 wide and 2 high.
        EXPECT_EQ(sprite->rect, glm::vec4(0, 0, 4, 2));
        EXPECT_EQ(sprite->pivot, glm::vec2(0.5f, 0.5f));
        EXPECT_EQ(sprite->pixelsPerUnit, 128.0f);
    }
    EXPECT_FALSE(splash->activeSelf());  // the first consent picture hides it
    EXPECT_TRUE(unticked->activeSelf());
    EXPECT_FALSE(ticked->activeSelf());
    // Longer than the six-second wait for the menu, which shows that the wait does not begin
    // before consent is confirmed.
    seconds(10);
    EXPECT_EQ(engine.activeSceneName(), "Startup");

    controller->On_tickbutton();
    EXPECT_TRUE(ticked->activeSelf());
    EXPECT_FALSE(unticked->activeSelf());
    // Going back and ticking again shows that the two panels can be swapped more than once before
    // the choice is confirmed.
    controller->On_Untickbutton();
    controller->On_tickbutton();
    ads->clearCalls();
    controller->On_consentokbutton();
    EXPECT_TRUE(splash->activeSelf());
    EXPECT_FALSE(unticked->activeSelf() || ticked->activeSelf());
    EXPECT_EQ(engine.prefs().getInt("ConsentAd"), 1);
    // The banner with placement 1 is the big one at the top left, shown while the splash waits.
    EXPECT_EQ(ads->calls(), (std::vector<std::string>{"hide-banner", "show-banner 1"}));
    // One frame short of six seconds, so the next single frame has to bring the menu.
    seconds(6.0 - kDt);
    EXPECT_EQ(engine.activeSceneName(), "Startup");
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(StartupTest, ARefusedIdentifierReadsNothingOutsideTheDataFolder) {
    // The file it would have reached is really there.
    writePicture(root / "secret" / "UserSplash.jpg");
    engine.prefs().setInt("ConsentAd", 1);
    build("../secret/");
    // With consent already stored only the splash is loaded, so one settled load is enough.
    untilLoaded(1);
    EXPECT_EQ(spriteOf(splash), nullptr);
    bool why = false;
    for (auto& l : cb::Logger::instance().lines())
        why |= l.text.rfind("filenotfound", 0) == 0 && l.text.find("../secret/") != std::string::npos &&
               l.text.find("refused") != std::string::npos;
    EXPECT_TRUE(why);
}

TEST_F(StartupTest, ReturningPlayerSeesNoConsentAndTheMenuLoadsAfterSixSecondsOfGameTime) {
    engine.prefs().setInt("ConsentAd", 1);
    build("Missing_");
    // Stopped before the first frame, so no part of the wait has passed when the ten seconds are
    // run.
    engine.setTimeScale(0.0);
    frames(1);
    EXPECT_FALSE(unticked->activeSelf());
    seconds(10);  // time scale 0 holds the wait
    EXPECT_EQ(engine.activeSceneName(), "Startup");
    engine.setTimeScale(1.0);
    // No picture was written for this identifier, so the load settles through its log line.
    untilLoaded(1);
    EXPECT_TRUE(std::find_if(cb::Logger::instance().lines().begin(), cb::Logger::instance().lines().end(), [](auto& l) {
                    return l.text.rfind("filenotfound", 0) == 0 && l.text.find("Missing_UserSplash.jpg") != std::string::npos;
                }) != cb::Logger::instance().lines().end());
    EXPECT_FALSE(unticked->activeSelf() || ticked->activeSelf());
    // The full wait is still ahead, since the time at scale 0 did not count; the extra half second
    // is margin.
    seconds(6.5);
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(StartupTest, WithoutAFacadeTheWaitLogsTheBannerFailureAndStillLoadsTheMenu) {
    engine.prefs().setInt("ConsentAd", 1);
    // This scene has neither an ad facade nor an identifier object, and its screens carry no
    // image.
    engine.addScene("Startup", [this](cb::Scene& s) {
        auto& c = s.createObject("Controller").addComponent<AdsConsentFirstController>();
        c.UserSplash = splash = &s.createObject("Splash");
        c.consentad_untickpanel = unticked = &s.createObject("Unticked");
        c.consenttad_tickpanel = ticked = &s.createObject("Ticked");
    });
    engine.addScene("Menu", [](cb::Scene&) {});
    engine.loadScene(0);
    engine.applySceneSwitch();
    frames(1);
    // The failed banner is only logged; the wait it belongs to runs on and loads the menu after
    // six seconds.
    EXPECT_TRUE(logged("Pre Splash Screen Fail ShowBigBannerTopLeft"));
    seconds(6.1);
    EXPECT_EQ(engine.activeSceneName(), "Menu");
}

}  // namespace
