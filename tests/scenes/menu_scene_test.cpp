#include "support/engine_fixture.hpp"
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

}  // namespace
