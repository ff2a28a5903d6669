/*
 * Runs move-to animations of object positions and supplies the easing curves that shape them.
 * Named options go through parse into a MoveToOptions, which moveTo stores with a handle to the
 * object; frameUpdate then turns elapsed time into an eased fraction and writes the position.
 * Moves requested while frameUpdate walks its list wait in added_, and stops in that time mark
 * entries done instead of erasing them. The updating_ flag tells moveTo and the stop functions
 * which case applies.
 */
#include "platform/packages/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"

namespace cb {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas that meet at their break points: at t = 1 / 2.75 the first gives 1, and the
// second gives 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1 too. The comma expression shifts t before it is
// squared.
float bounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    return t -= 2.625f / d, n * t * t + 0.984375f;
}
}  // namespace

float easeValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The ends are returned outright because some formulas miss them: EaseInExpo at 0 would give
    // 2^-10, about 0.001, and EaseOutExpo at 1 about 0.999.
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    constexpr float back = 1.70158f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::EaseInQuad: return t * t;
    case Ease::EaseOutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::EaseInOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::EaseInCubic: return t * t * t;
    case Ease::EaseOutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::EaseInOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::EaseInSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::EaseOutSine: return std::sin(t * kPi / 2.0f);
    case Ease::EaseInOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::EaseInExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::EaseOutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::EaseInOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::EaseInBack: return (back + 1.0f) * t * t * t - back * t * t;
    case Ease::EaseOutBack: {
        const float u = t - 1.0f;
        return 1.0f + (back + 1.0f) * u * u * u + back * u * u;
    }
    case Ease::EaseOutBounce: return bounceOut(t);
    case Ease::EaseInElastic:
        return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * kPi / 3.0f));
    case Ease::EaseOutElastic:
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    case Ease::EaseInOutElastic: {
        constexpr float c = 2.0f * kPi / 4.5f;
        return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c)) / 2.0f
                        : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c)) / 2.0f + 1.0f;
    }
    }
    return t;
}

const std::vector<std::string>& easeNames() {
    static const std::vector<std::string> names = {
        "linear",
        "easeInQuad", "easeOutQuad", "easeInOutQuad",
        "easeInCubic", "easeOutCubic", "easeInOutCubic",
        "easeInSine", "easeOutSine", "easeInOutSine",
        "easeInExpo", "easeOutExpo", "easeInOutExpo",
        "easeInBack", "easeOutBack",
        "easeOutBounce",
        "easeInElastic", "easeOutElastic", "easeInOutElastic",
    };
    return names;
}

std::optional<Ease> easeFromName(std::string_view name) {
    const auto& names = easeNames();
    // The index is cast straight to the enum, so a name out of place in easeNames would select
    // another curve. The match is case-sensitive.
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return static_cast<Ease>(k);
    return std::nullopt;
}

MoveToOptions MoveToOptions::parse(const TweenArgs& args) {
    MoveToOptions o;
    // Arguments apply in order, so a later one overrides an earlier: "position" followed by "y"
    // keeps x and z from the vector and takes y from the second.
    for (const TweenArg& a : args) {
        const Value& v = a.value;
        auto number = [&](auto& out) {
            if (v.isNumber()) out = static_cast<float>(v.number());
            else log::warningf("tween option \"{}\" needs a number, got {}", a.name, v.toString());
        };
        if (a.name == "x" || a.name == "y" || a.name == "z") {
            number(a.name == "x" ? o.x : a.name == "y" ? o.y : o.z);
        } else if (a.name == "position") {
            if (v.kind != ValueKind::Vec3) {
                log::warningf("tween option \"position\" needs a vector, got {}", v.toString());
                continue;
            }
            o.x = v.v.x, o.y = v.v.y, o.z = v.v.z;
        } else if (a.name == "time") {
            number(o.time);
        } else if (a.name == "delay") {
            number(o.delay);
        } else if (a.name == "islocal") {
            if (v.kind == ValueKind::Bool) o.isLocal = v.b;
            else log::warningf("tween option \"islocal\" needs true or false, got {}", v.toString());
        } else if (a.name == "easeType") {
            auto e = v.kind == ValueKind::Text ? easeFromName(v.s) : std::nullopt;
            if (e) o.ease = *e;
            else log::warningf("tween option \"easeType\": unknown curve {}", v.toString());
        } else {
            log::warningf("tween option \"{}\" is unknown; ignored", a.name);
        }
    }
    return o;
}

Tweens::Tweens(Engine& engine) : engine_(engine) {
    anims_.reserve(64);
    added_.reserve(16);
}

Tweens::~Tweens() { engine_.removeSystem(*this); }

Tweens& Tweens::install(Engine& engine) {
    Tweens& t = engine.addService(std::make_unique<Tweens>(engine));
    engine.addSystem(t);
    return t;
}

// Earlier moves of the same object go on; where two name the same axis, the newer one writes last
// and wins. During an update the entry goes to added_, since growing anims_ could invalidate the
// references frameUpdate holds.
void Tweens::moveTo(SceneObject& object, const MoveToOptions& options) {
    Anim a;
    a.object = Handle<SceneObject>(object);
    a.options = options;
    (updating_ ? added_ : anims_).push_back(a);
}

// During an update, entries in anims_ are only marked, because erasing would shift the elements
// being walked; frameUpdate drops them at its end. added_ is not being walked then, so it is
// erased from at once.
void Tweens::stop(SceneObject& object) {
    auto same = [&](const Anim& a) { return a.object.get() == &object; };
    if (updating_) {
        for (Anim& a : anims_)
            if (same(a)) a.done = true;
    } else {
        std::erase_if(anims_, same);
    }
    std::erase_if(added_, same);
}

void Tweens::stopAll() {
    if (updating_)
        for (Anim& a : anims_) a.done = true;
    else
        anims_.clear();
    added_.clear();
}

int Tweens::count(const SceneObject& object) const {
    int n = 0;
    for (const auto* list : {&anims_, &added_})
        for (const Anim& a : *list)
            if (!a.done && a.object.get() == &object) ++n;
    return n;
}

int Tweens::count() const {
    int n = 0;
    for (const auto* list : {&anims_, &added_})
        for (const Anim& a : *list)
            if (!a.done && a.object.get()) ++n;
    return n;
}

void Tweens::frameUpdate(double dt) {
    updating_ = true;
    for (Anim& a : anims_) {
        SceneObject* o = a.object.get();
        if (a.done || !o || o->markedForDestroy()) {
            a.done = true;
            continue;
        }
        const MoveToOptions& opt = a.options;
        Transform& t = o->transform();
        a.elapsed += dt;
        // Time past the delay counts towards the move: delay 0.75, time 1 and frames of 0.5 give
        // running = -0.25, then 0.25, so the move starts a quarter of the way through.
        const double running = a.elapsed - opt.delay;
        if (!a.started) {
            if (running + kTimeEpsilon < 0.0) continue;
            a.started = true;
            a.from = opt.isLocal ? t.localPosition() : t.position();
        }
        // A time of zero or less goes to the target on the first frame after the delay. The clamp
        // also covers a running that is slightly negative within kTimeEpsilon.
        const float k = opt.time > 0.0f ? static_cast<float>(std::clamp(running / opt.time, 0.0, 1.0)) : 1.0f;
        const bool last = k >= 1.0f || running + kTimeEpsilon >= opt.time;
        const float e = last ? 1.0f : easeValue(opt.ease, k);
        // The position is read afresh each frame so that axes without a target are written back as
        // they are, keeping what other code did to them.
        glm::vec3 p = opt.isLocal ? t.localPosition() : t.position();
        auto axis = [&](int i, const std::optional<float>& to) {
            // The last step assigns the target itself, as the interpolated sum can be off by
            // rounding.
            if (to) p[i] = last ? *to : a.from[i] + (*to - a.from[i]) * e;
        };
        axis(0, opt.x);
        axis(1, opt.y);
        axis(2, opt.z);
        if (opt.isLocal) t.setLocalPosition(p);
        else t.setPosition(p);
        if (last) a.done = true;
    }
    updating_ = false;
    std::erase_if(anims_, [](const Anim& a) { return a.done; });
    // Moves started during the loop join now and get their first dt next frame.
    for (Anim& a : added_) anims_.push_back(a);
    added_.clear();
}

void Tweens::sceneUnloading(Scene& scene) {
    auto inScene = [&](const Anim& a) {
        SceneObject* o = a.object.get();
        return !o || &o->scene() == &scene;
    };
    std::erase_if(anims_, inScene);
    std::erase_if(added_, inScene);
}

namespace tween {
// The service is looked up through the object's own scene and engine, so install must have run on
// that engine.
void moveTo(SceneObject& object, const TweenArgs& args) { object.scene().engine().service<Tweens>().moveTo(object, args); }
void moveTo(SceneObject& object, const MoveToOptions& options) { object.scene().engine().service<Tweens>().moveTo(object, options); }
void stop(SceneObject& object) { object.scene().engine().service<Tweens>().stop(object); }
}  // namespace tween

}  // namespace cb
