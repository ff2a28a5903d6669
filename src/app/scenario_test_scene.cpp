/*
 * Builds a small scene for scripts to act on and defines the probe component that records what
 * happens in it. The probe's hooks count frames, presses and contacts, some also writing log
 * lines, and the registration tables expose its fields and operations under string names. The
 * scene's buttons are bound to Bump by such a name, so renaming it in the table means changing the
 * bind calls too. RunnerStatics keeps one counter for the whole program, which building the scene
 * does not reset.
 */
#include "app/scenario_test_scene.hpp"

#include <stdexcept>

#include "platform/sdk/ad_mediation.hpp"
#include "platform/sdk/analytics.hpp"
#include "platform/system/application.hpp"
#include "platform/system/static_class.hpp"
#include "platform/ui/ui.hpp"

namespace cb::app {

int RunnerStatics::counter = 0;

void RunnerProbe::Say(std::string text) { log::infof("probe says {}", text); }

// The service lookup sits inside the try as well, so a standard exception from either step ends as
// an error line in the log and the operation returns normally.
void RunnerProbe::Track(std::string event) {
    try {
        engine().service<AnalyticsSdk>().logEvent(event);
    } catch (const std::exception& e) {
        log::errorf("probe: analytics failed: {}", e.what());
    }
}

void RunnerProbe::Banner(int placement) {
    try {
        auto& ads = engine().service<AdMediationSdk>();
        // The hide comes first, so if showBanner throws, the earlier hide has already been
        // requested.
        ads.hideBanner();
        ads.showBanner(placement);
    } catch (const std::exception& e) {
        log::errorf("probe: ads failed: {}", e.what());
    }
}

// Unlike Track and Banner this has no guard: an exception passes on to whoever invoked the
// operation.
void RunnerProbe::OpenLink(std::string url) { engine().service<Application>().openLink(url); }

void RunnerProbe::Fault() { throw std::runtime_error("probe fault"); }

void RunnerProbe::onFirstFrame() { log::infof("probe {} first frame", label); }

void RunnerProbe::onFrame() {
    ++frames;
    // Sums the clock's scaled step, so elapsed follows that clock and need not equal frames times
    // a fixed duration.
    elapsed += clock().scaledDelta;
}

// contacts is the number currently open, not a total: two enters and one exit leave 1. lastOther
// is written as tag/name, such as Player/Probe, and keeps its value after the exit.
void RunnerProbe::onTriggerBegin(const Contact& c) {
    ++contacts;
    lastOther = c.otherObject().tag() + "/" + c.otherObject().name();
    log::infof("probe {} enter {}", label, lastOther);
}

void RunnerProbe::onTriggerEnd(const Contact& c) {
    --contacts;
    log::infof("probe {} exit {}/{}", label, c.otherObject().tag(), c.otherObject().name());
}

void RunnerProbe::onPointerPress(const PointerEvent&) { ++presses; }
void RunnerProbe::onPointerRelease(const PointerEvent&) { ++releases; }

CB_REGISTER(RunnerProbe, Component) {
    t.field("flag", &RunnerProbe::flag);
    t.field("count", &RunnerProbe::count);
    t.field("speed", &RunnerProbe::speed);
    t.field("precise", &RunnerProbe::precise);
    t.field("label", &RunnerProbe::label);
    t.field("offset", &RunnerProbe::offset);
    t.field("aim", &RunnerProbe::aim);
    t.field("target", &RunnerProbe::target);
    t.field("position", &RunnerProbe::position);
    t.field("peer", &RunnerProbe::peer);
    t.field("scores", &RunnerProbe::scores);
    t.field("items", &RunnerProbe::items);
    // EnumNames in the header lists the names in the order of the enumerators; a new ProbeMode
    // value needs its name added there at the same position.
    t.field("mode", &RunnerProbe::mode);
    t.field("frames", &RunnerProbe::frames);
    t.field("elapsed", &RunnerProbe::elapsed);
    t.field("presses", &RunnerProbe::presses);
    t.field("releases", &RunnerProbe::releases);
    t.field("contacts", &RunnerProbe::contacts);
    t.field("lastOther", &RunnerProbe::lastOther);
    t.op("Bump", &RunnerProbe::Bump);
    t.op("Add", &RunnerProbe::Add);
    t.op("SetSpeed", &RunnerProbe::SetSpeed);
    t.op("Say", &RunnerProbe::Say);
    t.op("Track", &RunnerProbe::Track);
    t.op("Banner", &RunnerProbe::Banner);
    t.op("OpenLink", &RunnerProbe::OpenLink);
    t.op("Fault", &RunnerProbe::Fault);
}

CB_REGISTER(RunnerStatics, Entity) {
    // The counter is static, so both accessors ignore the instance they are given, and a write
    // through one object shows in all others.
    t.property("counter", [](const RunnerStatics&) { return RunnerStatics::counter; },
               [](RunnerStatics&, int v) { RunnerStatics::counter = v; });
    t.op("Increment", &RunnerStatics::Increment);
}
// Nothing reads this reference; it exists so that its initialiser runs at start-up. Initialisers
// within one source file run from top to bottom, hence its place below the registration.
[[maybe_unused]] static auto& runnerStaticsStandIn = staticClassStandIn<RunnerStatics>();

// Probe (tag Player) with a Marker child; Other points back at Probe; a canvas with two buttons
// (one locked), a gauge image, a label and a slider; Hidden starts inactive.
void buildRunnerTestScene(Scene& scene) {
    SceneObject& probeObject = scene.createObject("Probe");
    probeObject.setTag("Player");
    probeObject.transform().setPosition({1.0f, 0.0f, 0.0f});
    auto& probe = probeObject.addComponent<RunnerProbe>();
    SceneObject& marker = scene.createObject("Marker", &probeObject);
    // A local position: with Probe at x = 1, unrotated and unscaled, Marker stands at x = 6 in the
    // world.
    marker.transform().setLocalPosition({5.0f, 0.0f, 0.0f});
    probe.position = Handle<Transform>(&marker.transform());

    SceneObject& otherObject = scene.createObject("Other");
    auto& other = otherObject.addComponent<RunnerProbe>();
    other.label = "other";
    other.peer = Handle<RunnerProbe>(&probe);
    other.target = Handle<SceneObject>(&probeObject);
    // Set only now because Other has to exist first; the two probes then target each other's
    // objects.
    probe.target = Handle<SceneObject>(&otherObject);

    SceneObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject& play = scene.createObject("Play Button", &canvas);
    play.addComponent<Image>();
    play.addComponent<Button>().bind(probe, "Bump");
    SceneObject& locked = scene.createObject("Locked", &canvas);
    auto& lockedButton = locked.addComponent<Button>();
    // Bound to the same operation as Play Button, so the probe's count shows a call from either
    // one.
    lockedButton.bind(probe, "Bump");
    lockedButton.setInteractable(false);
    SceneObject& gauge = scene.createObject("Gauge", &canvas);
    auto& image = gauge.addComponent<Image>();
    image.fillMethod = ImageFill::Horizontal;
    image.setFillAmount(0.5f);
    SceneObject& title = scene.createObject("Title", &canvas);
    title.addComponent<Text>().setText("<size=40>Cellblock</size>");
    SceneObject& volume = scene.createObject("Volume", &canvas);
    auto& slider = volume.addComponent<Slider>();
    // The range goes first so that 5 lies inside it when set. The listener is added last, so no
    // step of this set-up can log a volume line.
    slider.setRange(0.0f, 10.0f);
    slider.setValueSilently(5.0f);
    slider.addListener([](float v) { log::infof("volume {}", v); });
    // Order matters to scripts that use an index: items[0] is Play Button and items[1] is Locked.
    probe.items = {Handle<SceneObject>(&play), Handle<SceneObject>(&locked)};

    SceneObject& hidden = scene.createObject("Hidden");
    // Deactivated before the probe is added, so that component is never on an active object during
    // the build.
    hidden.setActive(false);
    hidden.addComponent<RunnerProbe>().label = "hidden";
}

void addRunnerTestScene(Engine& engine) {
    // The name check makes a second call harmless: the scene is added once. The builder is passed
    // as a function and does not run here.
    if (engine.sceneIndex("RunnerTest") < 0) engine.addScene("RunnerTest", buildRunnerTestScene);
}

}  // namespace cb::app
