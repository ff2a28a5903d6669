// UI widgets: clamped fill, slider range and listeners, button clicks and bindings, canvas layout.
#include <cmath>
#include <limits>

#include "platform/core/scene_object.hpp"
#include "platform/packages/pointer_input.hpp"
#include "platform/ui/ui.hpp"
#include "support/engine_fixture.hpp"

namespace uitest {

// Stands in for a menu's logic: it notes each operation it is asked to run, so a test can see
// which name arrived and with what argument.
class UiProbe : public cb::Component {
    CB_CLASS(UiProbe)
    std::vector<std::string> calls;
    void Levels(int n) { calls.push_back("Levels " + std::to_string(n)); }
    void Back() { calls.push_back("Back"); }
};
// These names are what bind looks up. Levels takes one integer and Back none, and the arity check
// in the binding test rests on that difference.
CB_REGISTER(UiProbe, cb::Component) {
    t.op("Levels", &UiProbe::Levels);
    t.op("Back", &UiProbe::Back);
}

// The pointers stay null until build() runs; tests that start a scene of their own must not use
// them.
struct UiTest : cbtest::EngineFixture {
    cb::SceneObject* panel = nullptr;
    cb::SceneObject* obj = nullptr;
    cb::Button* button = nullptr;
    UiProbe* probe = nullptr;

    // The button sits below Panel so that a test can switch it off through its parent. It shares
    // its object with the probe.
    void build() {
        start([this](cb::Scene& s) {
            panel = &s.createObject("Panel");
            obj = &s.createObject("Play", panel);
            button = &obj->addComponent<cb::Button>();
            probe = &obj->addComponent<UiProbe>();
        });
        frames(1);
    }
    // Both go through the type's field table, the way to a property by its name. The name must
    // exist, as the lookup is not checked. set returns an error text, empty when the value was
    // taken.
    static cb::Value get(cb::Entity& e, const char* name) { return e.type().field(name)->get(e); }
    static std::string set(cb::Entity& e, const char* name, const cb::Value& v) { return e.type().field(name)->set(e, v); }
};

TEST_F(UiTest, ImageFillIsClampedOnEveryWriteIncludingThroughItsProperty) {
    cb::Image* image = nullptr;
    start([&](cb::Scene& s) { image = &s.createObject("Gauge").addComponent<cb::Image>(); });
    // NaN needs a rule of its own, since it compares false with both bounds and would slip through
    // a plain clamp; it reads back as 0. Infinity clamps to 1 like other large values.
    struct Case {
        float written, read;
    } cases[] = {{-0.5f, 0.0f}, {1.5f, 1.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        image->setFillAmount(c.written);
        EXPECT_EQ(image->fillAmount(), c.read) << "setter, wrote " << c.written;
        // Moves the fill away from the setter's result, so the property check cannot pass on a
        // value left over from before.
        image->setFillAmount(0.5f);
        EXPECT_EQ(set(*image, "fill", cb::Value::ofDouble(c.written)), "");
        EXPECT_EQ(get(*image, "fill").f, c.read) << "property, wrote " << c.written;
    }
    // A gauge rising 0.02 per frame reaches exactly 1 on the 51st write, never before.
    image->setFillAmount(0.0f);
    // Float rounding leaves the sum just short of 1 after 50 steps; the next step overshoots and
    // the clamp makes it exactly 1, which is why the comparison can be exact.
    for (int k = 1; k <= 51; ++k) {
        image->setFillAmount(image->fillAmount() + 0.02f);
        EXPECT_EQ(image->fillAmount() == 1.0f, k == 51) << "write " << k;
    }
}

// A drag sets a slider along its long axis, as it is drawn: an upright lever follows the finger up.
TEST_F(UiTest, ADragSetsASliderAlongItsLongAxis) {
    struct Case {
        const char* name;
        glm::vec2 size;
        cb::PointerEvent at;
        float value;
    };
    // Both boxes are centred on the canvas's origin; canvas y grows upwards.
    const Case cases[] = {
        {"flat, left end", {400, 40}, {-200, 15}, 0.0f},
        {"flat, three quarters", {400, 40}, {100, -15}, 0.75f},
        {"flat, past the right end", {400, 40}, {350, 0}, 1.0f},
        {"upright, bottom", {40, 400}, {15, -200}, 0.0f},
        {"upright, a quarter up, finger off to the side", {40, 400}, {-90, -100}, 0.25f},
        {"upright, above the top", {40, 400}, {0, 260}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cb::Slider* slider = nullptr;
        cb::SceneObject* lever = nullptr;
        start([&](cb::Scene& s) {
            cb::SceneObject& canvas = s.createObject("Canvas");
            canvas.addComponent<cb::Canvas>();
            lever = &s.createObject("Lever", &canvas);
            lever->addComponent<cb::RectTransform>().size = c.size;
            slider = &lever->addComponent<cb::Slider>();
            // No case expects 0.5, so a drag that changed nothing would fail each of them.
            slider->setValue(0.5f);
        }, c.name);
        cb::movePointer(*lever, c.at);
        EXPECT_FLOAT_EQ(slider->value(), c.value);
    }
}

TEST_F(UiTest, SliderClampsAndRunsListenersOnlyOnChange) {
    cb::Slider* slider = nullptr;
    start([&](cb::Scene& s) { slider = &s.createObject("Throttle").addComponent<cb::Slider>(); });
    std::vector<std::string> heard;
    // Appending, not "a" + text: GCC 12 warns falsely about the prepend (-Wrestrict).
    slider->addListener([&](float v) { heard.push_back(std::string("a").append(std::to_string(v))); });
    slider->addListener([&](float v) { heard.push_back(std::string("b").append(std::to_string(v))); });

    // Writing 2 clamps to 1 and both listeners hear it, in the order they were added. Writing 1.5
    // also clamps to 1 and is silent, and -3 through the property clamps to 0 and is heard, so
    // four texts result.
    slider->setValue(2.0f);
    EXPECT_EQ(slider->value(), 1.0f);
    slider->setValue(1.5f);  // clamps to the same value: nothing changed
    EXPECT_EQ(set(*slider, "value", cb::Value::ofDouble(-3.0)), "");
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1.000000", "b1.000000", "a0.000000", "b0.000000"}));

    heard.clear();
    // The bounds become 2 and 10, and the value 0 is pulled up to 2. That counts as a change, so
    // the listeners run.
    slider->setRange(10.0f, 2.0f);  // reordered; the value is pulled into the new range
    EXPECT_EQ(slider->minValue(), 2.0f);
    EXPECT_EQ(slider->value(), 2.0f);
    // The silent setter still clamps, 50 to 10, and only skips the listeners, so heard keeps its
    // two entries.
    slider->setValueSilently(50.0f);
    EXPECT_EQ(slider->value(), 10.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"a2.000000", "b2.000000"}));
}

TEST_F(UiTest, ClickRunsHandlersInOrderOnlyWhenLiveAndInteractable) {
    build();
    std::vector<int> order;
    button->addHandler([&] { order.push_back(1); });
    button->addHandler([&] { throw std::runtime_error("broken handler"); });
    button->addHandler([&] { order.push_back(3); });

    EXPECT_TRUE(button->click());
    EXPECT_EQ(order, (std::vector<int>{1, 3}));  // a failing handler does not stop the rest
    EXPECT_TRUE(loggedPart("broken handler"));

    order.clear();
    // Three things each block a click on their own: the interactable flag, an inactive parent and
    // a disabled component. Each is restored before the next is tried. The click delivered by the
    // engine has to meet the same check, which shows in order staying empty.
    button->setInteractable(false);
    EXPECT_FALSE(button->click());
    engine.deliverPointer(cb::Engine::PointerKind::Click, *obj);
    EXPECT_EQ(set(*button, "interactable", cb::Value::ofBool(true)), "");
    panel->setActive(false);  // inactive through its parent
    EXPECT_FALSE(button->click());
    panel->setActive(true);
    button->setEnabled(false);
    EXPECT_FALSE(button->click());
    EXPECT_TRUE(order.empty());

    button->setEnabled(true);
    // Takes the engine's queue instead of a direct call, so the handlers run with the next frame,
    // and again in order past the one that throws.
    engine.queuePointer(cb::Engine::PointerKind::Click, *obj);
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(UiTest, BindCallsOperationsByNameWithArgumentsAndRefusesUnknownOnes) {
    build();
    EXPECT_TRUE(button->bind(*probe, "Levels", {cb::Value::ofInt(3)}));
    EXPECT_TRUE(button->bind(*probe, "Back"));
    // The name must match in full; the start of a known one is not enough.
    EXPECT_FALSE(button->bind(*probe, "Level", {cb::Value::ofInt(3)}));
    EXPECT_TRUE(loggedPart("no operation \"Level\""));
    EXPECT_FALSE(button->bind(*probe, "Back", {cb::Value::ofInt(1)}));  // wrong arity
    // Name and argument count are checked while binding, so the two refused calls left no handler
    // behind to fail at a later click.
    EXPECT_EQ(button->handlerCount(), 2u);

    button->click();
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Levels 3", "Back"}));
}

TEST_F(UiTest, BoundTargetDestroyedLogsInsteadOfCrashing) {
    cb::SceneObject* menu = nullptr;
    build();
    UiProbe* target = nullptr;
    menu = &engine.activeScene()->createObject("Menu");
    target = &menu->addComponent<UiProbe>();
    // The binding does not keep its target alive. After the target is destroyed the handler
    // remains on the button and finds the reference missing when it runs.
    button->bind(*target, "Back");
    engine.destroy(*menu);
    frames(1);
    // With the capture emptied here, the message looked for below must come from the click. The
    // click still returns true, as the button itself is live and interactable.
    cb::Logger::instance().clearCapture();
    EXPECT_TRUE(button->click());
    EXPECT_TRUE(loggedPart("missing reference"));
}

TEST_F(UiTest, TextKeepsRichTagsAndCanvasMapsUnitsToPixels) {
    cb::Text* text = nullptr;
    cb::Canvas* canvas = nullptr;
    cb::RectTransform* rect = nullptr;
    start([&](cb::Scene& s) {
        auto& root = s.createObject("Canvas");
        canvas = &root.addComponent<cb::Canvas>();
        auto& box = s.createObject("Box", &root);
        // The label's offset of 10 is scaled by the box: 100 + 10 * 2 = 120. Its size 40 by 20
        // doubles to 80 by 40, so the edges lie 40 and 20 from the centre.
        box.transform().setLocalPosition({100, 50, 0});
        box.transform().setLocalScale({2, 2, 1});
        auto& label = s.createObject("Label", &box);
        label.transform().setLocalPosition({10, 0, 0});
        rect = &label.addComponent<cb::RectTransform>();
        rect->size = {40, 20};
        text = &label.addComponent<cb::Text>();
    });
    EXPECT_EQ(set(*text, "text", cb::Value::ofText("<size=35>42%</size>")), "");
    EXPECT_EQ(text->text(), "<size=35>42%</size>");
    EXPECT_EQ(cb::plainText(text->text()), "42%");
    // Only tags the text knows are removed; a lone "<" and an unknown tag stay as written.
    EXPECT_EQ(cb::plainText("a < b <c>"), "a < b <c>");

    EXPECT_EQ(rect->canvas(), canvas);
    const cb::UiRect r = rect->canvasRect();  // centre (120, 50), size (80, 40)
    EXPECT_EQ(r.min, glm::vec2(80, 30));
    EXPECT_EQ(r.max, glm::vec2(160, 70));

    // The reference area 1920x1080 fills a window of any size; y grows downwards on screen.
    EXPECT_FLOAT_EQ(canvas->scaleFactor({960, 540}), 0.5f);
    // The canvas origin is the middle of the window. At scale 0.5 the corner (960, 540) lands at
    // 480 + 480 = 960 across and 270 - 270 = 0 down, the top right.
    EXPECT_EQ(canvas->canvasToScreen({0, 0}, {960, 540}), glm::vec2(480, 270));
    EXPECT_EQ(canvas->canvasToScreen({960, 540}, {960, 540}), glm::vec2(960, 0));
    // At 1 only the height counts: 2160 / 1080 = 2, whatever the width of 1000 would give.
    canvas->matchHeight = 1.0f;
    EXPECT_FLOAT_EQ(canvas->scaleFactor({1000, 2160}), 2.0f);
    const glm::vec2 back = canvas->screenToCanvas(canvas->canvasToScreen({-300, 125}, {1000, 2160}), {1000, 2160});
    EXPECT_NEAR(back.x, -300.0f, 1e-3f);
    EXPECT_NEAR(back.y, 125.0f, 1e-3f);
}

// The scale blends the width's and the height's ratios geometrically: at 0.5 a window of half the
// reference width and twice its height keeps scale 1 (an arithmetic blend would give 1.25).
TEST_F(UiTest, TheUiScaleBlendsWidthAndHeightGeometrically) {
    cb::Canvas* canvas = nullptr;
    start([&](cb::Scene& s) { canvas = &s.createObject("Canvas").addComponent<cb::Canvas>(); });
    // The scale is (width / 1920) to the power 1 - match, times (height / 1080) to the power
    // match. For match 0.25 at 960x2160 that is 0.5^0.75 * 2^0.25 = 2^-0.5, about 0.7071; for 0.75
    // at 480x4320 it is 0.25^0.25 * 4^0.75 = 2.
    const struct {
        float match;
        glm::vec2 window;
        float scale;
    } cases[] = {{0.5f, {960, 2160}, 1.0f},     {0.5f, {3840, 540}, 1.0f},  {0.5f, {3840, 2160}, 2.0f},
                 {0.0f, {960, 2160}, 0.5f},     {1.0f, {960, 2160}, 2.0f},  {0.25f, {960, 2160}, 0.70710678f},
                 {0.75f, {480, 4320}, 2.0f}};
    for (const auto& c : cases) {
        canvas->matchHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(c.window), c.scale, 1e-5f) << c.match << " " << c.window.x << "x" << c.window.y;
    }
}

}  // namespace uitest
