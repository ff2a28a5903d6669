#pragma once
// Animation clips: keyframed local position, rotation and scale of the animated object (or of a
// child by path), and events that call an operation by name at a time of the clip.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/reflection.hpp"

namespace cb {

class Transform;

template <class T> struct Keyframe {
    float time = 0.0f;  // seconds from the clip's start
    T value{};
};

// The keys of one transform; empty key lists leave that channel alone.
struct TransformCurve {
    std::string path;  // child path from the animated object ("a/b"); empty: the object itself
    std::vector<Keyframe<glm::vec3>> position;
    std::vector<Keyframe<glm::quat>> rotation;  // slerped
    std::vector<Keyframe<glm::vec3>> scale;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string op;  // a registered operation of a component on the animated object
    Value arg;       // None, Int, Float or Text
};

class AnimationClip : public Entity {
    CB_CLASS(AnimationClip)
    AnimationClip() = default;
    explicit AnimationClip(std::string name, float length = 0.0f, bool loop = false)
        : name(std::move(name)), length(length), loop(loop) {}

    std::string name;
    float length = 0.0f;  // seconds; at least the last key's or event's time (see duration())
    bool loop = false;    // else it holds its last frame
    std::vector<TransformCurve> curves;
    std::vector<AnimationEvent> events;  // by time (event() keeps them so); equal times fire in list order

    // Builders for scene content; they keep keys sorted by time.
    TransformCurve& curve(std::string path = {});
    AnimationClip& positionKey(float time, glm::vec3 p, std::string path = {});
    AnimationClip& rotationKey(float time, glm::quat q, std::string path = {});
    AnimationClip& eulerKey(float time, glm::vec3 degrees, std::string path = {});
    AnimationClip& scaleKey(float time, glm::vec3 s, std::string path = {});
    AnimationClip& event(float time, std::string op, Value arg = {});

    float duration() const;
    // Writes the pose at `time` (clamped to the clip) onto one transform.
    static void sample(const TransformCurve& curve, float time, Transform& target);
    // The same with the rotation given, as rotationAt gave it for these rotation keys at this
    // time, so that curves with the same keys sample them once.
    static void sample(const TransformCurve& curve, float time, Transform& target, const glm::quat& rotation);
    static glm::quat rotationAt(const std::vector<Keyframe<glm::quat>>& keys, float time);  // keys not empty
    std::string describe() const override { return "AnimationClip '" + name + "'"; }
};

}  // namespace cb
