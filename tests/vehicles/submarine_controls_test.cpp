// The submarine's up and down moves and their buttons, and the hold controls.
#include <cmath>

#include "platform/core/scene_object.hpp"
#include "platform/ui/slider.hpp"
#include "support/engine_fixture.hpp"
#include "vehicles/pointer_down_check.hpp"
#include "vehicles/samarin_controller_kw3.hpp"

namespace vehtest {

using cb::game::samarin_Controller_KW3;

// The fraction is elapsed times 0.2 divided by the distance, held within 0 and 1: 25 s travel 5
// units, half of 10, while 80 s would give 1.6 and yields 1. A negative time yields 0.
TEST(SubmarineMove, TravelsItsLineAtAFifthOfAUnitASecond) {
    struct Case {
        float elapsed, distance, fraction;
    } cases[] = {{0.0f, 10.0f, 0.0f},  {25.0f, 10.0f, 0.5f}, {50.0f, 10.0f, 1.0f}, {80.0f, 10.0f, 1.0f},
                 {2.5f, 1.0f, 0.5f},   {5.0f, 1.0f, 1.0f},   {-1.0f, 10.0f, 0.0f},
                 // Start and end in one place: there at once, never a division by zero.
                 {0.0f, 0.0f, 1.0f},   {3.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elapsed) + " s over " + std::to_string(c.distance));
        EXPECT_FLOAT_EQ(cb::game::moveFraction(c.elapsed, c.distance), c.fraction);
    }
}

struct SubmarineButtons : cbtest::EngineFixture {
    samarin_Controller_KW3* sub = nullptr;
    cb::SceneObject* upButton = nullptr;
    cb::SceneObject* downButton = nullptr;

    // The hull 10 units below its surface point; the deep point `deep` below the start.
    void build(float deep = 2.0f) {
        start([&, deep](cb::Scene& s) {
            auto marker = [&](const char* name, glm::vec3 at) -> cb::Transform& {
                auto& o = s.createObject(name);
                o.transform().setPosition(at);
                return o.transform();
            };
            auto& hull = s.createObject("Hull");
            sub = &hull.addComponent<samarin_Controller_KW3>();
            sub->startPosition = &marker("Start", {0, 0, 0});
            sub->endPosition = &marker("Surface", {0, 10, 0});
            sub->endPosition1 = &marker("Deep", {0, -deep, 0});
            upButton = &s.createObject("Up");
            downButton = &s.createObject("Down");
            // The fields are crossed: pressUp hides the object in btnDown and pressDown the one in
            // btnUp. Swapping these two assignments would make each press hide the other button.
            sub->btnDown = upButton;  // each press hides its own button
            sub->btnUp = downButton;
        });
    }
    float y() const { return sub->transform().position().y; }
    // Counts the exact line "hi", logged once for each press that is accepted, so a count that
    // stays put shows an ignored press.
    int his() const {
        int n = 0;
        for (const std::string& t : logTexts()) n += t == "hi";
        return n;
    }
};

TEST_F(SubmarineButtons, UpRisesTenUnitsHalfwayIn25SecondsAndThereIn50) {
    build();
    frames(1);
    sub->pressUp();
    seconds(25.0);
    EXPECT_NEAR(y(), 5.0f, 1e-3f);
    seconds(25.0);
    EXPECT_NEAR(y(), 10.0f, 1e-4f);
    seconds(10.0);
    EXPECT_EQ(y(), 10.0f) << "pinned at the end";
    EXPECT_EQ(sub->startToDestination, 10.0f);
}

TEST_F(SubmarineButtons, PressesAlternateAndEachButtonComesBackFourSecondsLater) {
    build();
    frames(1);
    // The submarine starts ready to rise, so a down press before the first up press is dropped
    // without a log line, a move or a hidden button.
    sub->pressDown();  // down first: nothing
    EXPECT_EQ(his(), 0);
    EXPECT_FALSE(sub->check || sub->check1);
    EXPECT_TRUE(upButton->activeSelf() && downButton->activeSelf());

    sub->pressUp();
    EXPECT_EQ(his(), 1);
    EXPECT_TRUE(sub->check && !sub->check1 && sub->oneTime);
    EXPECT_FALSE(upButton->activeSelf());
    // Hidden by hand so that its return can be seen; nothing has hidden it so far, as the first
    // pressDown was ignored.
    downButton->setActive(false);  // as the scene starts it
    sub->pressUp();  // twice in a row: ignored
    EXPECT_EQ(his(), 1);
    // 3.9 s and then 0.2 s more put the two checks on either side of the 4 second delay.
    seconds(3.9);
    EXPECT_FALSE(downButton->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(downButton->activeSelf()) << "the down button is back 4 seconds after up";
    const float risen = y();
    EXPECT_GT(risen, 0.5f);

    sub->pressDown();
    EXPECT_EQ(his(), 2);
    EXPECT_TRUE(!sub->check && sub->check1 && !sub->oneTime);
    EXPECT_FALSE(downButton->activeSelf());
    frames(1);
    // One frame of a sixtieth of a second moves the hull about 0.003 units, so it sits just under
    // 0 instead of descending from the height it had reached.
    EXPECT_LT(y(), 0.0f) << "a down move starts again from the start point";
    EXPECT_GT(y(), -0.01f);
    seconds(4.1);
    EXPECT_TRUE(upButton->activeSelf());
    seconds(20.0);
    // Over 24 s at 0.2 units a second would cover more than 4.8 units, so the hull has long
    // stopped at the deep point 2 below.
    EXPECT_EQ(y(), -2.0f);
    sub->pressUp();
    EXPECT_EQ(his(), 3);
}

TEST_F(SubmarineButtons, APauseHoldsTheMoveAndTheButtonsComingBack) {
    build();
    frames(1);
    sub->pressUp();
    seconds(2.0);
    const float at = y();
    engine.setTimeScale(0.0);
    seconds(10.0);
    EXPECT_EQ(y(), at);
    // The one pending call is the button's return. It waits on scaled time, so 2.0 s before the
    // pause and 2.1 s after it add up to the 4 it needs.
    EXPECT_EQ(engine.pendingCallCount(), 1u);
    engine.setTimeScale(1.0);
    seconds(2.1);
    EXPECT_EQ(engine.pendingCallCount(), 0u);
    EXPECT_NEAR(y(), at + 0.2f * 2.1f, 0.01f);
}

TEST_F(SubmarineButtons, StartAndEndInOnePlaceGoThereAtOnceWithoutNaN) {
    build(/*deep=*/0.0f);
    frames(1);
    // Up comes first because a down press is accepted only after it. The down move then has length
    // 0, with Start and Deep in one place.
    sub->pressUp();
    frames(1);
    sub->pressDown();
    frames(1);
    EXPECT_EQ(sub->transform().position(), glm::vec3(0.0f));
    EXPECT_FALSE(std::isnan(y()));
}

using HoldControl = cbtest::EngineFixture;

TEST_F(HoldControl, PressAndReleaseWithOrWithoutASliderAndShrinking) {
    struct Case {
        bool slider, pressState;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slider) + std::to_string(c.pressState));
        cb::game::PointerDownCheck* check = nullptr;
        cb::Slider* slider = nullptr;
        std::vector<float> heard;
        start([&](cb::Scene& s) {
            auto& o = s.createObject("Control");
            if (c.slider) {
                slider = &o.addComponent<cb::Slider>();
                slider->setValueSilently(0.9f);
                slider->addListener([&](float v) { heard.push_back(v); });
            }
            check = &o.addComponent<cb::game::PointerDownCheck>();
            check->pressState = c.pressState;
        }, "Controls" + std::to_string(c.slider) + std::to_string(c.pressState));
        // The test never assigns check->slider: the component finds the one on its own object, or
        // holds null where there is none.
        EXPECT_EQ(check->slider.get(), slider);
        cb::SceneObject& o = check->object();
        engine.deliverPointer(cb::Engine::PointerKind::Press, o);
        EXPECT_TRUE(check->pressing);
        EXPECT_EQ(o.transform().localScale(), c.pressState ? glm::vec3(0.9f, 0.9f, 1.0f) : glm::vec3(1.0f));
        engine.deliverPointer(cb::Engine::PointerKind::Release, o);
        EXPECT_FALSE(check->pressing);
        EXPECT_EQ(o.transform().localScale(), glm::vec3(1.0f));
        if (c.slider) {
            // The slider began at 0.9, set silently, so the single value heard is the 0.5 written
            // on release.
            EXPECT_EQ(slider->value(), 0.5f);
            EXPECT_EQ(heard, std::vector<float>{0.5f}) << "through its setter, listeners told";
        }
        check->OnPress(true);
        EXPECT_TRUE(check->pressing);
        EXPECT_EQ(o.transform().localScale(), glm::vec3(1.0f)) << "OnPress only sets the flag";
    }
}

// The helicopter's lever as a finger works it: pressed, it goes where the finger puts it and stays
// there while held (the press itself does not put it back); let go, it springs back to 0.5.
TEST_F(HoldControl, ALeverSpringsBackWhenLetGoNotWhenPressed) {
    cb::Slider* lever = nullptr;
    start([&](cb::Scene& s) {
        auto& o = s.createObject("Lever");
        lever = &o.addComponent<cb::Slider>();
        lever->setValueSilently(0.5f);
        o.addComponent<cb::game::PointerDownCheck>();
    });
    // The window queues the press and moves the lever under the finger at once, before the frame.
    engine.queuePointer(cb::Engine::PointerKind::Press, lever->object());
    lever->setValue(1.0f);
    frames(3);
    EXPECT_EQ(lever->value(), 1.0f) << "held up, it stays up";
    engine.queuePointer(cb::Engine::PointerKind::Release, lever->object());
    frames(1);
    EXPECT_EQ(lever->value(), 0.5f) << "let go, it springs back";
}

}  // namespace vehtest
