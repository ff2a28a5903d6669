#pragma once
// Tween package: move-to animations of an object's position, advanced once per frame in scaled
// time (after the per-frame updates).
//
//   cb::tween::moveTo(button, {{"y", -24.0f}, {"time", 0.5f}, {"islocal", true},
//                              {"easeType", "easeOutElastic"}, {"delay", 0.7f}});
//   cb::tween::stop(button);  // ends its animations, running or still waiting; it stays put
//
// Options: "x", "y", "z" (target coordinates; axes not named are left alone and keep whatever
// else moves them), "position" (all three), "time" (seconds, default 1), "islocal" (local
// position instead of world, default false), "easeType" (a name from easeNames(), default
// "linear"), "delay" (seconds, default 0). The start point is read when the delay has passed.
// An animation ends exactly on its target.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/value.hpp"

namespace cb {

enum class Ease {
    Linear,
    EaseInQuad, EaseOutQuad, EaseInOutQuad,
    EaseInCubic, EaseOutCubic, EaseInOutCubic,
    EaseInSine, EaseOutSine, EaseInOutSine,
    EaseInExpo, EaseOutExpo, EaseInOutExpo,
    EaseInBack, EaseOutBack,
    EaseOutBounce,
    EaseInElastic, EaseOutElastic, EaseInOutElastic,
};

// The eased fraction for t in [0, 1]: 0 at 0 and exactly 1 at 1 (elastic and back overshoot between).
float easeValue(Ease ease, float t);
// "linear", "easeInQuad", ..., "easeOutElastic": the name of each curve in enum order.
const std::vector<std::string>& easeNames();
std::optional<Ease> easeFromName(std::string_view name);

// One named option of a tween call.
struct TweenArg {
    std::string name;
    Value value;
    TweenArg(std::string n, float v) : name(std::move(n)), value(Value::ofFloat(v)) {}
    TweenArg(std::string n, double v) : name(std::move(n)), value(Value::ofDouble(v)) {}
    TweenArg(std::string n, int v) : name(std::move(n)), value(Value::ofInt(v)) {}
    TweenArg(std::string n, bool v) : name(std::move(n)), value(Value::ofBool(v)) {}
    TweenArg(std::string n, const char* v) : name(std::move(n)), value(Value::ofText(v)) {}
    TweenArg(std::string n, std::string v) : name(std::move(n)), value(Value::ofText(std::move(v))) {}
    TweenArg(std::string n, glm::vec3 v) : name(std::move(n)), value(Value::ofVec3(v)) {}
};
using TweenArgs = std::vector<TweenArg>;

struct MoveToOptions {
    std::optional<float> x, y, z;
    float time = 1.0f;
    bool isLocal = false;
    Ease ease = Ease::Linear;
    float delay = 0.0f;

    // Reads named options; unknown names and values of the wrong kind are logged and skipped.
    static MoveToOptions parse(const TweenArgs& args);
};

class Tweens final : public Service, public System {
public:
    explicit Tweens(Engine& engine);
    ~Tweens() override;

    // Adds the tweens to the engine as a service and a system (the run's installer does).
    static Tweens& install(Engine& engine);

    void moveTo(SceneObject& object, const MoveToOptions& options);
    void moveTo(SceneObject& object, const TweenArgs& args) { moveTo(object, MoveToOptions::parse(args)); }
    void stop(SceneObject& object);
    void stopAll();
    // Animations of the object that are running or waiting out their delay.
    int count(const SceneObject& object) const;
    int count() const;

    void frameUpdate(double dt) override;
    void sceneUnloading(Scene& scene) override;

private:
    struct Anim {
        Handle<SceneObject> object;
        MoveToOptions options;
        double elapsed = 0.0;  // since the call, delay included
        bool started = false;
        bool done = false;
        glm::vec3 from{0.0f};
    };
    Engine& engine_;
    std::vector<Anim> anims_;
    bool updating_ = false;
    std::vector<Anim> added_;  // started from inside an update
};

namespace tween {
void moveTo(SceneObject& object, const TweenArgs& args);
void moveTo(SceneObject& object, const MoveToOptions& options);
void stop(SceneObject& object);
}  // namespace tween

}  // namespace cb
