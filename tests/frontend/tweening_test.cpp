#include "frontend/tweening.hpp"
#include "frontend/tweening1.hpp"

#include <cmath>
#include <utility>

#include "platform/core/scene.hpp"
#include "platform/packages/tween.hpp"
#include "support/engine_fixture.hpp"

namespace {

struct Row {
    float resetY, targetY, delay, time;
};

struct TweenCase {
    const char* component;
    std::vector<Row> rows;
};

// The panel tweens, entry by entry: where a closed panel parks the button, where it lands, when
// it sets off and how long the slide takes.
const std::vector<TweenCase> kCases = {
    {"Tweening",
     {{590.9999f, -24, 0.0f, 0.5f}, {-604, -24, 0.7f, 0.5f}, {590.9999f, -24, 1.2f, 0.5f}, {-604, -24, 1.7f, 0.5f},
      {590.9999f, -24, 2.2f, 0.5f}}},
    {"Tweening1", {{619, -45, 0.0f, 0.5f}, {-619, -45, 0.7f, 0.5f}}},
};

// Ease-out elastic, 2^(-10 t) sin((10 t - 0.75) 2 pi / 3) + 1, where it is a round number: past
// the line, back short of it, and the far side again.
const std::vector<std::pair<double, float>> kElastic = {{0.1, 1.25f}, {0.2, 1.125f}, {0.3, 0.875f}};

int frameOf(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

struct TweeningTest : cbtest::EngineFixture, ::testing::WithParamInterface<TweenCase> {
    cb::Handle<cb::SceneObject> panel;
    std::vector<cb::Handle<cb::SceneObject>> buttons;
    static constexpr float kStartY = 100.0f;

    // A hidden panel whose buttons sit at x = 10 k + 3, y = 100, z = 5.
    void build(const std::string& sceneName) {
        start([this](cb::Scene& s) {
            panel = &s.createObject("Panel");
            panel->setActive(false);
            std::vector<cb::Handle<cb::SceneObject>> list;
            for (std::size_t k = 0; k < GetParam().rows.size(); ++k) {
                cb::SceneObject& b = s.createObject("Button " + std::to_string(k), panel.get());
                b.transform().setLocalPosition({10.0f * static_cast<float>(k) + 3.0f, kStartY, 5.0f});
                list.emplace_back(&b);
            }
            buttons = list;
            if (std::string(GetParam().component) == "Tweening")
                panel->addComponent<cb::game::Tweening>().Buttons = list;
            else
                panel->addComponent<cb::game::Tweening1>().Buttons = list;
        }, sceneName);
        frames(1);
    }
    glm::vec3 at(std::size_t k) { return buttons[k]->transform().localPosition(); }
    int tweens() { return engine.service<cb::Tweens>().count(); }
};

TEST_P(TweeningTest, SlidesInStaggeredAndParksAtTheResetLinesWhenClosed) {
    const auto& rows = GetParam().rows;
    build("GUI");
    panel->setActive(true);
    EXPECT_TRUE(logged("enable"));
    EXPECT_EQ(tweens(), static_cast<int>(rows.size()));

    seconds(0.6);  // entry 0 has landed; every later one still waits out its delay
    EXPECT_EQ(at(0).y, rows[0].targetY);
    for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(at(k).y, kStartY) << k;
    seconds(0.4);  // 1 s in: entry 1 is part way
    EXPECT_NE(at(1).y, kStartY);
    EXPECT_NE(at(1).y, rows[1].targetY);

    cb::Logger::instance().clearCapture();
    panel->setActive(false);
    EXPECT_TRUE(logged("disable"));
    EXPECT_EQ(tweens(), 0) << "running and still-waiting slides are all stopped";
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(at(k), glm::vec3(10.0f * static_cast<float>(k) + 3.0f, rows[k].resetY, 0.0f)) << k;
    seconds(3);
    EXPECT_EQ(at(rows.size() - 1).y, rows.back().resetY) << "nothing moves a parked button";

    // Reopened, the whole slide-in plays again from the reset lines, each entry to the frame: it
    // waits out its delay, follows the elastic curve and lands on its line `time` later, exactly.
    panel->setActive(true);
    const int end = frameOf(rows.back().delay + rows.back().time);
    for (int f = 1; f <= end; ++f) {
        frames(1);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const Row& r = rows[k];
            const int from = frameOf(r.delay), to = frameOf(r.delay + r.time);
            const float y = at(k).y;
            SCOPED_TRACE("entry " + std::to_string(k) + ", frame " + std::to_string(f));
            if (f < from) {
                EXPECT_EQ(y, r.resetY);
            }
            if (f == to - 1) {
                EXPECT_NE(y, r.targetY);
            }
            if (f >= to) {
                EXPECT_EQ(y, r.targetY);
            }
            for (auto [t, eased] : kElastic)
                if (f == from + frameOf(t * r.time)) {
                    EXPECT_NEAR(y, r.resetY + (r.targetY - r.resetY) * eased, 0.01f) << "t = " << t;
                }
        }
    }
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(at(k), glm::vec3(10.0f * static_cast<float>(k) + 3.0f, rows[k].targetY, 0.0f)) << k;
}

TEST_P(TweeningTest, OutsideTheMenuSceneItDoesNothingAtAll) {
    build("Menu");
    panel->setActive(true);
    seconds(1);
    EXPECT_EQ(tweens(), 0);
    panel->setActive(false);
    for (std::size_t k = 0; k < buttons.size(); ++k)
        EXPECT_EQ(at(k), glm::vec3(10.0f * static_cast<float>(k) + 3.0f, kStartY, 5.0f));
    EXPECT_FALSE(logged("enable"));
    EXPECT_FALSE(logged("disable"));
}

INSTANTIATE_TEST_SUITE_P(PanelTweens, TweeningTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.component); });

}  // namespace
