#pragma once
// Animation controller: plays named states (each an AnimationClip) on its object, in scaled time.
//
// - Switching it on (or its object becoming active) starts `defaultState` from the beginning.
// - play(state, layer, normalizedTime) starts a state at that fraction of its clip. Playing at 1.0
//   jumps to the end: the last pose applies at once. Events fire as play time crosses them, once per
//   loop; the start point counts as crossed, so an event at 0 fires when a state starts at 0, and an
//   event at the very end fires when a state is played at 1.0; events before the start point do not.
// - An event calls its operation on every component of this object that registers it (an operation
//   taking the event's argument if it has one, else a no-argument one); none found is an error line.
// - Only layer 0 exists; other layers are an error line.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.hpp"
#include "platform/anim/avatar.hpp"
#include "platform/core/component.hpp"

namespace cb {

class AnimationController : public Component {
    CB_CLASS(AnimationController)
    static constexpr float kContinue = -1.0f;  // play(): keep the time if that state already plays

    Handle<Avatar> avatar;
    std::string defaultState;  // started on switching on; empty: nothing plays until play()
    float speed = 1.0f;

    void addState(std::string name, Handle<AnimationClip> clip);
    Handle<AnimationClip> clipOf(std::string_view state) const;
    bool hasState(std::string_view state) const;

    // Unknown states write an error line and change nothing. When the controller is not live the
    // request is kept and starts when it is switched on (instead of the default state).
    void play(std::string_view state, int layer = 0, float normalizedTime = kContinue);
    void stopPlaying();

    // The state playing (empty when none), its time in seconds and as a fraction of its clip.
    const std::string& state() const { return state_; }
    float time() const { return time_; }
    float normalizedTime() const;
    bool isFinished() const;  // a non-looping clip that reached its end

    // Advances by dt seconds, firing events; the engine calls it every frame with the scaled time.
    void advance(float dt);

    void onActivate() override;
    void onFrame() override;

private:
    struct State {
        std::string name;
        Handle<AnimationClip> clip;
    };
    const State* findState(std::string_view name) const;
    void start(const State& s, float normalizedTime);
    void applyPose(const AnimationClip& clip, double t);
    // False when an event started another state or ended this controller.
    bool fireEvents(const AnimationClip& clip, double from, double to, bool includeFrom);
    void fire(const AnimationClip& clip, const AnimationEvent& e);

    // Each curve's target as its path found it, kept while the clip, its curves' paths and the
    // tree (Transform::treeRevision) stay as they were when it was found.
    struct Bound {
        std::string path;
        SceneObject* target = nullptr;
        glm::quat rotation{};  // sampled this frame, while applyPose runs
    };
    SceneObject* find(std::string_view path);
    void bind(const AnimationClip& clip);
    bool bound(const AnimationClip& clip) const;

    std::vector<State> states_;
    std::vector<Bound> bound_;
    EntityId boundClip_{};
    std::uint64_t boundTree_ = 0;
    std::string state_;
    Handle<AnimationClip> clip_;
    double time_ = 0.0;  // within the current loop
    std::uint32_t starts_ = 0;  // counts start(), so an event that plays another state is noticed
    bool startPending_ = false;  // the first advance includes the start point
    bool finished_ = false;
    std::string requested_;  // play() while not live
    float requestedTime_ = 0.0f;
};

}  // namespace cb
