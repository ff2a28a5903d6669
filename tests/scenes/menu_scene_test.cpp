#include "support/engine_fixture.hpp"
#include "support/temp_dir.hpp"
#include "platform/system/settings.hpp"
#include "platform/ui/ui.hpp"
#include "frontend/tweening.hpp"
#include "frontend/tweening1.hpp"
#include "platform/core/engine.hpp"
#include "scenes/scene_list.hpp"

namespace {

// The editor's positions are where the first slide-in starts, so they must be the lines that a
// closed panel parks its buttons on: otherwise the first opening looks unlike every later one.
struct MenuScene : cbtest::EngineFixture {};

TEST_F(MenuScene, PanelButtonsWaitOnTheirSlidesStartLines) {
    start(cb::scenes::buildMenu, "GUI");
    auto* main = engine.findComponent<cb::game::Tweening>();
    auto* modes = engine.findComponent<cb::game::Tweening1>();
    ASSERT_TRUE(main && modes);
    const auto check = [](const auto& buttons, std::span<const cb::game::ButtonSlide> slides) {
        ASSERT_EQ(buttons.size(), slides.size());
        for (std::size_t k = 0; k < slides.size(); ++k)
            EXPECT_EQ(buttons[k]->transform().localPosition().y, slides[k].resetY) << k;
    };
    check(main->Buttons, cb::game::Tweening::slides());
    check(modes->Buttons, cb::game::Tweening1::slides());
}

// The settings overlay's shadows button, headless as the menu runs in the tests: each press takes
// the next of the three, shows it on the button, applies it through the settings' hook and saves it.
struct DataDir {
    cbtest::TempDir dir{"cb-menu-settings"};
};
struct MenuSettings : DataDir, cbtest::EngineFixture {
    MenuSettings() : cbtest::EngineFixture(config(dir.path)) {}
    static cb::EngineConfig config(const std::filesystem::path& userData) {
        cb::EngineConfig c;
        c.userDataDir = userData;
        return c;
    }
};

TEST_F(MenuSettings, TheShadowsButtonTakesTheNextModeAppliesItAndSavesIt) {
    auto& settings = engine.service<cb::Settings>();
    cb::SettingsValues start = settings.values();
    start.shadows = cb::ShadowMode::Off;  // as a saved file would have it
    settings.change(start);
    std::vector<cb::ShadowMode> applied;
    settings.onChange([&](const cb::SettingsValues& v) { applied.push_back(v.shadows); });
    this->start(cb::scenes::buildMenu, "GUI");
    frames(2);
    named("Settings Button").getComponent<cb::Button>()->click();
    frames(1);
    const auto caption = [&] { return named("Settings Shadows Button Label").getComponent<cb::Text>()->text(); };
    EXPECT_EQ(caption(), "Off") << "the saved mode when the overlay opens";
    const struct {
        cb::ShadowMode mode;
        const char* caption;
    } presses[] = {{cb::ShadowMode::Baked, "Full"}, {cb::ShadowMode::Blobs, "Simple"}, {cb::ShadowMode::Off, "Off"}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.caption);
        ASSERT_TRUE(named("Settings Shadows Button").getComponent<cb::Button>()->click());
        EXPECT_EQ(settings.values().shadows, p.mode);
        EXPECT_EQ(caption(), p.caption);
        ASSERT_FALSE(applied.empty());
        EXPECT_EQ(applied.back(), p.mode) << "applied at once";
        EXPECT_EQ(cb::loadSettings(dir.path).shadows, p.mode) << "saved";
    }
    EXPECT_EQ(applied.size(), 3u);
}

}  // namespace
