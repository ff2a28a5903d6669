/*
 * Builds keyframed clips and samples them onto transforms. Each insertion keeps its list sorted by
 * time, and both sampling and duration() rely on that order, so lists filled directly must be
 * sorted too. Sampling finds the two keys around a time, blends them and writes the result to the
 * transform's local values; a position or scale channel without keys is left as it is. Rotation
 * can be computed apart from the write, so that one result can serve several transforms.
 */
#include "platform/anim/animation_clip.hpp"

#include <algorithm>

#include "platform/core/transform.hpp"

namespace cb {

namespace {
// upper_bound puts a new key after those of equal time. Two keys at one time therefore make a
// step: the first ends the blend before it, the last begins the blend after it.
template <class T> void insertKey(std::vector<Keyframe<T>>& keys, float time, T value) {
    auto at = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe<T>& k) { return t < k.time; });
    keys.insert(at, Keyframe<T>{time, value});
}

// The keys around `t`, and how far between them it lies.
template <class T> bool bracket(const std::vector<Keyframe<T>>& keys, float t, const T*& a, const T*& b, float& u) {
    if (keys.empty()) return false;
    if (t <= keys.front().time) {
        a = b = &keys.front().value;
        u = 0.0f;
        return true;
    }
    if (t >= keys.back().time) {
        a = b = &keys.back().value;
        u = 0.0f;
        return true;
    }
    // Here t lies strictly between the first and last key times, so hi is neither begin() nor
    // end() and hi - 1 is valid. With keys at 1 and 3 and t = 1.5, u = 0.5 / 2 = 0.25.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe<T>& k) { return x < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    a = &lo->value;
    b = &hi->value;
    u = span > 0.0f ? (t - lo->time) / span : 1.0f;
    return true;
}
}  // namespace

// The reference points into `curves`, so adding a curve for another path can invalidate it.
TransformCurve& AnimationClip::curve(std::string path) {
    for (auto& c : curves)
        if (c.path == path) return c;
    curves.push_back(TransformCurve{std::move(path), {}, {}, {}});
    return curves.back();
}

AnimationClip& AnimationClip::positionKey(float time, glm::vec3 p, std::string path) {
    insertKey(curve(std::move(path)).position, time, p);
    return *this;
}

AnimationClip& AnimationClip::rotationKey(float time, glm::quat q, std::string path) {
    // Normalized here because slerp in rotationAt expects unit quaternions.
    insertKey(curve(std::move(path)).rotation, time, glm::normalize(q));
    return *this;
}

AnimationClip& AnimationClip::eulerKey(float time, glm::vec3 degrees, std::string path) {
    return rotationKey(time, quatFromEuler(degrees), std::move(path));
}

AnimationClip& AnimationClip::scaleKey(float time, glm::vec3 s, std::string path) {
    insertKey(curve(std::move(path)).scale, time, s);
    return *this;
}

AnimationClip& AnimationClip::event(float time, std::string op, Value arg) {
    auto at = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(at, AnimationEvent{time, std::move(op), std::move(arg)});
    return *this;
}

float AnimationClip::duration() const {
    float d = length;
    for (const auto& c : curves) {
        // back() is the latest key only because the keys are sorted. A length of 2 with a last key
        // at 2.5 gives 2.5.
        if (!c.position.empty()) d = std::max(d, c.position.back().time);
        if (!c.rotation.empty()) d = std::max(d, c.rotation.back().time);
        if (!c.scale.empty()) d = std::max(d, c.scale.back().time);
    }
    for (const auto& e : events) d = std::max(d, e.time);
    return d;
}

glm::quat AnimationClip::rotationAt(const std::vector<Keyframe<glm::quat>>& keys, float t) {
    const glm::quat *qa = nullptr, *qb = nullptr;
    float u = 0.0f;
    bracket(keys, t, qa, qb, u);
    return glm::slerp(*qa, *qb, u);
}

void AnimationClip::sample(const TransformCurve& c, float t, Transform& target, const glm::quat& rotation) {
    const glm::vec3 *pa, *pb;
    float u;
    if (bracket(c.position, t, pa, pb, u)) target.setLocalPosition(glm::mix(*pa, *pb, u));
    target.setLocalRotation(rotation);
    if (bracket(c.scale, t, pa, pb, u)) target.setLocalScale(glm::mix(*pa, *pb, u));
}

void AnimationClip::sample(const TransformCurve& c, float t, Transform& target) {
    // Without rotation keys the transform must keep its rotation, so this case cannot use the
    // other overload, which writes one unconditionally.
    if (!c.rotation.empty()) return sample(c, t, target, rotationAt(c.rotation, t));
    const glm::vec3 *pa, *pb;
    float u;
    if (bracket(c.position, t, pa, pb, u)) target.setLocalPosition(glm::mix(*pa, *pb, u));
    if (bracket(c.scale, t, pa, pb, u)) target.setLocalScale(glm::mix(*pa, *pb, u));
}

CB_REGISTER(AnimationClip, Entity) {
    t.field("name", &AnimationClip::name);
    t.field("length", &AnimationClip::length);
    t.field("loop", &AnimationClip::loop);
}


}  // namespace cb
