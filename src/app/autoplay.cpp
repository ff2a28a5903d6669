#include "app/autoplay.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "app/game.hpp"
#include "app/frame_times.hpp"
#include "app/hand_controls.hpp"
#include "app/headless_session.hpp"
#include "app/process_stats.hpp"
#include "app/replay.hpp"
#include "app/scenario_path.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/pointer_input.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/system/file_request.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "scenes/level_table.hpp"

namespace cb::app {

namespace {

using scenes::LevelFacts;
using Vehicle = scenes::LevelVehicle;
constexpr int kLevelCount = 10;
using scenario::Node;

constexpr double kPi = 3.14159265358979323846;

// ---- The run's determinism hash: FNV-1a over bytes ----
struct Hash {
    std::uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
    }
    void f(float v) {
        if (v == 0.0f) v = 0.0f;  // -0 and +0 are one pose
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        bytes(&u, 4);
    }
    void i(std::int64_t v) { bytes(&v, sizeof v); }
};

// Every body's pose (creation order) and the progress keys.
void hashState(Hash& hash, Engine& engine) {
    engine.forEachObject([&](SceneObject& o) {
        if (o.markedForDestroy() || !o.getComponent<RigidBody>()) return;
        const glm::vec3 p = o.transform().position();
        const glm::quat q = o.transform().rotation();
        for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) hash.f(v);
    });
    Prefs& prefs = engine.prefs();
    for (std::string_view key : {progress::kCurrentLevel, progress::kCurrentModeSelection, progress::kLevelLock,
                                 progress::kModeSelection, progress::kFromGameplay})
        hash.i(prefs.getInt(key));
}

std::string levelRow(const LevelResult& r) {
    char line[160];
    std::snprintf(line, sizeof line, "level %2d  mode %d  %-5s  %8.2f s  %7llu frames", r.level, r.mode,
                  r.outcome.c_str(), r.gameSeconds, static_cast<unsigned long long>(r.frames));
    return line;
}

double wrapAngle(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// What the bot reads and touches, by name: fields through the same paths a scenario uses, and
// buttons as a player sees them, by their label objects' names.
class World {
public:
    explicit World(Engine& e) : engine_(e) {}
    Engine& engine() const { return engine_; }

    std::optional<Value> read(const std::string& text) {
        Node n;
        if (!resolve(text, n)) return std::nullopt;
        if (n.kind == Node::Kind::Value) return n.value;
        return n.asValue();
    }
    SceneObject* object(const std::string& text) {
        Node n;
        return resolve(text, n) ? n.owningObject() : nullptr;
    }
    bool write(const std::string& text, const Value& v) {
        Node n;
        if (!resolve(text, n) || !n.write) return false;
        return n.write(v).empty();
    }
    float number(const std::string& text, float otherwise = 0.0f) {
        auto v = read(text);
        return v && (v->isNumber() || v->kind == ValueKind::Bool) ? static_cast<float>(v->number()) : otherwise;
    }
    bool flag(const std::string& text) {
        auto v = read(text);
        return v && v->kind == ValueKind::Bool && v->b;
    }
    std::optional<glm::vec3> vec(const std::string& text) {
        auto v = read(text);
        if (!v || v->kind != ValueKind::Vec3) return std::nullopt;
        return v->v;
    }
    // The first live object of that name shown in the hierarchy.
    SceneObject* shown(const std::string& name) const {
        SceneObject* found = nullptr;
        engine_.forEachObject([&](SceneObject& o) {
            if (!found && !o.markedForDestroy() && o.activeInHierarchy() && o.name() == name) found = &o;
        });
        return found;
    }
    // Clicks the button as a finger would; false when it is not there to press.
    bool click(const std::string& name) {
        SceneObject* o = shown(name);
        if (!o) return false;
        const Button* b = o->getComponent<Button>();
        if (!b || !b->interactable()) return false;
        pointer(Engine::PointerKind::Click, *o);
        return true;
    }

    // Every input the bot gives passes here: kept for a replay when recording, and held back when
    // a replay gives the inputs instead (the bot then only watches, for its rows and hash).
    void pointer(Engine::PointerKind kind, SceneObject& o, PointerEvent e = {}) {
        if (writer) writer->pointer(frame, kindOf(kind), o.name(), e.x, e.y);
        if (!replaying) engine_.queuePointer(kind, o, e);
    }
    void control(const std::string& path, float v) {
        if (replaying) return;
        if (write(path, Value::ofFloat(v)) && writer) writer->control(frame, path, v);
    }
    static ReplayInput::Kind kindOf(Engine::PointerKind k) {
        switch (k) {
        case Engine::PointerKind::Press: return ReplayInput::Kind::Press;
        case Engine::PointerKind::Release: return ReplayInput::Kind::Release;
        default: return ReplayInput::Kind::Click;
        }
    }
    // The object a replay's pointer names: the shown one, else (to let go of) any live one.
    SceneObject* named(const std::string& name, bool anyLive) const {
        if (SceneObject* o = shown(name)) return o;
        SceneObject* found = nullptr;
        if (anyLive)
            engine_.forEachObject([&](SceneObject& o) {
                if (!found && !o.markedForDestroy() && o.name() == name) found = &o;
            });
        return found;
    }

    ReplayWriter* writer = nullptr;
    bool replaying = false;
    std::uint64_t frame = 0;

private:
    // Paths parse once; each class's first component is found once and kept while it lives, so
    // a frame's reads cost no search of the scene.
    bool resolve(const std::string& text, Node& out) {
        auto it = paths_.find(text);
        if (it == paths_.end()) {
            std::string error;
            auto p = scenario::parsePath(text, error);
            if (!p) return false;
            it = paths_.emplace(text, *p).first;
        }
        const scenario::Path& path = it->second;
        try {
            if (path.fromObject || path.k != 0) return scenario::resolve(engine_, path, out).empty();
            Handle<Component>& root = roots_[path.root];
            if (!root.get()) {
                const TypeInfo* type = TypeInfo::byName(path.root);
                if (!type || !type->isA(Component::staticType())) return scenario::resolve(engine_, path, out).empty();
                auto all = engine_.findComponents(*type);
                if (all.empty()) return false;
                root = *std::min_element(all.begin(), all.end(), [](const Component* a, const Component* b) {
                    return a->creationSeq() < b->creationSeq();
                });
            }
            return scenario::resolveFrom(*root.get(), path, out).empty();
        } catch (const std::exception&) {
            return false;
        }
    }
    Engine& engine_;
    std::map<std::string, scenario::Path> paths_;
    std::map<std::string, Handle<Component>> roots_;
};

// ---- Driving ----

struct Pose {
    glm::vec3 at{0.0f};
    double heading = 0.0;  // radians, 0 along +Z, growing towards +X
};

// Follows the level's route points, then the guide arrow's target.
class Pilot {
public:
    Pilot(World& w, const LevelFacts& facts) : w_(w), facts_(facts) {}

    // One frame of control.
    void drive() {
        if (facts_.vehicle == Vehicle::Helicopter) return fly();
        const std::string car = carPath() + ".CarController";
        auto at = w_.vec(carPath() + ".position");
        auto euler = w_.vec(carPath() + ".eulerAngles");
        if (!at || !euler) return;
        const Pose pose{*at, static_cast<double>(euler->y) * kPi / 180.0};
        remember(pose.at);
        const double speed = w_.number(car + ".forwardSpeed");  // the speedometer, not a frame's step
        const glm::vec3 aim = next(pose.at, 7.0f);

        const double dx = aim.x - pose.at.x, dz = aim.z - pose.at.z;
        const double distance = std::sqrt(dx * dx + dz * dz);
        const double alpha = wrapAngle(std::atan2(dx, dz) - pose.heading);
        // Pure pursuit: the arc through the aim point, as a share of the full steering lock.
        const double wheelBase = facts_.vehicle == Vehicle::Truck ? 4.0 : 2.6;
        const double look = std::clamp(distance, 4.0, 10.0);  // a near aim point turns hard
        const double lock = facts_.vehicle == Vehicle::Truck ? 25.0 : 30.0;
        const double delta = std::atan(2.0 * wheelBase * std::sin(alpha) / look);
        float steer = static_cast<float>(std::clamp(delta / (lock * kPi / 180.0), -1.0, 1.0));

        // Slow for what comes: the bend at the aim point, a sharp heading error now, the goal.
        double wanted = facts_.vehicle == Vehicle::Truck ? 16.0 : 20.0;
        if (facts_.vehicle == Vehicle::Submarine) wanted = 6.0;
        const double bend = bendAfterAim();
        if (bend > 0.5 && distance < 30.0) wanted = std::min(wanted, 7.0 + distance * 0.3);
        if (std::abs(alpha) > 0.6) wanted = std::min(wanted, 6.0);
        const bool last = index_ >= route().size();
        if (last && distance < 25.0) wanted = std::min(wanted, std::max(0.0, distance * 0.3 - 1.0));

        float throttle = 0.0f, brake = 0.0f;
        if (speed < wanted - 0.5) throttle = 1.0f;
        else if (speed > wanted + 1.5) brake = 1.0f;
        if (goalGaugeFilling()) {
            // In the goal: the brake pedal while the car rolls on, as a thumb would; let go once
            // it stands, or the pedal would reverse it out of the zone.
            SceneObject* pedal = w_.object("DriveButtons.brake");
            const bool rolling = speed > 0.5;
            if (pedal && engine_ && rolling != brakeHeld_) {
                w_.pointer(rolling ? Engine::PointerKind::Press : Engine::PointerKind::Release, *pedal);
                brakeHeld_ = rolling;
            }
            if (brakeHeld_) return;
            steer = 0.0f;
            throttle = 0.0f;
            brake = 1.0f;
        }
        w_.control(car + ".steer", steer);
        w_.control(car + ".throttle", throttle);
        w_.control(car + ".brake", brake);
    }

    // Lets go of everything a level left held.
    void letGo() {
        if (facts_.vehicle != Vehicle::Helicopter) {
            if (brakeHeld_)
                if (SceneObject* pedal = w_.object("DriveButtons.brake")) w_.pointer(Engine::PointerKind::Release, *pedal);
            brakeHeld_ = false;
            const std::string car = carPath() + ".CarController";
            w_.control(car + ".steer", 0.0f);
            w_.control(car + ".throttle", 0.0f);
            w_.control(car + ".brake", 1.0f);
            return;
        }
        if (leverHeld_)
            if (SceneObject* lever = w_.object("HelicopterController.upSlider")) w_.pointer(Engine::PointerKind::Release, *lever);
        if (stickHeld_)
            if (SceneObject* stick = w_.object("HelicopterController.joy")) w_.pointer(Engine::PointerKind::Release, *stick);
        leverHeld_ = stickHeld_ = false;
    }

    void setEngine(Engine& e) { engine_ = &e; }

private:
    std::string carPath() const {
        switch (facts_.vehicle) {
        case Vehicle::Truck: return "GameManager_KW3.truck";
        case Vehicle::Submarine: return "GameManager_KW3.submarinChild";
        default: return "GameManager_KW3.jeep";
        }
    }

    // The goal gauge on screen has started to fill.
    bool goalGaugeFilling() {
        switch (facts_.vehicle) {
        case Vehicle::Jeep: return w_.number("Controller_KW3.checkSuccess.fill") > 0.0f;
        case Vehicle::Truck: return w_.number("truckController.checkSuccess.fill") > 0.0f;
        default: return false;
        }
    }

    // The route with the guide arrow's target last.
    const std::vector<glm::vec3>& route() const { return facts_.route; }
    glm::vec3 target() {
        const int k = static_cast<int>(w_.number("GameManager_KW3.changeTarget"));
        if (auto t = w_.vec("GameManager_KW3.Target[" + std::to_string(k) + "].position")) return *t;
        return scenes::kGuideTargets[static_cast<std::size_t>(facts_.guideTarget)].place;
    }
    glm::vec3 point(std::size_t k) { return k < route().size() ? route()[k] : target(); }

    // The point to head for: a route point counts as passed within `reach`, or once the car is
    // beyond it as seen from the point before.
    glm::vec3 next(glm::vec3 at, float reach) {
        while (index_ < route().size()) {
            const glm::vec3 a = index_ == 0 ? start_ : point(index_ - 1), p = point(index_);
            const float dx = p.x - at.x, dz = p.z - at.z;
            const float along = (at.x - p.x) * (p.x - a.x) + (at.z - p.z) * (p.z - a.z);
            if (dx * dx + dz * dz < reach * reach || along > 0.0f) ++index_;
            else break;
        }
        return point(index_);
    }
    // How sharply the way turns at the point now aimed for, in radians.
    double bendAfterAim() {
        if (index_ >= route().size()) return 0.0;
        const glm::vec3 a = index_ == 0 ? start_ : point(index_ - 1), b = point(index_), c = point(index_ + 1);
        const double h1 = std::atan2(b.x - a.x, b.z - a.z), h2 = std::atan2(c.x - b.x, c.z - b.z);
        return std::abs(wrapAngle(h2 - h1));
    }
    void remember(glm::vec3 at) {
        if (!seen_) start_ = at;
        seen_ = true;
    }

    // ---- The helicopter: lever for height, stick for heading and forward flight ----
    void fly() {
        auto at = w_.vec("GameManager_KW3.plane.position");
        auto euler = w_.vec("GameManager_KW3.plane.eulerAngles");
        if (!at || !euler || !engine_) return;
        const double heading = static_cast<double>(euler->y) * kPi / 180.0;
        const double climb = w_.vec("GameManager_KW3.plane.RigidBody.velocity").value_or(glm::vec3(0.0f)).y;
        const glm::vec3 goal = target();
        const double height = std::max(static_cast<double>(facts_.cruiseHeight), static_cast<double>(goal.y));

        // The lift fades with height, so an engine force holds one height: aim for it, and
        // correct by how far off and how fast the height moves.
        const double effective = std::max(1.0f, w_.number("HelicopterController.EffectiveHeight", 100.0f));
        const double hold = 9.81 / std::max(0.2, 1.0 - height / effective);
        const double wantedForce = hold + 0.25 * (height - at->y) - 0.8 * climb;
        const double force = w_.number("HelicopterController.EngineForce");
        float lever = 0.5f;
        if (force < wantedForce - 0.1) lever = 1.0f;
        else if (force > wantedForce + 0.2) lever = 0.0f;
        SceneObject* leverObject = w_.object("HelicopterController.upSlider");
        if (leverObject && !leverHeld_) {
            w_.pointer(Engine::PointerKind::Press, *leverObject);
            leverHeld_ = true;
        }
        w_.control("HelicopterController.upSlider.value", lever);

        const double dx = goal.x - at->x, dz = goal.z - at->z;
        const double distance = std::sqrt(dx * dx + dz * dz);
        const double alpha = wrapAngle(std::atan2(dx, dz) - heading);
        int h = 0, v = 0;
        if (at->y > 3.0) {
            if (alpha > 0.12) h = 60;
            else if (alpha < -0.12) h = -60;
        }
        if (at->y > height - 8.0 && std::abs(alpha) < 0.6 && distance > 12.0) v = 60;
        stick(h, v);
    }

    // The stick pressed off its centre by (h, v) canvas pixels; let go at (0, 0).
    void stick(int h, int v) {
        if (h == stickH_ && v == stickV_ && (stickHeld_ || (h == 0 && v == 0))) return;
        SceneObject* o = w_.object("HelicopterController.joy");
        if (!o) return;
        if (stickHeld_) w_.pointer(Engine::PointerKind::Release, *o);
        stickHeld_ = false;
        if (h != 0 || v != 0) {
            glm::vec2 centre{0.0f};
            if (auto* rect = o->getComponent<RectTransform>()) centre = rect->canvasRect().center();
            PointerEvent e;
            e.x = centre.x + static_cast<float>(h);
            e.y = centre.y + static_cast<float>(v);
            w_.pointer(Engine::PointerKind::Press, *o, e);
            stickHeld_ = true;
        }
        stickH_ = h;
        stickV_ = v;
    }

    World& w_;
    const LevelFacts& facts_;
    Engine* engine_ = nullptr;
    std::size_t index_ = 0;
    bool seen_ = false;
    glm::vec3 start_{0.0f};
    bool leverHeld_ = false, stickHeld_ = false, brakeHeld_ = false;
    int stickH_ = 0, stickV_ = 0;
};

// ---- The run ----

class Bot {
public:
    Bot(Engine& e, std::optional<int> only, double dt, std::ostream& out, const Session& session, int cycles)
        : engine_(e), world_(e), only_(only), dt_(dt), out_(out), cycles_(cycles), replay_(session.replay),
          frameTimes_(session.frameTimes), probe_(session.probe) {
        world_.writer = session.record;
        world_.replaying = replay_ != nullptr;
        if (replay_) inputs_.emplace(*replay_);
    }

    AutoplayReport run() {
        report_.asked = cycles_ > 0 ? cycles_ : only_ ? 1 : kLevelCount;
        level_ = only_.value_or(1);
        if (only_) {
            progress::chooseLevel(engine_.prefs(), *only_);
            engine_.loadScene("GamePlay");
        } else {
            engine_.loadScene(0);
        }
        engine_.applySceneSwitch();
        // Ten levels of a few minutes each, with the menus between: far more than any run needs.
        const int rounds = (report_.asked + kLevelCount - 1) / kLevelCount;
        const std::uint64_t limit = static_cast<std::uint64_t>(std::ceil(3600.0 * 3.0 * rounds / dt_));
        while (!done_ && !engine_.quitRequested() && frames_ < limit && (!replay_ || frames_ < replay_->end)) {
            world_.frame = frames_;
            if (world_.writer) world_.writer->dt(frames_, dt_);
            act();
            if (replay_ && !feed()) break;
            if (probe_) probe_->frameBegins();
            const auto began = FrameTimeLog::Clock::now();
            engine_.frame(dt_);
            FileRequest::settleAll();
            // Only reported, never acted on: the run stays free of the wall clock.
            const double seconds = std::chrono::duration<double>(FrameTimeLog::Clock::now() - began).count();
            if (probe_) probe_->frameEnded();
            if (frameTimes_) frameTimes_->add(seconds * 1000.0);
            if (world_.writer) world_.writer->flush();  // a run that dies keeps what it recorded
            cycleSeconds_ += seconds;
            ++cycleFrames_;
            ++frames_;
        }
        if (!done_ && inLevel_ && report_.error.empty()) endLevel("stuck");
        if (world_.writer) world_.writer->finish(frames_);
        report_.hash = hash_.h;
        report_.runFrames = frames_;
        return std::move(report_);
    }

private:
    // This frame's inputs from the replay, through the paths the bot's own take.
    bool feed() {
        while (const ReplayInput* next = inputs_->next(frames_)) {
            const ReplayInput& in = *next;
            const std::string at = "frame " + std::to_string(in.frame) + ": ";
            switch (in.kind) {
            case ReplayInput::Kind::Dt: dt_ = in.value; break;
            case ReplayInput::Kind::Control:
                if (!world_.write(in.target, Value::ofFloat(static_cast<float>(in.value))))
                    return fail(at + "no " + in.target + " to set");
                break;
            default: {
                const bool release = in.kind == ReplayInput::Kind::Release;
                SceneObject* o = world_.named(in.target, release);
                if (!o) return fail(at + "no " + quotedWord(in.target) + " on screen");
                PointerEvent e;
                e.x = in.x;
                e.y = in.y;
                const auto kind = in.kind == ReplayInput::Kind::Click ? Engine::PointerKind::Click
                                  : release                           ? Engine::PointerKind::Release
                                                                      : Engine::PointerKind::Press;
                engine_.queuePointer(kind, *o, e);
            }
            }
        }
        return true;
    }
    bool fail(const std::string& why) {
        report_.error = why;
        return false;
    }

    const LevelFacts& facts() const { return scenes::level(level_); }
    int mode() const { return level_ <= progress::kLastLevelOfMode1 ? 1 : 2; }

    void act() {
        const std::string scene = engine_.activeSceneName();
        if (wait_ > 0) {
            --wait_;
        } else if (scene == "Startup") {
            // A fresh data folder asks for consent first.
            if (world_.click("Tick Button") || world_.click("Consent OK Button")) wait_ = 20;
        } else if (scene == "GUI") {
            menu();
        }
        if (scene == "GamePlay") level();
    }

    void menu() {
        if (leftLevel_) {
            // Back from a level: the run goes on with the next one (round again after the last
            // when cycling), or ends once every level asked for was played.
            if (cycles_ > 0) cycleLine();
            const int played = static_cast<int>(report_.levels.size());
            if (only_ || played >= report_.asked || lastOutcome_ != "won") return finish();
            level_ = level_ % kLevelCount + 1;
            leftLevel_ = false;
        }
        const std::string n = std::to_string(level_);
        if (world_.click("Level " + n + " Button") || world_.click("Mode " + std::to_string(mode()) + " Button") ||
            world_.click("Play Button"))
            wait_ = 30;  // let the panel slide in
    }

    void level() {
        if (!inLevel_) {
            if (leftLevel_) return;  // the menu is on its way
            inLevel_ = true;
            startTime_ = engine_.clock().time;
            startFrame_ = frames_;
            started_ = handedOver_ = false;
            pilot_.emplace(world_, facts());
            pilot_->setEngine(engine_);
            levelFrames_ = 0;
        }
        ++levelFrames_;
        if (world_.flag("GameManager_KW3.successPannel.activeInHierarchy")) {
            if (pilot_) pilot_->letGo();
            endLevel("won");
            world_.click("Next Button");
            return;
        }
        if (world_.flag("GameManager_KW3.failPannel.activeInHierarchy")) {
            endLevel("lost");
            world_.click("Fail Home Button");
            return;
        }
        // The whole level may take its time limit, its story and a good margin, no more.
        if (static_cast<double>(levelFrames_) * dt_ > facts().timeLimit + 240.0) {
            endLevel("stuck");
            world_.click("Pause Button");
            done_ = true;
            return;
        }
        if (!started_) {
            if (levelFrames_ > 30 && world_.flag("GameManager_KW3.statementPannel.activeInHierarchy") &&
                world_.click("Start Button"))
                started_ = true;
            return;
        }
        if (!handedOver_) handedOver_ = controlsShown();
        if (handedOver_ && pilot_) pilot_->drive();
    }

    // The hand-over shows the vehicle's controls and starts the countdown.
    bool controlsShown() {
        if (!world_.flag("GameManager_KW3.timeCheck")) return false;
        switch (facts().vehicle) {
        case Vehicle::Helicopter: return world_.flag("GameManager_KW3.planCanvas.activeInHierarchy");
        default: return world_.flag("GameManager_KW3.drvCanvas.activeInHierarchy");
        }
    }

    void endLevel(const std::string& outcome) {
        LevelResult r;
        r.level = level_;
        r.mode = mode();
        r.outcome = outcome;
        r.gameSeconds = engine_.clock().time - startTime_;
        r.frames = frames_ - startFrame_;
        r.secondsLeft = world_.number("TimeController.timeToCompleteLevel");
        hashLevelEnd(r);
        report_.gameSeconds += r.gameSeconds;
        out_ << levelRow(r) << "\n" << std::flush;
        report_.levels.push_back(r);
        lastOutcome_ = outcome;
        inLevel_ = false;
        leftLevel_ = true;
        pilot_.reset();
        wait_ = 10;
        if (outcome != "won") {
            // A lost level stays locked for the next: the run ends here.
            if (!only_) done_ = true;
        }
        if (only_) done_ = true;
    }

    void finish() { done_ = true; }

    // One cycle is the menu, a level and the way back to the menu: memory is taken back in the
    // menu, where every level leaves the same scene behind.
    void cycleLine() {
        char line[160];
        std::snprintf(line, sizeof line, "cycle %4zu  level %2d  rss %7lld kB  heap %7lld kB  frame %.4f ms",
                      report_.levels.size(), report_.levels.empty() ? 0 : report_.levels.back().level,
                      static_cast<long long>(residentKb()), static_cast<long long>(heapInUseKb()),
                      cycleFrames_ ? 1000.0 * cycleSeconds_ / static_cast<double>(cycleFrames_) : 0.0);
        out_ << line << "\n" << std::flush;
        cycleSeconds_ = 0.0;
        cycleFrames_ = 0;
    }

    // Every body's pose and the progress keys, at the level's end.
    void hashLevelEnd(const LevelResult& r) {
        hash_.i(r.level);
        hash_.bytes(r.outcome.data(), r.outcome.size());
        hashState(hash_, engine_);
    }

    Engine& engine_;
    World world_;
    std::optional<int> only_;
    double dt_;
    std::ostream& out_;
    int cycles_ = 0;  // levels to play in a row, with a line per cycle; 0: the usual run
    double cycleSeconds_ = 0.0;
    std::uint64_t cycleFrames_ = 0;
    AutoplayReport report_;
    Hash hash_;
    int level_ = 1;
    std::uint64_t frames_ = 0, startFrame_ = 0, levelFrames_ = 0;
    double startTime_ = 0.0;
    int wait_ = 0;
    bool done_ = false, inLevel_ = false, leftLevel_ = false, started_ = false, handedOver_ = false;
    std::string lastOutcome_;
    std::optional<Pilot> pilot_;
    const Replay* replay_ = nullptr;
    FrameTimeLog* frameTimes_ = nullptr;
    FrameProbe* probe_ = nullptr;
    std::optional<ReplayInputs> inputs_;
};

// Objects a replay's pointer lines name: the press's target is the shown one under its point
// (names can repeat across panels), and later moves and the release go to what it pressed.
class PointerTargets {
public:
    explicit PointerTargets(World& w) : w_(w) {}
    SceneObject* pressed(const std::string& name, glm::vec2 at) {
        SceneObject* pick = nullptr;
        w_.engine().forEachObject([&](SceneObject& o) {
            if (o.markedForDestroy() || !o.activeInHierarchy() || o.name() != name) return;
            const auto* rect = o.getComponent<RectTransform>();
            const bool under = rect && rect->canvasRect().contains(at);
            if (!pick || (under && !pickUnder_)) {
                pick = &o;
                pickUnder_ = under;
            }
        });
        pickUnder_ = false;
        if (pick) held_[name] = Handle<SceneObject>(pick);
        return pick;
    }
    SceneObject* held(const std::string& name) {
        auto it = held_.find(name);
        if (it != held_.end() && it->second.get()) return it->second.get();
        return w_.named(name, true);
    }

private:
    World& w_;
    std::map<std::string, Handle<SceneObject>> held_;
    bool pickUnder_ = false;
};

}  // namespace

// ---- A player's run: watched for its rows and hash, live in the window or replayed ----

struct RunWatch::Impl {
    Impl(Engine& e, std::ostream& o) : engine(e), out(o) {}
    Engine& engine;
    std::ostream& out;
    AutoplayReport report;
    Hash hash;
    Handle<Component> manager;  // the level being watched; empty once its scene is gone
    bool open = false;          // it has not ended yet
    LevelResult now;
    double startTime = 0.0;
    std::uint64_t startFrame = 0;

    std::map<std::string, std::optional<scenario::Path>> paths;

    // The manager's panel shown, read through the same paths the bot and scenarios use.
    bool panel(const std::string& field) {
        Component* m = manager.get();
        if (!m) return false;
        auto [it, added] = paths.try_emplace(field);
        std::string error;
        if (added) it->second = scenario::parsePath("GameManager_KW3." + field + ".activeInHierarchy", error);
        Node n;
        if (!it->second || !scenario::resolveFrom(*m, *it->second, n).empty()) return false;
        const Value v = n.kind == Node::Kind::Value ? n.value : n.asValue();
        return v.kind == ValueKind::Bool && v.b;
    }
    void end(const char* outcome, std::uint64_t frame) {
        now.outcome = outcome;
        now.gameSeconds = engine.clock().time - startTime;
        now.frames = frame - startFrame;
        hash.i(now.level);
        hash.bytes(now.outcome.data(), now.outcome.size());
        hashState(hash, engine);
        report.gameSeconds += now.gameSeconds;
        report.levels.push_back(now);
        out << levelRow(now) << "\n" << std::flush;
        open = false;
    }
};

RunWatch::RunWatch(Engine& engine, std::ostream& out) : impl_(std::make_unique<Impl>(engine, out)) {}
RunWatch::~RunWatch() = default;

void RunWatch::afterFrame(std::uint64_t frame) {
    Impl& w = *impl_;
    const std::uint64_t done = frame + 1;
    if (w.manager.get() == nullptr) {
        // Its scene went (home, a restart, the next level) before the level ended.
        if (w.open) w.end("left", done);
        w.manager = {};
        if (w.engine.activeSceneName() != "GamePlay") return;
        const TypeInfo* type = TypeInfo::byName("GameManager_KW3");
        auto all = type ? w.engine.findComponents(*type) : std::vector<Component*>{};
        if (all.empty()) return;
        w.manager = *std::min_element(all.begin(), all.end(), [](const Component* a, const Component* b) {
            return a->creationSeq() < b->creationSeq();
        });
        w.open = true;
        w.now = LevelResult{};
        w.now.level = w.engine.prefs().getInt(progress::kCurrentLevel);
        w.now.mode = w.engine.prefs().getInt(progress::kCurrentModeSelection);
        w.startTime = w.engine.clock().time;
        w.startFrame = frame;
    }
    if (!w.open) return;
    if (w.panel("successPannel")) w.end("won", done);
    else if (w.panel("failPannel")) w.end("lost", done);
}

AutoplayReport RunWatch::finish(std::uint64_t frames) {
    Impl& w = *impl_;
    if (w.open) w.end(w.manager.get() ? "ended" : "left", frames);
    // Where the run stopped counts too, so a run that ends mid-level or on the menu has a hash
    // that says where.
    const std::string scene = w.engine.activeSceneName();
    w.hash.i(static_cast<std::int64_t>(frames));
    w.hash.bytes(scene.data(), scene.size());
    hashState(w.hash, w.engine);
    w.report.asked = static_cast<int>(w.report.levels.size());
    w.report.runFrames = frames;
    w.report.hash = w.hash.h;
    return w.report;
}

std::string playedLine(const AutoplayReport& report) {
    char line[160];
    std::snprintf(line, sizeof line, "run: %d of %d levels won, %.2f game seconds, %llu frames, hash %016llx",
                  report.won(), report.asked, report.gameSeconds, static_cast<unsigned long long>(report.runFrames),
                  static_cast<unsigned long long>(report.hash));
    return line;
}

AutoplayReport replayHandRun(Engine& engine, const Replay& replay, std::ostream& out) {
    if (replay.level) {
        progress::chooseLevel(engine.prefs(), *replay.level);
        engine.loadScene("GamePlay");
    } else {
        engine.loadScene(0);
    }
    engine.applySceneSwitch();
    World world(engine);
    PointerTargets targets(world);
    RunWatch watch(engine, out);
    HandControls hand;
    Controls held;  // what the keys hold between the frames that changed it
    double dt = replay.firstDt;
    ReplayInputs inputs(replay);
    std::string error;
    std::uint64_t frame = 0;
    for (; frame < replay.end && !engine.quitRequested() && error.empty(); ++frame) {
        Controls given = held;
        while (error.empty()) {
            const ReplayInput* next = inputs.next(frame);
            if (!next) break;
            const ReplayInput& in = *next;
            const std::string at = "frame " + std::to_string(in.frame) + ": ";
            PointerEvent e;
            e.x = in.x;
            e.y = in.y;
            switch (in.kind) {
            case ReplayInput::Kind::Dt: dt = in.value; break;
            case ReplayInput::Kind::Keys:
                given = held = in.keys;
                held.confirm = held.back = held.pause = held.rise = held.dive = held.focusLost = 0;
                break;
            case ReplayInput::Kind::Control:
                if (!world.write(in.target, Value::ofFloat(static_cast<float>(in.value)))) error = at + "no " + in.target + " to set";
                break;
            case ReplayInput::Kind::Press:
            case ReplayInput::Kind::Click:
                if (SceneObject* o = targets.pressed(in.target, {in.x, in.y}))
                    engine.queuePointer(in.kind == ReplayInput::Kind::Press ? Engine::PointerKind::Press : Engine::PointerKind::Click, *o, e);
                else
                    error = at + "no " + quotedWord(in.target) + " on screen";
                break;
            case ReplayInput::Kind::Move:
            case ReplayInput::Kind::Release:
                if (SceneObject* o = targets.held(in.target)) {
                    if (in.kind == ReplayInput::Kind::Move) movePointer(*o, e);
                    else engine.queuePointer(Engine::PointerKind::Release, *o, e);
                } else {
                    error = at + "no " + quotedWord(in.target) + " to let go of";
                }
                break;
            }
        }
        if (!error.empty()) break;
        hand.apply(engine, given);
        engine.frame(dt);
        FileRequest::settleAll();
        watch.afterFrame(frame);
    }
    AutoplayReport report = watch.finish(frame);
    report.error = error;
    return report;
}

int AutoplayReport::won() const {
    return static_cast<int>(std::count_if(levels.begin(), levels.end(), [](const LevelResult& r) { return r.outcome == "won"; }));
}

AutoplayReport autoplay(Engine& engine, std::optional<int> onlyLevel, double frameDuration, std::ostream& out,
                        const Session& session, int cycles) {
    return Bot(engine, onlyLevel, frameDuration, out, session, cycles).run();
}

std::string summaryLine(const AutoplayReport& report) {
    char line[160];
    std::snprintf(line, sizeof line, "autoplay: %d of %d levels won, %.2f game seconds, hash %016llx", report.won(),
                  report.asked, report.gameSeconds, static_cast<unsigned long long>(report.hash));
    return line;
}

// A replay plays on a store in memory holding the file's prefs: nothing of it is kept, and no
// player's store is touched.
void applyReplayPrefs(Engine& engine, const Replay& replay) {
    engine.setPrefs(Prefs::inMemory());
    for (const auto& [key, value] : replay.intPrefs) engine.prefs().setInt(key, value);
    for (const auto& [key, value] : replay.textPrefs) engine.prefs().setText(key, value);
}

int runAutoplay(const Options& options, const char* argv0) {
    // The replay is read whole first: a damaged one stops here, before any game runs.
    Replay replay;
    if (!options.replay.empty()) {
        if (const std::string error = readReplay(options.replay, replay); !error.empty()) {
            std::fprintf(stderr, "cellblock: %s: %s\n", options.replay.string().c_str(), error.c_str());
            return 2;
        }
        if (!replay.cut.empty()) std::fprintf(stderr, "cellblock: %s: %s\n", options.replay.string().c_str(), replay.cut.c_str());
    }
    std::ofstream recordFile;
    if (!options.record.empty()) {
        recordFile.open(options.record, std::ios::binary | std::ios::trunc);
        if (!recordFile) {
            std::fprintf(stderr, "cellblock: --record: cannot write %s\n", options.record.string().c_str());
            return 2;
        }
    }
    std::unique_ptr<FrameTimeLog> frameTimes;
    if (!options.frameTimes.empty() && !(frameTimes = FrameTimeLog::open(options.frameTimes))) return 2;
    // A fresh user data folder: the run starts as a first-time player, consent screen included,
    // or as the recorded run's store was.
    return runHeadlessSession(options, argv0, "autoplay", 1, [&](Engine& engine) {
        const bool replaying = !options.replay.empty();
        if (replaying) applyReplayPrefs(engine, replay);
        std::optional<ReplayWriter> writer;
        if (recordFile.is_open()) writer.emplace(recordFile, options.level, false, engine.prefs(), options.record.string());
        AutoplayReport report;
        std::string line;
        if (replaying && replay.byHand) {
            report = replayHandRun(engine, replay, std::cout);
            line = playedLine(report);
        } else {
            Session session;
            if (writer) session.record = &*writer;
            if (replaying) session.replay = &replay;
            session.frameTimes = frameTimes.get();
            const std::optional<int> level = replaying ? replay.level : options.level;
            const double dt = replaying ? replay.firstDt : options.dt;
            report = autoplay(engine, level, dt, std::cout, session, options.cycles.value_or(0));
            line = summaryLine(report);
        }
        if (!report.error.empty()) {
            std::fprintf(stderr, "cellblock: %s: %s\n", options.replay.string().c_str(), report.error.c_str());
            return 2;
        }
        std::cout << line << "\n";
        if (frameTimes && !frameTimes->finish()) return 2;
        if (writer && writer->failed()) return 2;  // said at once, when it failed
        // A player's run replayed is a report, not a test: it played back, whatever it won.
        if (replaying && replay.byHand) return 0;
        return report.allWon() ? 0 : 1;
    });
}

}  // namespace cb::app
