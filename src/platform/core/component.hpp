#pragma once
// Behaviour components: the hooks the engine calls and the helpers a component uses.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/core/reflection.hpp"
#include "platform/core/routine.hpp"

namespace cb {

class Engine;
class SceneObject;
class Transform;
struct Clock;

// What a contact tells each side about the other.
struct Contact {
    SceneObject* other = nullptr;
    SceneObject& otherObject() const { return *other; }
};

struct PointerEvent {
    float x = 0.0f, y = 0.0f;  // canvas units
    int pointer = 0;
};

class Component : public Entity {
    CB_CLASS(Component)
    Component() = default;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const Clock& clock() const;
    std::string describe() const override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and its object active in the hierarchy: the per-frame hooks run.
    bool isLive() const { return live_; }

    // Runs the registered no-argument operation `op` of this component after `seconds` of scaled time.
    void callLater(std::string_view op, double seconds);
    void cancelCalls(std::string_view op = {});
    void startRoutine(Routine routine);
    void stopRoutines();

    // Hooks. Each runs inside the engine's error boundary.
    virtual void onCreate() {}
    virtual void onActivate() {}
    virtual void onFirstFrame() {}
    virtual void onFrame() {}
    virtual void onFixedStep() {}
    virtual void onAfterFrame() {}
    virtual void onTriggerBegin(const Contact&) {}
    virtual void onTriggerEnd(const Contact&) {}
    virtual void onCollisionBegin(const Contact&) {}
    virtual void onCollisionEnd(const Contact&) {}
    virtual void onDeactivate() {}
    virtual void onDestroy() {}
    virtual void onPointerPress(const PointerEvent&) {}
    virtual void onPointerRelease(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}

    std::uint64_t creationSeq() const { return seq_; }
    bool hadFirstFrame() const { return firstFrameDone_; }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    std::uint64_t seq_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool firstFrameDone_ = false;
    bool firstFrameQueued_ = false;
    unsigned stepHooks_ = 0;  // StepHook bits of its class, set when attached
    StepRunner stepRunner_ = nullptr;  // its class's, or one that calls virtually; set when attached
};

// The hook boundary's line: "HOOK of CLASS on 'OBJECT' failed: WHAT".
void reportHookFailure(const Component& c, const char* hook, const char* what);
const char* stepHookName(StepHook hook);

template <class T> void TypeBuilder<T>::runStepHook(Component* const* run, std::size_t count, StepHook hook) {
    auto each = [&](auto&& call) {
        for (std::size_t k = 0; k < count; ++k) {
            Component& c = *run[k];
            if (!c.isLive() || !c.hadFirstFrame()) continue;  // ended or woken by an earlier hook
            try {
                call(static_cast<T&>(c));
            } catch (const std::exception& e) {
                reportHookFailure(c, stepHookName(hook), e.what());
            } catch (...) {
                reportHookFailure(c, stepHookName(hook), "unknown exception");
            }
        }
    };
    // Qualified calls: the runner serves objects of exactly T, whose override these are.
    switch (hook) {
    case kFixedStepHook: each([](T& t) { t.T::onFixedStep(); }); break;
    case kFrameHook: each([](T& t) { t.T::onFrame(); }); break;
    case kAfterFrameHook: each([](T& t) { t.T::onAfterFrame(); }); break;
    default: break;
    }
}

}  // namespace cb
