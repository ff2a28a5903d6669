// The start-up scene as the game builds it, on the pictures the game ships.
#include "platform/system/file_request.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"

namespace {

struct StartupScene : cbtest::EngineFixture {
    StartupScene() : EngineFixture(shippedAssets()) { cb::scenes::addGameScenes(engine); }
    static cb::EngineConfig shippedAssets() {
        cb::EngineConfig c;
        c.dataDir = CELLBLOCK_SOURCE_ASSETS;
        return c;
    }
};

// The splash picture draws the title itself: the scene's caption stands in for it only while the
// picture is on its way, so the title never shows twice.
TEST_F(StartupScene, TheSplashTitleStandsInOnlyUntilThePictureArrives) {
    engine.prefs().setInt("ConsentAd", 1);  // a returning player: the splash at once
    engine.loadScene("Startup");
    engine.applySceneSwitch();
    cb::SceneObject& splash = named("User Splash");
    cb::SceneObject& title = named("User Splash Label");
    EXPECT_TRUE(title.activeInHierarchy()) << "shown while the picture is read";
    for (int k = 0; k < 5 && !splash.getComponent<cb::Image>()->sprite; ++k) {
        frames(1);
        cb::FileRequest::settleAll();
    }
    ASSERT_TRUE(splash.getComponent<cb::Image>()->sprite) << "the shipped splash arrived";
    frames(1);
    EXPECT_TRUE(splash.activeInHierarchy());
    EXPECT_FALSE(title.activeInHierarchy()) << "the picture's own title only";
}

}  // namespace
