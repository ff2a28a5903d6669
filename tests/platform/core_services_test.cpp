// Engine services come only from the run's installer: a component never makes one it misses.
#include <functional>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/minimap_radar.hpp"
#include "platform/packages/tween.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "support/engine_fixture.hpp"

namespace servicestest {

// Starts a slide as it comes to life, as the menu's panel tweens do.
class SlidingProbe : public cb::Component {
    CB_CLASS(SlidingProbe)
    void onActivate() override { cb::tween::moveTo(object(), {{"y", 5.0f}}); }
};
CB_REGISTER(SlidingProbe, cb::Component) {}

// One row of the table: add puts the component on an object, and both names must match the error
// line to the letter. The component's name also ends the test's name, so it has to be unique and
// use only characters GoogleTest accepts there.
struct MissingCase {
    const char* component;
    const char* service;
    std::function<void(cb::SceneObject&)> add;
};

// Not built on EngineFixture, whose engine comes with services; the test makes its own engine and
// borrows the fixture's static helpers.
class MissingService : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingService, IsAnErrorLineAtTheHookAndTheFrameGoesOn) {
    cb::Logger::instance().setEcho(false);
    // The logger is one shared instance, so lines captured by earlier tests are dropped before
    // this one searches it.
    cb::Logger::instance().clearCapture();
    cb::Engine bare;  // no installer ran
    bare.addScene("Bare", [](cb::Scene& s) { GetParam().add(s.createObject("Thing")); });
    bare.loadScene(0);
    bare.applySceneSwitch();
    bare.frame(cbtest::EngineFixture::kDt);
    bare.frame(cbtest::EngineFixture::kDt);
    // For the first row this reads: onActivate of BoxCollider on 'Thing' failed: missing engine
    // service: cb::PhysicsWorld.
    const std::string want = std::string("onActivate of ") + GetParam().component + " on 'Thing' failed: missing engine service: " +
                             GetParam().service;
    EXPECT_TRUE(cbtest::EngineFixture::logged(want)) << want;
    // Both frames counted, so the failed hook neither threw out of the engine nor stopped its
    // loop.
    EXPECT_EQ(bare.clock().frameCount, 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Components, MissingService,
    ::testing::Values(MissingCase{"BoxCollider", "cb::PhysicsWorld", [](cb::SceneObject& o) { o.addComponent<cb::BoxCollider>(); }},
                      MissingCase{"RigidBody", "cb::PhysicsWorld", [](cb::SceneObject& o) { o.addComponent<cb::RigidBody>(); }},
                      MissingCase{"RadarMarker", "cb::RadarMarkers", [](cb::SceneObject& o) { o.addComponent<cb::RadarMarker>(); }},
                      MissingCase{"SlidingProbe", "cb::Tweens", [](cb::SceneObject& o) { o.addComponent<SlidingProbe>(); }},
                      MissingCase{"AudioSource", "cb::AudioOutput",
                                  [](cb::SceneObject& o) {
                                      // A clip and playOnActivate give the source something to
                                      // play as it activates, so that its hook asks for the
                                      // output.
                                      auto& a = o.addComponent<cb::AudioSource>();
                                      a.clip = &o.scene().createAsset<cb::AudioClip>("hum", 1.0);
                                      a.playOnActivate = true;
                                  }}),
    [](const auto& info) { return std::string(info.param.component); });

struct Installed : cbtest::EngineFixture {};

TEST_F(Installed, ASecondServiceOfATypeIsRefused) {
    // One attempt goes through the installer, the other straight to addService; both must throw
    // rather than replace what is there.
    EXPECT_THROW(cb::PhysicsWorld::install(engine), std::logic_error);
    EXPECT_THROW(engine.addService(std::make_unique<cb::RadarMarkers>()), std::logic_error);
    // The installed ones still serve.
    cb::SceneObject* thing = nullptr;
    // The scene is built after the refusals, so the counts of 1 below come from services that
    // outlived them.
    start([&](cb::Scene& s) {
        thing = &s.createObject("Thing");
        thing->addComponent<cb::BoxCollider>();
        thing->addComponent<cb::RadarMarker>();
    });
    frames(1);
    EXPECT_EQ(engine.service<cb::PhysicsWorld>().colliderCount(), 1u);
    EXPECT_EQ(engine.service<cb::RadarMarkers>().markers.size(), 1u);
    EXPECT_TRUE(errorTexts().empty());
}

}  // namespace servicestest
