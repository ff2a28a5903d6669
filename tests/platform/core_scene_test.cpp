#include "support/engine_fixture.hpp"

namespace {

class Probe : public cb::Component {
    CB_CLASS(Probe)
    static inline cb::Handle<Probe> instance;
    static inline int loads = 0;
    int afterRequest = 0;
    void onCreate() override {
        instance = this;
        ++loads;
    }
    void GoOther() {
        engine().loadScene("Other");
        ++afterRequest;  // the load waits for the frame's end, so this still runs
    }
};
CB_REGISTER(Probe, cb::Component) { t.op("GoOther", &Probe::GoOther); }

// Destroys its own object as soon as it is created, as a duplicate singleton does.
class SelfDestroyer : public cb::Component {
    CB_CLASS(SelfDestroyer)
    static inline int firstFrames = 0;
    static inline int destroyed = 0;
    void onCreate() override { engine().destroy(object()); }
    void onFirstFrame() override { ++firstFrames; }
    void onDestroy() override { ++destroyed; }
};
CB_REGISTER(SelfDestroyer, cb::Component) {}

// A small family for the type look-ups: a subclass with a table of its own, one without.
class Rover : public cb::Component {
    CB_CLASS(Rover)
};
CB_REGISTER(Rover, cb::Component) {}
class Buggy : public Rover {
    CB_CLASS(Buggy)
};
CB_REGISTER(Buggy, Rover) {}
class Trolley : public Rover {};  // reports Rover's table

struct Scenes : cbtest::EngineFixture {
    Scenes() {
        Probe::loads = 0;
        engine.addScene("Other", [](cb::Scene& s) { s.createObject("other root"); });
        start([](cb::Scene& s) { s.createObject("probe").addComponent<Probe>(); }, "Main");
    }
};

TEST_F(Scenes, ADirectLoadTakesEffectAfterTheFrame) {
    Probe::instance->GoOther();
    EXPECT_EQ(Probe::instance->afterRequest, 1);
    EXPECT_EQ(engine.activeSceneName(), "Main");
    cb::Handle<Probe> old = Probe::instance;
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Other");
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    // The static survives, and reads empty now that its object is gone.
    EXPECT_FALSE(Probe::instance);
    EXPECT_FALSE(old);
}

TEST_F(Scenes, ObjectsDestroyedWhileTheSceneComesToLifeNeverReachAFrame) {
    engine.addScene("Duplicate", [](cb::Scene& s) { s.createObject("copy").addComponent<SelfDestroyer>(); });
    SelfDestroyer::firstFrames = SelfDestroyer::destroyed = 0;
    engine.loadScene("Duplicate");
    frames(1);
    EXPECT_EQ(SelfDestroyer::destroyed, 1);
    EXPECT_EQ(engine.activeScene()->find("copy"), nullptr);
    frames(2);
    EXPECT_EQ(SelfDestroyer::firstFrames, 0);
    // The same for one made mid-run: marked before its first frame, it never starts.
    engine.activeScene()->createObject("late copy").addComponent<SelfDestroyer>();
    frames(1);
    EXPECT_EQ(SelfDestroyer::destroyed, 2);
    EXPECT_EQ(SelfDestroyer::firstFrames, 0);
}

TEST_F(Scenes, TimeScaleSurvivesALoad) {
    engine.setTimeScale(0);
    engine.loadScene("Other");
    frames(1);
    EXPECT_EQ(engine.timeScale(), 0.0);
}

TEST_F(Scenes, UnknownScenesAreErrorsAndTheSceneStays) {
    engine.loadScene("Nowhere");
    engine.loadScene(7);
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Main");
    EXPECT_TRUE(loggedPart("cannot load scene \"Nowhere\""));
    EXPECT_TRUE(loggedPart("cannot load scene 7"));
}

TEST_F(Scenes, ABackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    auto load = engine.loadSceneInBackground("Other");
    ASSERT_TRUE(load);
    load->allowActivation = false;
    frames(20);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(engine.activeSceneName(), "Main");
    load->allowActivation = true;
    frames(1);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(engine.activeSceneName(), "Other");
}

TEST_F(Scenes, ReloadingASceneBuildsItAfresh) {
    engine.loadScene("Main");
    frames(1);
    EXPECT_EQ(Probe::loads, 2);
    EXPECT_TRUE(Probe::instance);
}

TEST_F(Scenes, FindByPathAndTypeLookUp) {
    auto& s = *engine.activeScene();
    auto& a = s.createObject("a");
    auto& b = s.createObject("b", &a);
    b.addComponent<Probe>();
    EXPECT_EQ(s.find("a/b"), &b);
    EXPECT_EQ(s.find("a/c"), nullptr);
    EXPECT_EQ(a.componentInDescendants<Probe>(), b.getComponent<Probe>());
    EXPECT_EQ(engine.findComponents(Probe::staticType()).size(), 2u);
    EXPECT_EQ(engine.findComponent<Probe>()->object().name(), "probe");
}

// The class tables answer for classes with a table of their own; a class without one is looked
// for as the language sees it, so neither kind takes the other's place.
TEST_F(Scenes, TypeLookUpsFindTheFirstOfTheClassOrItsSubclasses) {
    auto& o = engine.activeScene()->createObject("yard");
    auto& probe = o.addComponent<Probe>();
    auto& buggy = o.addComponent<Buggy>();
    auto& trolley = o.addComponent<Trolley>();
    EXPECT_EQ(o.getComponent<Probe>(), &probe);
    EXPECT_EQ(o.getComponent<Rover>(), &buggy);
    EXPECT_EQ(o.getComponent<Buggy>(), &buggy);
    EXPECT_EQ(o.getComponent<Trolley>(), &trolley);
    EXPECT_EQ(o.getComponent<cb::Component>(), &probe);
    EXPECT_EQ(engine.activeScene()->createObject("empty").getComponent<Rover>(), nullptr);
    std::vector<Rover*> rovers;
    o.componentsInDescendants(rovers);
    EXPECT_EQ(rovers, (std::vector<Rover*>{&buggy, &trolley}));
    std::vector<Trolley*> trolleys;
    o.componentsInDescendants(trolleys);
    EXPECT_EQ(trolleys, (std::vector<Trolley*>{&trolley}));
}

TEST_F(Scenes, ObjectsKeptAcrossLoadsSurvive) {
    auto& keeper = engine.activeScene()->createObject("keeper");
    cb::Handle<cb::SceneObject> h(keeper);
    engine.keepAcrossLoads(keeper);
    engine.loadScene("Other");
    frames(1);
    EXPECT_TRUE(h);
    EXPECT_TRUE(h->activeInHierarchy());
}

}  // namespace
