// Animation controller: keyframed poses, looping and holding clips, events calling operations by name.
#include <cstring>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "support/engine_fixture.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/core/scene_object.hpp"

namespace animtest {

// These tests step an engine by hand and check what a cb::AnimationController does to object poses
// and which operations its clip events call. AnimProbe sits on the animated object and logs each
// call, so a test can compare the order and arguments of events with a literal list. AnimTest
// builds one figure with a "Walk" and an "Idle" state, while AnimBindingTest builds a small limb
// tree and compares each pose with a fresh sampling of the clip. In both fixtures build() must run
// before a test uses the pointers, since it is what fills them. The last test sets up an engine of
// its own.
class AnimProbe : public cb::Component {
    CB_CLASS(AnimProbe)
    std::vector<std::string> calls;
    // State name that Switch() passes to play(); a test sets it before the "Switch" event can
    // fire.
    std::string playOnSwitch;
    void Hit() { calls.push_back("Hit"); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void Switch() {
        calls.push_back("Switch");
        object().getComponent<cb::AnimationController>()->play(playOnSwitch, 0, 0.0f);
    }
};
// Clip events find these operations by the quoted text, not by the C++ method name, so the strings
// here and those given to event() must match.
CB_REGISTER(AnimProbe, cb::Component) {
    t.op("Hit", &AnimProbe::Hit);
    t.op("Count", &AnimProbe::Count);
    t.op("Say", &AnimProbe::Say);
    t.op("Switch", &AnimProbe::Switch);
}

using Calls = std::vector<std::string>;

// The pointers are null until build() runs and then refer to the newest scene's objects; a second
// build() in one test replaces them all.
struct AnimTest : cbtest::EngineFixture {
    cb::SceneObject* obj = nullptr;
    cb::AnimationController* anim = nullptr;
    AnimProbe* probe = nullptr;
    cb::AnimationClip* walk = nullptr;
    cb::AnimationClip* idle = nullptr;

    // "Walk": 1 s, x from 0 to 10, events Hit at 0, Count(3) at 0.5, Say("end") at 1.
    void build(bool loop, bool enabled = true) {
        // The counter gives each build its own scene name, "Anim1" and then "Anim2", because one
        // test builds twice on the same engine.
        const std::string name = "Anim" + std::to_string(++scenes);
        // loop and enabled are captured by value because the engine is handed the lambda and runs
        // it again if the scene is reloaded, when build()'s parameters are long gone.
        start([=, this](cb::Scene& s) {
            walk = &s.createAsset<cb::AnimationClip>("Walk", 1.0f, loop);
            walk->positionKey(0.0f, {0, 0, 0}).positionKey(1.0f, {10, 0, 0});
            // The events are added out of time order on purpose: the tests expect them by time,
            // Hit, Count 3, Say end.
            walk->event(1.0f, "Say", cb::Value::ofText("end"))
                .event(0.0f, "Hit")
                .event(0.5f, "Count", cb::Value::ofInt(3));
            idle = &s.createAsset<cb::AnimationClip>("Idle", 2.0f, true);
            // A single key gives a constant pose, so y = 5 shows that Idle is the state being
            // applied.
            idle->positionKey(0.0f, {0, 5, 0});
            obj = &s.createObject("Figure");
            anim = &obj->addComponent<cb::AnimationController>();
            anim->addState("Walk", walk);
            anim->addState("Idle", idle);
            anim->defaultState = "Idle";
            // Set while the scene is still being built, so with enabled false the default state
            // has not started by the time the scene is live.
            anim->setEnabled(enabled);
            probe = &obj->addComponent<AnimProbe>();
        }, name);
    }
    int scenes = 0;
    float x() const { return obj->transform().localPosition().x; }
};

TEST_F(AnimTest, HeldClipFiresEachEventOnceAndKeepsItsLastPose) {
    build(false);
    anim->play("Walk", 0, 0.0f);
    frames(1);
    EXPECT_EQ(probe->calls, Calls{"Hit"});
    // 1 + 29 frames of 1/60 s make 0.5 s, halfway between the keys at 0 and 10, hence x = 5.
    frames(29);  // t = 0.5
    EXPECT_NEAR(x(), 5.0f, 1e-4f);
    EXPECT_EQ(probe->calls, (Calls{"Hit", "Count 3"}));
    frames(30);
    EXPECT_EQ(probe->calls, (Calls{"Hit", "Count 3", "Say end"}));
    // Two more seconds past the end would expose an event that fires again while the clip is held.
    frames(120);
    EXPECT_EQ(probe->calls.size(), 3u);
    EXPECT_FLOAT_EQ(x(), 10.0f);
    EXPECT_TRUE(anim->isFinished());
    // Reads the state through the type's field table rather than the state() accessor, so the
    // field has to stay registered under this name.
    EXPECT_EQ(anim->type().field("state")->get(*anim).s, "Walk");
}

TEST_F(AnimTest, LoopingClipFiresItsEventsOncePerLoop) {
    build(true);
    anim->play("Walk", 0, 0.0f);
    frames(150);  // 2.5 s: loops begin at 0, 1 and 2
    // Two whole loops give three calls each, and the half loop adds Hit and Count 3, eight in all.
    EXPECT_EQ(probe->calls, (Calls{"Hit", "Count 3", "Say end", "Hit", "Count 3", "Say end", "Hit", "Count 3"}));
    EXPECT_NEAR(x(), 5.0f, 1e-3f);
    EXPECT_FALSE(anim->isFinished());
}

TEST_F(AnimTest, PlayingAtNormalizedOneJumpsToTheEnd) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "held");
        build(loop);
        frames(1);
        // The last argument is a fraction of the clip's length, and the pose is applied inside
        // play(), before another frame runs.
        anim->play("Walk", 0, 1.0f);
        EXPECT_FLOAT_EQ(x(), 10.0f);  // the last pose at once
        frames(1);
        // Only the event at the very end fires; a looping clip then begins its next loop.
        EXPECT_EQ(probe->calls, loop ? (Calls{"Say end", "Hit"}) : Calls{"Say end"});
        frames(60);
        // The looping clip is one frame into its next loop, so 60 more frames pass Count 3, Say
        // end and the following Hit: 2 + 3 = 5. The held clip stays at its end with its single
        // call.
        EXPECT_EQ(probe->calls.size(), loop ? 5u : 1u);
    }
}

TEST_F(AnimTest, SwitchingOnStartsTheDefaultStateAndQueuedPlaysWaitForIt) {
    build(false, false);
    frames(1);
    EXPECT_EQ(anim->state(), "");
    anim->setEnabled(true);
    // No frame is stepped in between: enabling starts the default state and applies its pose at
    // once.
    EXPECT_EQ(anim->state(), "Idle");
    EXPECT_FLOAT_EQ(obj->transform().localPosition().y, 5.0f);

    anim->setEnabled(false);
    anim->play("Walk", 0, 1.0f);  // remembered until switched on
    EXPECT_EQ(anim->state(), "Idle");
    anim->setEnabled(true);
    // The remembered play wins over both the default state and the state that was current when the
    // controller was switched off.
    EXPECT_EQ(anim->state(), "Walk");
    EXPECT_FLOAT_EQ(x(), 10.0f);
}

TEST_F(AnimTest, UnknownStatesAndOperationsAreErrorLines) {
    build(false);
    frames(1);
    // The name is misspelt on purpose; a rejected play must leave the current state alone.
    anim->play("Wlak", 0, 1.0f);
    EXPECT_TRUE(loggedPart("unknown state \"Wlak\""));
    EXPECT_EQ(anim->state(), "Idle");
    anim->play("Walk", 1, 0.0f);
    EXPECT_TRUE(loggedPart("no layer 1"));

    // The events join a clip that is already in use. Count is registered with an int parameter, so
    // the text argument cannot be converted and the call never reaches the probe.
    walk->event(0.25f, "Missing").event(0.3f, "Count", cb::Value::ofText("three"));
    anim->play("Walk", 0, 0.0f);
    frames(60);
    EXPECT_TRUE(loggedPart("no operation \"Missing\""));
    EXPECT_TRUE(loggedPart("animation event of AnimProbe"));  // wrong argument kind, caught at the boundary
    EXPECT_EQ(probe->calls, (Calls{"Hit", "Count 3", "Say end"}));  // the rest still ran
}

TEST_F(AnimTest, EventThatPlaysAnotherStateEndsTheOldClipsEvents) {
    build(false);
    // Events at equal times run in the order they were added, which puts Count 3 ahead of Switch.
    walk->event(0.5f, "Switch");  // after Count(3), at the same time
    probe->playOnSwitch = "Idle";
    anim->play("Walk", 0, 0.0f);
    // 1.5 s goes past Walk's end at 1 s, so a leftover "Say end" would show up in the list.
    frames(90);
    EXPECT_EQ(probe->calls, (Calls{"Hit", "Count 3", "Switch"}));
    EXPECT_EQ(anim->state(), "Idle");
    EXPECT_FLOAT_EQ(obj->transform().localPosition().y, 5.0f);
}

TEST_F(AnimTest, TimeScaleZeroHoldsTheClip) {
    build(false);
    anim->play("Walk", 0, 0.0f);
    engine.setTimeScale(0.0);
    frames(30);
    // Even the event at time 0 waits, because no clip time passes.
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_FLOAT_EQ(x(), 0.0f);
    engine.setTimeScale(1.0);
}

// A controller finds each curve's target once and keeps it while the tree and the clip's paths
// hold; curves with the same rotation keys share one sampling. Either way each frame's pose must be
// bit for bit what sampling every curve afresh on the target its path names now gives.
struct AnimBindingTest : cbtest::EngineFixture {
    cb::SceneObject* figure = nullptr;
    // A root object outside the figure, so no curve path reaches it; it serves as the workspace
    // for fresh samples and as a new parent in one case.
    cb::SceneObject* scratch = nullptr;
    cb::AnimationController* anim = nullptr;
    cb::AnimationClip* cycle = nullptr;

    void build() {
        start([this](cb::Scene& s) {
            cycle = &s.createAsset<cb::AnimationClip>("Cycle", 1.0f, true);
            // Left Arm and Right Leg swing alike, as the game's walkers do; Body/Head moves too.
            for (const char* limb : {"Left Arm", "Right Leg", "Body/Head"})
                cycle->eulerKey(0.0f, {25, 0, 0}, limb).eulerKey(0.5f, {-25, 0, 0}, limb).eulerKey(1.0f, {25, 0, 0}, limb);
            // The 10 degrees on y keep these keys from being a plain mirror of the other limbs, so
            // this curve cannot share their sampling.
            cycle->eulerKey(0.0f, {-25, 0, 0}, "Right Arm").eulerKey(0.5f, {25, 10, 0}, "Right Arm").eulerKey(1.0f, {-25, 0, 0}, "Right Arm");
            cycle->positionKey(0.0f, {0, 1, 0}, "Body/Head").positionKey(1.0f, {0, 2, 0}, "Body/Head");
            // No "Spare" object is created here: the curve has no target until a test adds one.
            cycle->eulerKey(0.0f, {0, 0, 0}, "Spare").eulerKey(1.0f, {0, 90, 0}, "Spare");
            figure = &s.createObject("Figure");
            for (const char* limb : {"Left Arm", "Right Arm", "Right Leg"}) s.createObject(limb, figure);
            s.createObject("Head", &s.createObject("Body", figure));
            scratch = &s.createObject("Scratch");
            anim = &figure->addComponent<cb::AnimationController>();
            anim->addState("Walk", cycle);
            anim->defaultState = "Walk";
        });
    }
    // Looks the path up anew on each call, so it follows renames and moves, and gives null when
    // nothing has that path.
    cb::SceneObject* at(const std::string& path) { return engine.activeScene()->find("Figure/" + path); }

    // Stricter than ==, with no tolerance and 0 distinct from -0; it suits only types without
    // padding bytes.
    template <class V> static bool sameBits(const V& a, const V& b) { return std::memcmp(&a, &b, sizeof(V)) == 0; }
    // Every curve sampled afresh on a copy of the target its path names now.
    void expectSampledAfresh() {
        const float t = static_cast<float>(anim->time());
        for (const cb::TransformCurve& c : cycle->curves) {
            cb::SceneObject* target = at(c.path);
            if (!target) continue;
            cb::Transform& is = target->transform();
            cb::Transform& fresh = scratch->transform();
            // A curve sets only what it has keys for. Copying the target's whole local pose first
            // makes the rest match, so Head's rotation curve does not fail the position check. The
            // copy must keep every bit, or the comparison below would fail.
            fresh.setLocalPosition(is.localPosition());
            fresh.setLocalRotationAsIs(is.localRotation());
            fresh.setLocalScale(is.localScale());
            cb::AnimationClip::sample(c, t, fresh);
            EXPECT_TRUE(sameBits(is.localPosition(), fresh.localPosition())) << c.path << " at " << t;
            EXPECT_TRUE(sameBits(is.localRotation(), fresh.localRotation())) << c.path << " at " << t;
        }
    }
    void playChecking(int n) {
        for (int k = 0; k < n; ++k) {
            // The frame comes first because a change to the tree or clip shows in the pose only
            // after the next one.
            frames(1);
            expectSampledAfresh();
        }
    }
};

TEST_F(AnimBindingTest, EachFrameIsWhatSamplingEveryCurveAfreshGives) {
    build();
    playChecking(70);  // past a loop
    // Guards against sharing across different keys: at 70/60 s the clip is 1/6 s into its loop,
    // with Left Arm near +8.3 degrees on x and Right Arm near -8.3.
    EXPECT_NE(at("Left Arm")->transform().localRotation(), at("Right Arm")->transform().localRotation());
}

// After each change to the tree or to the clip, the next frame animates what the paths name now.
TEST_F(AnimBindingTest, ChangesAfterBindingAreSeenByTheNextFrame) {
    using Change = std::function<void(AnimBindingTest&)>;
    const std::vector<std::pair<const char*, Change>> cases = {
        {"target renamed", [](AnimBindingTest& f) { f.at("Left Arm")->setName("Old Arm"); }},
        {"another child takes the name",
         [](AnimBindingTest& f) {
             // The old holder gives up the name first, so the path leads only to the new object.
             f.at("Right Arm")->setName("Old Arm");
             f.engine.activeScene()->createObject("Right Arm", f.figure);
         }},
        {"target destroyed and replaced",
         [](AnimBindingTest& f) {
             f.engine.destroy(*f.at("Right Leg"));
             // Destruction waits for the end of a frame, so this one removes the old leg before
             // its replacement arrives.
             f.frames(1);
             f.engine.activeScene()->createObject("Right Leg", f.figure);
         }},
        {"missing child added later", [](AnimBindingTest& f) { f.engine.activeScene()->createObject("Spare", f.figure); }},
        {"nested target moved under another parent", [](AnimBindingTest& f) { f.at("Body/Head")->setParent(f.scratch); }},
        {"curve's path changed in place", [](AnimBindingTest& f) { f.cycle->curves[0].path = "Body"; }},
        {"curve added to the clip", [](AnimBindingTest& f) { f.cycle->eulerKey(0.0f, {5, 0, 0}, "Body").eulerKey(1.0f, {25, 0, 0}, "Body"); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        build();
        frames(10);
        // Taken before the change, since after the rename at("Left Arm") no longer finds this
        // object.
        const cb::Transform& old = at("Left Arm")->transform();
        change(*this);
        const glm::quat oldBefore = old.localRotation();
        playChecking(12);
        if (std::string(what) == "target renamed") {
            // No curve names it any more: it keeps its last pose.
            EXPECT_TRUE(sameBits(old.localRotation(), oldBefore));
        }
        // Only the case that adds the child gets here; after 10 + 12 frames its curve stands near
        // 33 degrees, well away from the identity rotation.
        if (cb::SceneObject* spare = at("Spare")) {
            EXPECT_NE(spare->transform().localRotation(), glm::quat(1, 0, 0, 0));
        }
    }
}

TEST(AnimClip, RotationKeysSlerpAndChildPathsAnimateChildren) {
    cb::Engine engine;
    cb::Logger::instance().setEcho(false);
    cb::SceneObject* door = nullptr;
    cb::AnimationController* anim = nullptr;
    engine.addScene("T", [&](cb::Scene& s) {
        auto& clip = s.createAsset<cb::AnimationClip>("Open", 1.0f, false);
        clip.eulerKey(0.0f, {0, 0, 0}, "Hinge/Leaf").eulerKey(1.0f, {0, 90, 0}, "Hinge/Leaf");
        // Keys without a path animate the controller's own object, here the door's root.
        clip.scaleKey(0.0f, {1, 1, 1}).scaleKey(1.0f, {3, 3, 3});
        auto& root = s.createObject("Door");
        auto& hinge = s.createObject("Hinge", &root);
        door = &s.createObject("Leaf", &hinge);
        anim = &root.addComponent<cb::AnimationController>();
        anim->addState("Open", clip);
        anim->defaultState = "Open";
    });
    engine.loadScene("T");
    // loadScene() only requests the switch. Applying it now fills door and anim and lets all 30
    // frames below animate, instead of losing the first to the load.
    engine.applySceneSwitch();
    for (int k = 0; k < 30; ++k) engine.frame(1.0 / 60);
    // 30 frames reach 0.5 s, half of the 90 degree turn; the scale is likewise halfway from 1 to
    // 3.
    EXPECT_NEAR(door->transform().localEulerAngles().y, 45.0f, 1e-3f);
    EXPECT_NEAR(anim->object().transform().localScale().x, 2.0f, 1e-4f);
}

}  // namespace animtest
