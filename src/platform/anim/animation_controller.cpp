/*
 * Plays one clip at a time on the object and its descendants, and calls component operations as
 * play time crosses the clip's events. Starting a state poses the object at once but leaves the
 * events at the start point to the first advance that moves time. Each advance then works out the
 * new time, writes the pose and fires the events passed. An event may start another state or end
 * the controller, so after each one the code checks whether it may still touch its own members.
 * Curve targets are cached as plain pointers and looked up again when the clip, its paths or the
 * tree change.
 */
#include "platform/anim/animation_controller.hpp"

#include <algorithm>
#include <cstring>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace cb {

namespace {
// Clip times are single precision; summed frame times must still meet them.
constexpr double kSlack = 1e-5;
// Bounds the work when a step spans very many loops. With a clip of 0.01 s and a step of 1 s, 64
// loops fire their events and the rest are skipped.
constexpr int kMaxLoopsPerAdvance = 64;
}  // namespace

// Names are unique: addState replaces the clip of a name it already has.
const AnimationController::State* AnimationController::findState(std::string_view name) const {
    for (const State& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

void AnimationController::addState(std::string name, Handle<AnimationClip> clip) {
    // Room to bind its curves later without allocating mid-level.
    if (const AnimationClip* c = clip.get(); c && c->curves.size() > bound_.capacity()) bound_.reserve(c->curves.size());
    for (State& s : states_)
        if (s.name == name) {
            // If this state is playing, the old clip plays on until the next play(): there clip_
            // differs from the new clip, so even kContinue restarts it.
            s.clip = clip;
            return;
        }
    states_.push_back(State{std::move(name), clip});
}

// An unknown state and a state without a clip both give an empty handle; hasState() tells them
// apart.
Handle<AnimationClip> AnimationController::clipOf(std::string_view state) const {
    const State* s = findState(state);
    return s ? s->clip : Handle<AnimationClip>();
}

bool AnimationController::hasState(std::string_view state) const { return findState(state) != nullptr; }

void AnimationController::play(std::string_view state, int layer, float normalizedTime) {
    if (layer != 0) {
        log::errorf("{}: no layer {} (only layer 0 exists)", describe(), layer);
        return;
    }
    const State* found = findState(state);
    if (!found) {
        log::errorf("{}: unknown state \"{}\"", describe(), state);
        return;
    }
    if (!isLive()) {
        // The name was checked above, so an unknown state is reported now and not at activation. A
        // negative time, kContinue included, is kept as 0, and a later request replaces this one.
        requested_ = found->name;
        requestedTime_ = std::max(normalizedTime, 0.0f);
        return;
    }
    if (normalizedTime < 0.0f) {
        // This also holds for a clip that has reached its end: to replay it, pass 0 as the time.
        if (state_ == found->name && clip_ == found->clip) return;
        normalizedTime = 0.0f;
    }
    start(*found, normalizedTime);
}

void AnimationController::stopPlaying() {
    state_.clear();
    clip_.reset();
    requested_.clear();
    startPending_ = false;
    finished_ = false;
    time_ = 0.0;
}

// A clip of zero duration counts as at its end and gives 1; with no clip the result is 0.
float AnimationController::normalizedTime() const {
    const AnimationClip* c = clip_.get();
    const float d = c ? c->duration() : 0.0f;
    return d > 0.0f ? static_cast<float>(time_ / d) : (c ? 1.0f : 0.0f);
}

bool AnimationController::isFinished() const { return finished_; }

void AnimationController::start(const State& s, float normalizedTime) {
    // Lets fireEvents notice a restart even when an event plays the state that is already playing.
    ++starts_;
    state_ = s.name;
    clip_ = s.clip;
    startPending_ = true;
    finished_ = false;
    time_ = 0.0;
    const AnimationClip* clip = clip_.get();
    if (!clip) {
        // The state stays set but has no clip, so advance() does nothing until another start.
        log::errorf("{}: state \"{}\" has no clip", describe(), s.name);
        return;
    }
    const double d = clip->duration();
    time_ = std::clamp(static_cast<double>(normalizedTime), 0.0, 1.0) * d;
    applyPose(*clip, time_);
}

// Walks the child path by names without building strings; the first child of a name counts.
SceneObject* AnimationController::find(std::string_view rest) {
    SceneObject* target = &object();
    while (target && !rest.empty()) {
        // For "a/b" the first round looks for a child "a" and leaves "b"; the second finds no
        // slash, takes all of "b" and ends the walk. A missing part makes target null.
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        SceneObject* next = nullptr;
        for (std::size_t k = 0; k < target->childCount() && !next; ++k)
            if (SceneObject* ch = target->child(k); ch && ch->name() == part) next = ch;
        target = next;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return target;
}

bool AnimationController::bound(const AnimationClip& clip) const {
    // The revision is compared before any target is used, since the pointers in bound_ do not keep
    // their objects alive. The paths are compared as well because a clip's curves can be edited
    // under the same id.
    if (clip.id() != boundClip_ || boundTree_ != Transform::treeRevision() || bound_.size() != clip.curves.size())
        return false;
    for (std::size_t k = 0; k < bound_.size(); ++k)
        if (bound_[k].path != clip.curves[k].path) return false;
    return true;
}

void AnimationController::bind(const AnimationClip& clip) {
    bound_.resize(clip.curves.size());
    for (std::size_t k = 0; k < bound_.size(); ++k) {
        bound_[k].path = clip.curves[k].path;
        // A path that finds nothing is cached as null; applyPose skips that curve until something
        // causes a new bind.
        bound_[k].target = find(clip.curves[k].path);
    }
    boundClip_ = clip.id();
    boundTree_ = Transform::treeRevision();
}

namespace {
template <class T> bool sameKeys(const std::vector<Keyframe<T>>& a, const std::vector<Keyframe<T>>& b) {
    static_assert(sizeof(Keyframe<T>) == sizeof(float) + sizeof(T), "keys compared as bytes have no padding");
    // Equal bytes guarantee equal samples. Keys that differ only as 0.0 and -0.0 count as
    // different, which costs just a second sampling.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Keyframe<T>)) == 0);
}
}  // namespace

void AnimationController::applyPose(const AnimationClip& clip, double t) {
    if (!bound(clip)) bind(clip);
    const float ft = static_cast<float>(t);
    const std::vector<TransformCurve>& curves = clip.curves;
    for (std::size_t k = 0; k < curves.size(); ++k) {
        Bound& b = bound_[k];
        if (!b.target) continue;
        const TransformCurve& c = curves[k];
        if (c.rotation.empty()) {
            AnimationClip::sample(c, ft, b.target->transform());
            continue;
        }
        // Limbs that swing alike have the same rotation keys: the same keys at the same time give
        // the same bits, so an earlier curve's rotation of this frame serves.
        std::size_t same = k;
        // A curve without a target is no source, as its rotation was not sampled this frame. A
        // match that was itself copied from an earlier curve serves equally well.
        for (std::size_t j = 0; j < k && same == k; ++j)
            if (bound_[j].target && sameKeys(curves[j].rotation, c.rotation)) same = j;
        b.rotation = same == k ? AnimationClip::rotationAt(c.rotation, ft) : bound_[same].rotation;
        AnimationClip::sample(c, ft, b.target->transform(), b.rotation);
    }
}

void AnimationController::fire(const AnimationClip& clip, const AnimationEvent& e) {
    SceneObject& o = object();
    bool handled = false;
    const std::span<const Value> withArg(&e.arg, 1);
    for (std::size_t k = 0; k < o.components().size(); ++k) {
        Component& c = *o.components()[k];
        // An operation taking one argument is preferred when the event carries one. The fallback
        // takes none, so the argument is dropped below to fit it.
        const OperationInfo* op = e.arg.kind != ValueKind::None ? c.type().operation(e.op, 1) : nullptr;
        if (!op) op = c.type().operation(e.op, 0);
        if (!op) continue;
        handled = true;
        const std::span<const Value> args = op->params.empty() ? std::span<const Value>() : withArg;
        engine().guard(c, "animation event", [&] { op->invoke(c, args); });
    }
    if (!handled)
        log::errorf("{}: no operation \"{}\" for the event at {}s of clip \"{}\"", describe(), e.op, e.time, clip.name);
}

bool AnimationController::fireEvents(const AnimationClip& clip, double from, double to, bool includeFrom) {
    const std::uint32_t starts = starts_;
    const Handle<AnimationController> self(this);
    for (std::size_t k = 0; k < clip.events.size(); ++k) {
        const double t = clip.events[k].time;
        // Both ends use the slack in the same direction, so steps that meet at 0.6 fire an event
        // at 0.600005 once: the first accepts up to 0.60001, the next begins above that.
        const bool after = includeFrom ? t >= from - kSlack : t > from + kSlack;
        if (!after || t > to + kSlack) continue;
        fire(clip, clip.events[k]);
        // self comes first: if the event ended this controller, its members must not be read.
        if (!self || starts_ != starts || !isLive()) return false;
    }
    return true;
}

void AnimationController::advance(float dt) {
    const AnimationClip* clip = clip_.get();
    // Returns before startPending_ is cleared, so while time stands still the events at the start
    // point keep waiting. A negative speed does not play backwards.
    if (!clip || dt * speed <= 0.0f) return;
    const double step = static_cast<double>(dt) * speed;
    const double d = clip->duration();
    const Handle<AnimationController> self(this);
    bool include = startPending_;
    startPending_ = false;

    // A looping clip of zero duration is handled here too, because the loop below could not move
    // forward through it.
    if (!clip->loop || d <= 0.0) {
        if (finished_ && !include) return;
        const double from = time_;
        const double to = std::min(from + step, d);
        // Time, end flag and pose are set before the events fire, so that a state started by an
        // event is not overwritten afterwards.
        time_ = to;
        finished_ = to >= d - kSlack;
        applyPose(*clip, to);
        fireEvents(*clip, from, to, include);
        return;
    }

    double from = time_;
    double t = from + step;
    for (int loops = 0;; ++loops) {
        if (t < d - kSlack || loops >= kMaxLoopsPerAdvance) {
            if (loops >= kMaxLoopsPerAdvance) t = std::fmod(t, d);
            time_ = t;
            applyPose(*clip, t);
            fireEvents(*clip, from, t, include);
            return;
        }
        // Crossing the end: finish this loop's events, then start the next loop at 0.
        if (!fireEvents(*clip, from, d, include) || !self) return;
        // With d = 1, from 0.9 and a step of 0.3, events after 0.9 up to 1.0 fire first, then t
        // becomes 0.2 and those from 0 to 0.2 follow. The max covers a t that lay within the slack
        // below d, which would turn negative.
        t = std::max(t - d, 0.0);
        from = 0.0;
        include = true;
    }
}

void AnimationController::onActivate() {
    if (!requested_.empty()) {
        // The request is used up before start(), so the next activation goes back to the default
        // state.
        const std::string name = std::move(requested_);
        requested_.clear();
        if (const State* s = findState(name)) return start(*s, requestedTime_);
    }
    // With no default, the state and time from before the deactivation are kept.
    if (defaultState.empty()) return;
    if (const State* s = findState(defaultState)) return start(*s, 0.0f);
    log::errorf("{}: unknown default state \"{}\"", describe(), defaultState);
}

void AnimationController::onFrame() { advance(static_cast<float>(clock().scaledDelta)); }

CB_REGISTER(AnimationController, Component) {
    t.field("avatar", &AnimationController::avatar);
    t.field("defaultState", &AnimationController::defaultState);
    t.field("speed", &AnimationController::speed);
    t.property("state", [](const AnimationController& a) { return a.state(); }, nullptr);
}

CB_REGISTER(Avatar, Entity) { t.field("name", &Avatar::name); }

}  // namespace cb
