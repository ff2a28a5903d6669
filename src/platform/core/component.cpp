/*
 * Lets a component reach its engine, clock and timers through the object it sits on, and tells the
 * engine when its enabled flag changes. Apart from describe() and setEnabled(), the member
 * functions here need an attached object, as they follow object_ unchecked.
 */
#include "platform/core/component.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"

namespace cb {

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->scene().engine(); }
const Clock& Component::clock() const { return engine().clock(); }

std::string Component::describe() const {
    return object_ ? type().name() + " on " + object_->describe() : type().name();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an active object only the flag changes; componentBecameActive tests it later.
    if (!object_ || !object_->activeInHierarchy()) return;
    // The false says that the object itself stays active, so the component's routines go on
    // running while it is disabled.
    if (enabled)
        engine().componentBecameActive(*this);
    else
        engine().componentBecameInactive(*this, false);
}

void reportHookFailure(const Component& c, const char* hook, const char* what) {
    log::errorf("{} of {} failed: {}", hook, c.describe(), what);
}

const char* stepHookName(StepHook hook) {
    switch (hook) {
    case kFixedStepHook: return "onFixedStep";
    case kFrameHook: return "onFrame";
    case kAfterFrameHook: return "onAfterFrame";
    default: return "a step hook";
    }
}

void Component::callLater(std::string_view op, double seconds) { engine().callLater(*this, op, seconds); }
void Component::cancelCalls(std::string_view op) { engine().cancelCalls(*this, op); }
void Component::startRoutine(Routine routine) { engine().startRoutine(*this, std::move(routine)); }
void Component::stopRoutines() { engine().stopRoutines(*this); }

CB_REGISTER(Component, Entity) {
    t.property("enabled", [](const Component& c) { return c.enabled(); }, [](Component& c, bool v) { c.setEnabled(v); });
}

}  // namespace cb
