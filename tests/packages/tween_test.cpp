// The tween package: staggered move-to animations, stop, and the easing curves.
#include <utility>
#include <vector>

#include "platform/core/scene_object.hpp"
#include "platform/packages/tween.hpp"
#include "support/engine_fixture.hpp"

namespace packagestest {

struct TweenTest : cbtest::EngineFixture {
    std::vector<cb::SceneObject*> buttons;
    void build(int n) {
        start([&, n](cb::Scene& s) {
            auto& panel = s.createObject("Panel");
            // The panel is away from the origin so that local and world positions differ; a tween
            // that mixed them up would miss its target.
            panel.transform().setLocalPosition({100, 50, 0});
            for (int k = 0; k < n; ++k) {
                auto& b = s.createObject("Button" + std::to_string(k), &panel);
                // Even buttons start above the target line and odd ones below it, so slides are
                // tested in both directions.
                b.transform().setLocalPosition({10.0f * k, k % 2 ? -604.0f : 590.9999f, 0});
                buttons.push_back(&b);
            }
        });
    }
    // The menu's call: slide to y = -24 in 0.5 s, elastic, after the entry's delay.
    void slideIn(const std::vector<double>& delays) {
        for (std::size_t k = 0; k < delays.size(); ++k) {
            cb::TweenArgs args{{"y", -24.0f}, {"time", 0.5f}, {"islocal", true}, {"easeType", "easeOutElastic"}};
            // A delay of zero is left out of the options, so the first button also covers a call
            // that has no delay entry.
            if (delays[k] > 0) args.push_back({"delay", delays[k]});
            cb::tween::moveTo(*buttons[k], args);
        }
    }
    float y(int k) const { return buttons[k]->transform().localPosition().y; }
    // Rounds to the nearest frame: 0.19 s is 11.4 and runs 11 frames, 0.11 s is 6.6 and runs 7.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
};

TEST_F(TweenTest, StaggeredDelaysStartEachSlideInTurnAndEndExactlyOnTarget) {
    build(3);
    slideIn({0, 0.7, 1.2});
    seconds(0.5);
    EXPECT_EQ(y(0), -24.0f) << "the first ends after its 0.5 s";
    EXPECT_EQ(y(1), -604.0f) << "the second still waits";
    // 41 frames have now run, one short of the 42 that make up the second button's 0.7 s delay.
    seconds(0.19);  // 0.69 s
    EXPECT_EQ(y(1), -604.0f);
    seconds(0.11);  // 0.8 s: the second is on its way
    EXPECT_GT(y(1), -604.0f);
    EXPECT_EQ(y(2), 590.9999f);
    // 78 frames are 1.3 s. The second slide ended at 1.2 s, just as the third one's delay ran out.
    seconds(0.5);  // 1.3 s
    EXPECT_EQ(y(1), -24.0f);
    EXPECT_NE(y(2), 590.9999f);
    seconds(0.5);
    EXPECT_EQ(y(2), -24.0f);
    // Finished animations remove themselves; none may be left once the last has ended at 1.7 s.
    EXPECT_EQ(engine.service<cb::Tweens>().count(), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(buttons[k]->transform().localPosition().x, 10.0f * k) << "only y is animated";
        EXPECT_EQ(buttons[k]->transform().localPosition().z, 0.0f);
    }
}

TEST_F(TweenTest, StopEndsRunningAndWaitingAnimationsLeavingObjectsWhereTheyStand) {
    build(3);
    slideIn({0, 0.7, 1.2});
    seconds(1.0);  // the second is part-way, the third still waits
    auto& tweens = engine.service<cb::Tweens>();
    EXPECT_EQ(tweens.count(*buttons[1]), 1);
    EXPECT_EQ(tweens.count(*buttons[2]), 1);
    const float partWay = y(1);
    ASSERT_NE(partWay, -604.0f);
    // If the second button stood at its start or its target, the later check that it stays put
    // would prove little, so the test stops here in that case.
    ASSERT_NE(partWay, -24.0f);
    for (auto* b : buttons) cb::tween::stop(*b);
    EXPECT_EQ(tweens.count(), 0);
    // Undisturbed, the last slide would have ended 1.7 s after the start. Waiting until 3 s gives
    // a stopped animation or a cancelled delay ample time to show itself.
    seconds(2.0);
    EXPECT_EQ(y(1), partWay);
    EXPECT_EQ(y(2), 590.9999f) << "a cancelled wait never moves its object";
    // Put back and replayed: the full slide runs again from the reset point.
    buttons[1]->transform().setLocalPosition({10, -604, 0});
    slideIn({0, 0.7});
    // 0.68 s runs 41 frames, just under the delay of 0.7 s, so the replay must wait again in full.
    // The 36 frames after it reach about 1.28 s, past the end at 1.2 s.
    seconds(0.68);
    EXPECT_EQ(y(1), -604.0f);
    seconds(0.6);
    EXPECT_EQ(y(1), -24.0f);
}

// At t = 0.1 the power is 1/2 and the angle 30 degrees, so the value is 1 + 0.5 * 0.5 = 1.25. At
// 0.3 they are 1/8 and 270 degrees, giving 1 - 0.125 = 0.875.
TEST_F(TweenTest, EaseOutElasticOvershootsThenSettlesOnTheTarget) {
    // 2^(-10 t) sin((10 t - 0.75) 2 pi / 3) + 1 at the points where it is a round number.
    for (auto [t, eased] : std::vector<std::pair<float, float>>{{0.1f, 1.25f}, {0.2f, 1.125f}, {0.3f, 0.875f}, {0.5f, 1.015625f}})
        EXPECT_NEAR(cb::easeValue(cb::Ease::EaseOutElastic, t), eased, 1e-5f) << t;
    EXPECT_NEAR(cb::easeValue(cb::Ease::EaseOutElastic, 0.9f), 1.0f, 0.01f) << "settled by the end";

    // A button dropping from above goes below the line, comes back, and stops exactly on it.
    build(1);
    slideIn({0});
    float lowest = y(0);
    for (int f = 0; f < 30; ++f) {
        frames(1);
        lowest = std::min(lowest, y(0));
    }
    // The drop is about 615 units and the curve reaches at least 1.25, so the button swings some
    // 154 units past the line. The limit of 100 leaves room for sampling once a frame.
    EXPECT_LT(lowest, -24.0f - 100.0f);
    EXPECT_EQ(y(0), -24.0f);
}

TEST_F(TweenTest, EveryCurveRunsFromZeroToOneAndNamesRoundTrip) {
    const auto& names = cb::easeNames();
    // The name list must be as long as the enum up to its last curve. The loop then checks that
    // each name stands at its curve's own index, so the two have to keep the same order.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(cb::Ease::EaseInOutElastic) + 1);
    for (std::size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k]);
        const auto e = cb::easeFromName(names[k]);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(static_cast<std::size_t>(*e), k);
        EXPECT_EQ(cb::easeValue(*e, 0.0f), 0.0f);
        EXPECT_EQ(cb::easeValue(*e, 1.0f), 1.0f);
        // Values close to the ends catch a curve that is right at exactly 0 and 1 but jumps just
        // beside them.
        EXPECT_NEAR(cb::easeValue(*e, 0.999f), 1.0f, 0.05f);
        EXPECT_NEAR(cb::easeValue(*e, 0.001f), 0.0f, 0.05f);
    }
    EXPECT_NEAR(cb::easeValue(cb::Ease::Linear, 0.25f), 0.25f, 1e-6f);
    EXPECT_NEAR(cb::easeValue(cb::Ease::EaseInOutSine, 0.5f), 0.5f, 1e-6f);
    EXPECT_FALSE(cb::easeFromName("EaseOutElastic").has_value()) << "names are exact";
}

TEST_F(TweenTest, WorldMovesAndBadOptionsAreLoggedAndSkipped) {
    build(1);
    // Three options are bad, and each falls back without stopping the move: the unknown one is
    // ignored, the curve becomes linear and the move stays in world space.
    cb::tween::moveTo(*buttons[0], {{"x", 0.0f}, {"time", 1}, {"bounce", true}, {"easeType", "wobbly"}, {"islocal", "yes"}});
    EXPECT_TRUE(loggedPart("tween option \"bounce\" is unknown"));
    EXPECT_TRUE(loggedPart("unknown curve"));
    EXPECT_TRUE(loggedPart("\"islocal\" needs true or false"));
    seconds(0.5);
    // The button's local x is already 0, so a local move would leave its world x at 100. Reaching
    // 50 shows that the world position is animated.
    EXPECT_NEAR(buttons[0]->transform().position().x, 50.0f, 0.5f) << "world x, linear, halfway from 100 to 0";
    seconds(0.6);
    EXPECT_EQ(buttons[0]->transform().position().x, 0.0f);
}

}  // namespace packagestest
